#include "Launcher/LauncherShared/Module/Package/ResourcePack.h"

// Programs of the native build carry no resources; tests load packs with LoadResourcePackFromBytes.
void LoadResourcePack() {}
