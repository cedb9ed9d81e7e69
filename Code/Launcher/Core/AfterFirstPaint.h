#pragma once
// The start-up's work that the main frame's first paint does not need. It runs once, on the first
// frame after the frame's picture is on the screen, in this order: the desktop steps (the desktop
// links and the font check), then the windows' own deferred parts (the hidden loading window, the
// login page's browser control, the tray icon).
#include <functional>

class LauncherWindows;

class AfterFirstPaint
{
public:
    explicit AfterFirstPaint(std::function<void()> desktopSteps);

    // Runs the desktop steps and then LauncherWindows::BuildAfterFirstPaint when the windows
    // report their first paint and this has not run yet; true when this call ran them.
    bool RunOnceWhenPainted(LauncherWindows& windows);
    bool HasRun() const { return Done; }

private:
    std::function<void()> DesktopSteps;
    bool Done = false;
};
