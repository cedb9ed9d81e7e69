#include "Launcher/LauncherShared/Module/Services/FontInstall.h"

void StartFontInstall()
{
    // The font check is not connected yet.
}
