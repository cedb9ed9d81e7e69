#include "Launcher/LauncherShared/Module/FontInstall.h"

void StartFontInstall()
{
    // The font check is not connected yet.
}
