#include "Launcher/UI/Windows/MainFrameWindow.h"

#include "Engine/Common/Windows/xApplication.h"
#include "Launcher/Core/GameProfile.h"
#include "Launcher/Core/LauncherMain.h"
#include "Launcher/Core/PendingSelection.h"
#include "Launcher/Core/ProfileActions.h"
#include "Engine/Common/xLog.h"
#include "Launcher/UI/MainFrameRules.h"
#include "Launcher/UI/WebBridgeRules.h"
#include "Launcher/UI/Windows/UiSeams.h"

MainFrameWindow::MainFrameWindow(WindowsAround& around) : Around(around) {}

MainFrameWindow::~MainFrameWindow()
{
    Tray_.Remove();
}

bool MainFrameWindow::Create(const xString& name)
{
    if (!SkinWindow::Create(name))
        return false;  // no window to tie the tray icon to
    Tray_.Add(GetHandle(), GApplication->Instance, Profile().GetProductTitle());
    return true;
}

xRect MainFrameWindow::RedrawnContentArea(int32_t, int32_t) const
{
    return xRect();
}

bool MainFrameWindow::OnButtonClick(SkinButton& button)
{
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
        Profile().OnPortalButton(button.ID);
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
    GameProfile& profile = Profile();
    profile.SetGameArgs(request.Argument);
    profile.ParseClientArgs(request.Argument);
    RequestClientVersionSelection(xString());
    Hide();
    Around.ShowLoadingWindow();
}

bool MainFrameWindow::OnRawMessage(UINT message, WPARAM, LPARAM lParam)
{
    // The tray icon has no menu; a left click hides or shows the game window while one is hosted.
    if (message == kTrayCallbackMessage && TrayClickTogglesGame(uint32_t(lParam)))
        Around.ToggleGameWindow();
    return false;
}

void MainFrameWindow::OnClose()
{
    AskToExit();
}

void MainFrameWindow::AskToExit()
{
    if (!AskExitQuestion(MakeExitQuestion(Profile().GetProductTitle())))
        return;
    Tray_.Remove();
    ExitLauncher();
}

void MainFrameWindow::Show()
{
    SkinWindow::Show();
    if (HasWindow())
        SetForegroundWindow(GetHandle());
}
