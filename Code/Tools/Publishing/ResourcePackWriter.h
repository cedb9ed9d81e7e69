#pragma once
// The resource pack carried in the launcher executable. Unpacked layout (32-bit little-endian):
// format mark 0x00010345, reserved 0, count, then the offsets of the name table (32), the offset
// table, the size table, the second size table and the data. Each name is its byte length
// followed by UTF-16LE text; files are sorted by name without regard to case. The pack is an
// Lzma86 stream without filter, properties byte 0x5D and a 4 MiB dictionary.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"

#include <cstdint>

inline constexpr uint32_t kResourcePackMark = 0x00010345u;
inline constexpr uint32_t kResourcePackHeaderSize = 32;
inline constexpr uint32_t kResourcePackDictionary = 4u << 20;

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

// Reads an unpacked image back (bounds-checked); used by tests and by the tool's self-check.
struct ResourcePackEntryView
{
    xString Name;
    uint32_t Offset = 0;
    uint32_t Size = 0;
};
bool ReadResourcePackImage(const ByteVector& image, AlignedVector<ResourcePackEntryView>& entries, xNarrowString& error);
