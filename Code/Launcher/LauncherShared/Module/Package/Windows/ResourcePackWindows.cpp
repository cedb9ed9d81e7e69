#include "Launcher/LauncherShared/Module/Package/ResourcePack.h"

#include <windows.h>

void LoadResourcePack()
{
    // Resource type names compare without regard to case.
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(101), L"ResPack");
    if (found == nullptr)
        return;
    const DWORD size = SizeofResource(nullptr, found);
    HGLOBAL loaded = LoadResource(nullptr, found);
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr || size == 0)
        return;
    // The resource's bytes stay mapped with the module; they are only read here.
    LoadResourcePackFromBytes(static_cast<const uint8_t*>(bytes), size);
}
