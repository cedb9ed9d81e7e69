/*
 * Holds the current windows pointer in one process-wide variable; setting null clears it.
 */
#include "Launcher/Core/LauncherWindows.h"

namespace
{
LauncherWindows* Current = nullptr;
}

LauncherWindows* CurrentLauncherWindows()
{
    return Current;
}

void SetCurrentLauncherWindows(LauncherWindows* windows)
{
    Current = windows;
}
