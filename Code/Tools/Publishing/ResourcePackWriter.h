#pragma once
// Writes the resource pack carried in the launcher executable; the format is defined with the
// launcher's reader in ResourcePackFormat.h.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"
#include "Launcher/LauncherShared/Module/Package/ResourcePackFormat.h"

#include <cstdint>

struct ResourcePackFile
{
    xString Name;  // the name the skin builder asks for (e.g. "MainFrame.xml")
    ByteVector Bytes;
};

// Sorts `files` (case-insensitive for units up to 0xFF, then exact) and lays out the unpacked
// pack. Refuses empty names, names equal without regard to case, and packs over 1 GiB.
bool BuildResourcePackImage(AlignedVector<ResourcePackFile>& files, ByteVector& image, xNarrowString& error);
// The image compressed as the launcher's resource expects it.
bool BuildResourcePack(AlignedVector<ResourcePackFile>& files, ByteVector& pack, xNarrowString& error);
