#include "Launcher/LauncherShared/Module/Services/Installation.h"

// Installation and shortcuts are not connected yet.
void InstallClient() {}

const xString& GetDesktopLinkPath()
{
    static const xString none;
    return none;
}

void PinToTaskbar() {}
void CreateHomePageShortcut() {}
