#include "Launcher/UI/Windows/MainFrameWindow.h"

#include "Engine/Common/Windows/xApplication.h"
#include "Launcher/Core/GameProfile.h"
#include "Launcher/Core/LauncherMain.h"
#include "Launcher/Core/PendingSelection.h"
#include "Launcher/Core/ProfileActions.h"
#include "Launcher/UI/MainFrameRules.h"
#include "Launcher/UI/Windows/LoadingWindow.h"
#include "Launcher/UI/Windows/UiSeams.h"

MainFrameWindow* GMainFrame = nullptr;

MainFrameWindow::MainFrameWindow() = default;

MainFrameWindow::~MainFrameWindow()
{
    Tray_.Remove();
    if (GMainFrame == this)
        GMainFrame = nullptr;
}

bool MainFrameWindow::Create(const xString& name)
{
    if (!SkinWindow::Create(name))
        return false;  // no window to tie the tray icon to
    Tray_.Add(GetHandle(), GApplication->Instance, Profile().GetProductTitle());
    return true;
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
        CleanCache();
        break;
    case MainFrameAction::Portal:
        Profile().OnPortalButton(button.ID);
        break;
    }
    return true;
}

bool MainFrameWindow::OnRawMessage(UINT message, WPARAM, LPARAM)
{
    // The tray icon has no menu; a left click brings back a hidden game window once game hosting
    // exists. Until then nothing is hosted, so its callbacks change nothing.
    (void)message;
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

void MainFrameWindow::Tick(float seconds)
{
    TickHover(seconds);
    if (GLoadingWindow != nullptr && GLoadingWindow->IsShown())
        GLoadingWindow->Tick(seconds);
    // The game window host is ticked here once game hosting exists.
    if (!FirstTick)
        return;
    FirstTick = false;
    GameProfile& profile = Profile();
    if (!profile.AutoLoginUrlParam.IsEmpty()) {
        profile.SetGameArgs(profile.AutoLoginUrlParam);
        Hide();
        if (GLoadingWindow != nullptr) {
            GLoadingWindow->CenterOnMonitor();
            GLoadingWindow->Show();
        }
    }
    xString requested;
    if (TakePendingSelection(requested)) {
        if (GLoadingWindow != nullptr)
            GLoadingWindow->RunSelection(requested);
        else
            SelectClientVersionForProfile(requested);
    }
}
