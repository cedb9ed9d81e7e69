/*
 * Carries the main frame's behaviour. MainFrameButtonAction maps its buttons to the exit question,
 * minimising, a cache cleaning on the Cleaning worker, or the profile's portal handling. The login
 * page's call stores the game arguments and hands over to the loading window. ChooseTrayAction
 * turns the tray icon's callback messages into toggling the hosted game, bringing a launcher
 * window back, or a popup menu. The icon in Tray_ is added at most once and is removed both on a
 * confirmed exit and when the frame is destroyed.
 */
#include "Launcher/UI/Windows/MainFrameWindow.h"

#include "Engine/Common/Windows/xApplication.h"
#include "Launcher/Core/DownloadSpeedCap.h"
#include "Launcher/Core/GameProfile.h"
#include "Launcher/Core/LauncherMain.h"
#include "Launcher/Core/PendingSelection.h"
#include "Launcher/Core/ProfileActions.h"
#include "Engine/Common/xLog.h"
#include "Launcher/UI/MainFrameRules.h"
#include "Launcher/UI/WebBridgeRules.h"

MainFrameWindow::MainFrameWindow(WindowsAround& around) : Around(around) {}

MainFrameWindow::~MainFrameWindow()
{
    Tray_.Remove();
}

bool MainFrameWindow::Create(const xString& name)
{
    if (!SkinWindow::Create(name))
        return false;
    ApplySavedDownloadSpeedCap();
    return true;
}

bool MainFrameWindow::AddTrayIcon()
{
    if (!HasWindow() || Tray_.Marker() != 0)
        return false;  // no window to tie the icon to, or it is there already
    return Tray_.Add(GetHandle(), GApplication->Instance, Profile().GetProductTitle());
}

xRect MainFrameWindow::RedrawnContentArea(int32_t, int32_t) const
{
    return xRect();
}

bool MainFrameWindow::OnButtonClick(SkinButton& button)
{
    // Every click reports handled, whichever action the rules choose.
    switch (MainFrameButtonAction(button.ID)) {
    case MainFrameAction::AskToExit:
        AskToExit();
        break;
    case MainFrameAction::Minimize:
        Minimize();
        break;
    case MainFrameAction::CleanCache:
        // The wait for the download thread and the deletions run on a worker: the frame answers.
        if (!Cleaning.Start("The cache cleaning", [] { CleanCache(); }))
            KLOG("Cache cleaning already running");
        break;
    case MainFrameAction::Portal:
        Profile().OnPortalButton(button.ID, Around.GetDesktop());
        break;
    }
    return true;
}

void MainFrameWindow::OnWebInvoke(const xStringList& list)
{
    const WebInvokeRequest request = ReadWebInvoke(list);
    if (!request.Handled)
        return;
    KLOG("invoke_client: %s, %s", Utf16ToUtf8(request.Command).CStr(), Utf16ToUtf8(request.Argument).CStr());
    if (!request.IsLogin)
        return;
    // The argument is stored first and then parsed; the version selection is requested before the
    // frame hides and the loading window appears.
    GameProfile& profile = Profile();
    profile.SetGameArgs(request.Argument);
    profile.ParseClientArgs(request.Argument);
    RequestClientVersionSelection(xString());
    Hide();
    Around.ShowLoadingWindow();
}

bool MainFrameWindow::OnRawMessage(UINT message, WPARAM, LPARAM lParam)
{
    if (message != kTrayCallbackMessage)
        return false;
    // The tray event carried in lParam, together with whether a game window is hosted, chooses the
    // action.
    switch (ChooseTrayAction(uint32_t(lParam), Around.IsHostingGame())) {
    case TrayAction::ToggleGame:
        Around.ToggleGameWindow();
        break;
    case TrayAction::ShowLauncher:
        BringLauncherBack();
        break;
    case TrayAction::OpenMenu:
        OpenTrayMenu();
        break;
    case TrayAction::None:
        break;
    }
    return false;
}

void MainFrameWindow::OpenTrayMenu()
{
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr)
        return;
    uint32_t count = 0;
    const TrayMenuEntry* entries = TrayMenuEntries(count);
    for (uint32_t i = 0; i < count; ++i) {
        // The Quit entry gets a separator above it.
        if (entries[i].Command == TrayMenuCommand::Quit)
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, UINT_PTR(entries[i].Command), Wide(xString(entries[i].Text)));
    }
    POINT cursor = {};
    GetCursorPos(&cursor);
    // The menu closes on a click elsewhere only while its owner is the foreground window.
    SetForegroundWindow(GetHandle());
    KLOG("Tray menu opened");
    // TPM_RETURNCMD makes the call return the chosen command's identifier, or zero when the menu
    // is dismissed, instead of sending a command message; TPM_NONOTIFY keeps menu notifications
    // away from the frame.
    const auto chosen = TrayMenuCommand(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, cursor.x, cursor.y, 0,
                       GetHandle(), nullptr));
    // The empty message posted after the menu lets a tray menu close properly when it is opened
    // again; the menu is destroyed before the choice is acted on.
    PostMessageW(GetHandle(), WM_NULL, 0, 0);
    DestroyMenu(menu);
    switch (chosen) {
    case TrayMenuCommand::Show:
        BringLauncherBack();
        break;
    case TrayMenuCommand::SpeedCap:
        OpenSpeedCapDialog();
        break;
    case TrayMenuCommand::Quit:
        AskToExit();
        break;
    case TrayMenuCommand::None:
        break;
    }
}

void MainFrameWindow::BringLauncherBack()
{
    // True from BringLoadingWindowBack means the loading window took the tray's show; only
    // otherwise is the frame itself shown and raised.
    if (!Around.BringLoadingWindowBack()) {
        if (!IsShown())
            Show();  // hidden frames come back as they are shown at start-up, with the login page
        BringBack();
    }
    KLOG("Tray: launcher window brought back");
}

void MainFrameWindow::OpenSpeedCapDialog()
{
    if (SpeedCap == nullptr)
        SpeedCap = std::make_unique<SpeedCapWindow>();
    SpeedCap->Open();
}

void MainFrameWindow::OnClose()
{
    AskToExit();
}

void MainFrameWindow::AskToExit()
{
    const ExitQuestion question = MakeExitQuestion(Profile().GetProductTitle());
    // Cancel leaves the launcher and its tray icon as they are.
    if (!Around.GetDesktop().AskOkCancel(question.Title, question.Text))
        return;
    // The icon goes first, so none is left in the tray once ExitLauncher runs.
    Tray_.Remove();
    ExitLauncher();
}

void MainFrameWindow::Show()
{
    SkinWindow::Show();
    if (HasWindow())
        SetForegroundWindow(GetHandle());
}
