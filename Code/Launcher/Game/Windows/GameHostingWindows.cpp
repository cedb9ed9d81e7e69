#include "Launcher/Game/Windows/GameHosting.h"

#include "Engine/Common/xLog.h"
#include "Launcher/Core/GameProfile.h"
#include "Launcher/Core/LauncherMain.h"
#include "Launcher/Game/Windows/GameWindowHost.h"
#include "Launcher/UI/Windows/GameHostHooks.h"
#include "Launcher/UI/Windows/LoadingWindow.h"
#include "Launcher/UI/Windows/MainFrameWindow.h"

namespace {

void TickGameHost(float seconds)
{
    if (GGameHost == nullptr)
        return;
    GGameHost->Tick(seconds);
    // Ended here, outside the host's own message handling, so no handler runs on a deleted host.
    if (GGameHost != nullptr && GGameHost->HasRunEnded())
        EndGameRun();
}

void ToggleGameHost()
{
    if (GGameHost != nullptr)
        GGameHost->ToggleGameWindow();
}

void BackToMainFrame()
{
    if (GLoadingWindow != nullptr)
        GLoadingWindow->Hide();
    if (GMainFrame != nullptr)
        GMainFrame->Show();
}

}  // namespace

void OpenGameWindowAndStartGame()
{
    if (GMainFrame == nullptr)
        return;
    if (GGameHost == nullptr) {
        KLOG("OpenGameWindow");
        GameWindowHost* host = new GameWindowHost();
        if (!host->Create(xString(u"GameWindow"))) {
            KLOG_ERROR("The game window cannot be built; back to the main frame");
            delete host;
            BackToMainFrame();
            return;
        }
        host->CenterOnMonitor();
        host->Maximize();
        host->Show();
        host->BringToFront(false);
        SetForegroundWindow(host->GetHandle());
        if (GLoadingWindow != nullptr)
            GLoadingWindow->Hide();
    }
    if (GGameHost != nullptr && !GGameHost->StartGame())
        EndGameRun();
}

void EndGameRun()
{
    if (Profile().ExitWithGame()) {
        KLOG("The game run ended; the launcher ends with it");
        if (GMainFrame != nullptr)
            GMainFrame->Tray().Remove();
        ExitLauncher();
    }
    delete GGameHost;  // stops a game still running; clears GGameHost
    KLOG("The game run ended; back to the main frame");
    BackToMainFrame();
}

void GameLauncherWindows::CreateMainWindows()
{
    SetGameHostHooks(GameHostHooks{&TickGameHost, &ToggleGameHost});
    UiLauncherWindows::CreateMainWindows();
}

bool GameLauncherWindows::IsBusy() const
{
    return GGameHost != nullptr || UiLauncherWindows::IsBusy();
}

void GameLauncherWindows::OpenGameWindow()
{
    OpenGameWindowAndStartGame();
}
