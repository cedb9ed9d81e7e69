#include "Launcher/LauncherShared/Module/ResourcePack.h"

void LoadResourcePack()
{
    // The resource pack is not connected yet.
}
