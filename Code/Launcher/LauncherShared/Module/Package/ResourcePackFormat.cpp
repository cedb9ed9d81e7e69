/*
 * Validates an unpacked resource pack and lists its files: ReadEntries reads the header words,
 * walks the name table in sequence and looks up each file's offset and size by index, with every
 * read bounds-checked through GetLe32. ReadResourcePackImage wraps it so a failure never leaves a
 * partial list.
 */
#include "Launcher/LauncherShared/Module/Package/ResourcePackFormat.h"

#include <utility>

namespace {

bool GetLe32(const uint8_t* image, size_t size, uint64_t at, uint32_t& value)
{
    // Written as size - at so that at + 4 cannot overflow, since at may be any 64-bit value taken
    // from the pack.
    if (at > size || size - at < 4)
        return false;
    const uint8_t* p = image + at;
    value = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return true;
}

bool ReadEntries(const uint8_t* image, size_t size, AlignedVector<ResourcePackEntryView>& entries, xNarrowString& error)
{
    uint32_t mark = 0, count = 0, names = 0, offsets = 0, sizes = 0;
    if (!GetLe32(image, size, PackMarkAt, mark) || !GetLe32(image, size, PackCountAt, count) ||
        !GetLe32(image, size, PackNameTableAt, names) || !GetLe32(image, size, PackOffsetTableAt, offsets) ||
        !GetLe32(image, size, PackSizeTableAt, sizes)) {
        error = "the pack is shorter than its header";
        return false;
    }
    if (mark != kResourcePackMark) {
        error = "the pack has no format mark";
        return false;
    }
    // Every file takes at least a length word and three table entries: a count beyond that is a
    // lie, refused before any name is read.
    if (uint64_t(count) * 16 > size) {
        error = "the pack's count is larger than the pack";
        return false;
    }
    // Names lie back to back from the name table: a first name at 32 with length 10 (five UTF-16
    // units) puts the next length word at 46.
    uint64_t at = names;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        // An odd length cannot be whole UTF-16 units; the end is summed in 64 bits, so a huge
        // length cannot wrap.
        if (!GetLe32(image, size, at, length) || (length & 1) || at + 4 + length > size) {
            error = "a name lies outside the pack";
            return false;
        }
        ResourcePackEntryView entry;
        const uint8_t* p = image + at + 4;
        xString name;
        // Each pair of bytes becomes one char16_t as it is; surrogate pairs stay two units.
        for (uint32_t k = 0; k < length; k += 2)
            name.Append(char16_t(p[k] | p[k + 1] << 8));
        entry.Name = std::move(name);
        at += 4 + uint64_t(length);
        // The i-th words of the offset and size tables belong to the i-th name; the file's end is
        // summed in 64 bits before it is checked against the image.
        if (!GetLe32(image, size, uint64_t(offsets) + 4ull * i, entry.Offset) ||
            !GetLe32(image, size, uint64_t(sizes) + 4ull * i, entry.Size) ||
            uint64_t(entry.Offset) + entry.Size > size) {
            error = "a table entry lies outside the pack";
            return false;
        }
        entries.PushBack(std::move(entry));
    }
    return true;
}

}  // namespace

bool ReadResourcePackImage(const uint8_t* image, size_t size, AlignedVector<ResourcePackEntryView>& entries,
                           xNarrowString& error)
{
    entries.Clear();
    if (ReadEntries(image, size, entries, error))
        return true;
    // ReadEntries may have pushed some entries before failing; clearing keeps entries empty
    // whenever false is returned.
    entries.Clear();
    return false;
}
