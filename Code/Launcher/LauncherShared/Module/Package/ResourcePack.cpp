#include "Launcher/LauncherShared/Module/Package/ResourcePack.h"

void LoadResourcePack()
{
    // The resource pack is not connected yet.
}
