#include "Launcher/LauncherShared/Module/ResourcePack.h"

// Programs of the native build carry no resources; tests load packs with LoadResourcePackFromBytes.
void LoadResourcePack() {}
