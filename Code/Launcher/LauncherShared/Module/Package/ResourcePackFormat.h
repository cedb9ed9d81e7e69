#pragma once
// The resource pack's format, shared by the launcher's reader and the publisher's writer.
// Unpacked layout (32-bit little-endian): format mark 0x00010345, reserved 0, count, then the
// offsets of the name table (32), the offset table, the size table, the second size table and the
// data. Each name is its length in bytes (32 bits) followed by that many bytes of UTF-16LE text;
// files are sorted by name without regard to case. The pack is an Lzma86 stream without filter,
// properties byte 0x5D and a 4 MiB dictionary.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"

#include <cstdint>

inline constexpr uint32_t kResourcePackMark = 0x00010345u;
inline constexpr uint32_t kResourcePackHeaderSize = 32;
inline constexpr uint32_t kResourcePackDictionary = 4u << 20;

// Byte positions of the header's fields.
enum ResourcePackHeaderField : uint32_t
{
    PackMarkAt = 0,
    PackReservedAt = 4,
    PackCountAt = 8,
    PackNameTableAt = 12,
    PackOffsetTableAt = 16,
    PackSizeTableAt = 20,
    PackSecondSizeTableAt = 24,
    PackDataAt = 28,
};

struct ResourcePackEntryView
{
    xString Name;
    uint32_t Offset = 0;
    uint32_t Size = 0;
};

// Reads the names, offsets and sizes of an unpacked pack. Every name, table entry and file lies
// inside `image` when it returns true; otherwise `entries` is empty and `error` says why.
bool ReadResourcePackImage(const uint8_t* image, size_t size, AlignedVector<ResourcePackEntryView>& entries,
                           xNarrowString& error);
inline bool ReadResourcePackImage(const ByteVector& image, AlignedVector<ResourcePackEntryView>& entries,
                                  xNarrowString& error)
{
    return ReadResourcePackImage(image.Data(), image.Size(), entries, error);
}
