/*
 * Wires game hosting into the launcher's windows. OpenGameWindow builds and shows one
 * GameWindowHost, hides the loading window and starts the game. TickGame drives the host each
 * frame and ends the run once the host reports that it has ended. EndGameRun brings back the main
 * frame, calling ExitLauncher first when the profile says so, and then drops the host.
 */
#include "Launcher/Game/Windows/GameHosting.h"

#include "Engine/Common/xLog.h"
#include "Launcher/Core/GameProfile.h"
#include "Launcher/Core/LauncherMain.h"
#include "Launcher/Game/Windows/GameWindowHost.h"
#include "Launcher/UI/Windows/LoadingWindow.h"
#include "Launcher/UI/Windows/MainFrameWindow.h"

GameLauncherWindows::GameLauncherWindows(Desktop& desktop) : UiLauncherWindows(desktop) {}

GameLauncherWindows::~GameLauncherWindows()
{
    Host_.reset();
}

void GameLauncherWindows::TickGame(float seconds)
{
    if (Host_ == nullptr)
        return;
    Host_->Tick(seconds);
    // Host_ is tested again before HasRunEnded, so a host gone during Tick is not reached.
    if (Host_ != nullptr && Host_->HasRunEnded())
        EndGameRun();
}

void GameLauncherWindows::ToggleGameWindow()
{
    if (Host_ != nullptr)
        Host_->ToggleGameWindow();
}

bool GameLauncherWindows::IsHostingGame() const
{
    return Host_ != nullptr;
}

void GameLauncherWindows::OpenGameWindow()
{
    if (MainFrame() == nullptr)
        return;
    if (Host_ == nullptr) {
        KLOG("OpenGameWindow");
        // Built in a local first, so Host_ stays null, and IsHostingGame false, when Create fails.
        auto host = std::make_unique<GameWindowHost>(static_cast<WindowsAround&>(*this));
        if (!host->Create(xString(u"GameWindow"))) {
            KLOG_ERROR("The game window cannot be built; back to the main frame");
            host.reset();
            ReturnFromGame();
            return;
        }
        Host_ = std::move(host);
        Host_->CenterOnMonitor();
        Host_->Maximize();
        Host_->Show();
        Host_->BringToFront(false);
        SetForegroundWindow(Host_->GetHandle());
        if (Loading() != nullptr)
            Loading()->Hide();
    }
    // When a host already exists, only the game is started again.
    if (!Host_->StartGame())
        EndGameRun();
}

void GameLauncherWindows::EndGameRun()
{
    if (Profile().ExitWithGame()) {
        KLOG("The game run ended; the launcher ends with it");
        if (MainFrame() != nullptr)
            MainFrame()->Tray().Remove();
        ExitLauncher();
    }
    // The main frame is on the screen before the host leaves it: no moment without a window.
    ReturnFromGame();
    Host_.reset();  // stops a game still running
    KLOG("The game run ended; back to the main frame");
    if (MainFrame() != nullptr && MainFrame()->HasWindow())
        SetForegroundWindow(MainFrame()->GetHandle());
}

bool GameLauncherWindows::IsBusy() const
{
    // A hosted game keeps the windows busy regardless of the base class's answer.
    return Host_ != nullptr || UiLauncherWindows::IsBusy();
}
