#pragma once
// The game run from the launcher's side: opening the game window host and starting the game
// when loading is done, and ending the run (back to the main frame, or the launcher's exit when
// the profile says the game's end ends it). Also the launcher's windows with game hosting wired
// in, which Korvane.exe's entry point hands to the start-up.
#include "Launcher/UI/Windows/UiLauncherWindows.h"

// The game profile's OpenGameWindow: builds and shows the host (once), then starts the game. A
// host that cannot be built, or a game that cannot be started, ends the run at once.
void OpenGameWindowAndStartGame();
// Ends the game run: the host (and a game still running) goes, the main frame comes back.
void EndGameRun();

class GameLauncherWindows : public UiLauncherWindows
{
public:
    void CreateMainWindows() override;  // also lets the main frame drive the host
    void OpenGameWindow() override;
    bool IsBusy() const override;  // also while a game is hosted: its window follows the frame's
};
