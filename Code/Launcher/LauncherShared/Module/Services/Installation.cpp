#include "Launcher/LauncherShared/Module/Services/Installation.h"

// This launcher installs nothing and writes no shortcut: every step returns at once.
void InstallClient() {}

const xString& GetDesktopLinkPath()
{
    static const xString none;
    return none;
}

void PinToTaskbar() {}
void CreateHomePageShortcut() {}
