#include "Launcher/LauncherShared/Module/Services/FontInstall.h"

void StartFontInstall()
{
    // This launcher neither checks nor installs the font.
}
