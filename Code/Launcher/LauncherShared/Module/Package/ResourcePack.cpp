#include "Launcher/LauncherShared/Module/Package/ResourcePack.h"

void LoadResourcePack()
{
    // This launcher carries no resource pack: nothing is unpacked.
}
