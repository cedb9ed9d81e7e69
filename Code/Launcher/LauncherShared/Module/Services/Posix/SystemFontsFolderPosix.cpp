#include "Launcher/LauncherShared/Module/Services/FontInstall.h"

// The game runs on Windows only; the native build has no Fonts folder it would read.
xString SystemFontsFolder()
{
    return xString();
}
