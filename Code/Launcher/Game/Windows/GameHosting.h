#pragma once
// The game run from the launcher's side: the launcher's windows with game hosting wired in, which
// Korvane.exe's entry point hands to the start-up. They own the game window host while a game is
// hosted, open it and start the game when loading is done, and end the run (back to the main
// frame, or the launcher's exit when the profile says the game's end ends it).
#include "Launcher/UI/Windows/UiLauncherWindows.h"

#include <memory>

class GameWindowHost;

class GameLauncherWindows : public UiLauncherWindows
{
public:
    explicit GameLauncherWindows(Desktop& desktop = SystemDesktop());
    ~GameLauncherWindows() override;  // the host (and a game still running) before the other windows

    // The game profile's OpenGameWindow: builds and shows the host (once), then starts the game.
    // A host that cannot be built, or a game that cannot be started, ends the run at once.
    void OpenGameWindow() override;
    bool IsBusy() const override;  // also while a game is hosted: its window follows the frame's
    void ToggleGameWindow() override;
    bool IsHostingGame() const override;
    // Ends the game run: the host (and a game still running) goes, the main frame comes back.
    void EndGameRun();

    GameWindowHost* Host() const { return Host_.get(); }

protected:
    // The host's frame; a run that ended is ended here, outside the host's own message handling.
    void TickGame(float seconds) override;

private:
    std::unique_ptr<GameWindowHost> Host_;
};
