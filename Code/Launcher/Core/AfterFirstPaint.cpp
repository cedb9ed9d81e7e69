/*
 * Holds back deferred start-up work until the main frame's first paint. The first call after the
 * paint marks the work done, runs the desktop steps if any, and then runs the windows' deferred
 * build.
 */
#include "Launcher/Core/AfterFirstPaint.h"

#include "Launcher/Core/LauncherWindows.h"

#include <utility>

AfterFirstPaint::AfterFirstPaint(std::function<void()> desktopSteps) : DesktopSteps(std::move(desktopSteps)) {}

bool AfterFirstPaint::RunOnceWhenPainted(LauncherWindows& windows)
{
    if (Done || !windows.HasPaintedMainFrame())
        return false;
    Done = true;
    if (DesktopSteps)
        DesktopSteps();
    windows.BuildAfterFirstPaint();
    return true;
}
