/*
 * Holds the run flags' storage and derives the shortcut choice. Every shortcut needs
 * desktopEnabled, and clientInstall removes the pin and home-page link.
 */
#include "Launcher/Core/RunFlags.h"

bool ClientInstall = false;
xString ForceVersion;
bool UpdatePending = false;

StartupShortcuts ChooseStartupShortcuts(bool desktopEnabled, bool homePageEnabled, bool clientInstall)
{
    StartupShortcuts shortcuts;
    shortcuts.Desktop = desktopEnabled;
    shortcuts.TaskbarPin = desktopEnabled && !clientInstall;
    shortcuts.HomePage = desktopEnabled && homePageEnabled && !clientInstall;
    return shortcuts;
}
