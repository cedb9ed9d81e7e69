/*
 * Lays out a resource pack image and, in BuildResourcePack, compresses it with Lzma86. The image
 * holds a header, length-prefixed UTF-16LE names, an offset table, two identical size tables and
 * then the file bytes, with every number little-endian 32-bit. Files are sorted first,
 * case-insensitively with ties broken by exact comparison; the duplicate check relies on that
 * order, and the caller's vector keeps it.
 */
#include "Tools/Publishing/ResourcePackWriter.h"

#include "Launcher/LauncherShared/Module/Package/Lzma86.h"
#include "Tools/Publishing/Lzma86Encoder.h"

#include <algorithm>
#include <cstring>

namespace {

void PutLe32(ByteVector& out, uint32_t value)
{
    // Lowest byte first.
    for (int shift = 0; shift < 32; shift += 8)
        out.PushBack(uint8_t(value >> shift));
}

}  // namespace

bool BuildResourcePackImage(AlignedVector<ResourcePackFile>& files, ByteVector& image, xNarrowString& error)
{
    // The case-folded order puts names that differ only in case next to each other, where the loop
    // below finds them.
    std::sort(files.begin(), files.end(), [](const ResourcePackFile& a, const ResourcePackFile& b) {
        int folded = a.Name.CompareNoCase(b.Name);
        return folded != 0 ? folded < 0 : a.Name.Compare(b.Name) < 0;
    });
    for (size_t i = 0; i < files.Size(); ++i) {
        if (files[i].Name.IsEmpty()) {
            error = "a file name is empty";
            return false;
        }
        // The launcher takes the first name equal without regard to case; a second is unreachable.
        if (i > 0 && files[i - 1].Name.CompareNoCase(files[i].Name) == 0) {
            error = xNarrowString("two files differ only in letter case: ") + Utf16ToUtf8(files[i - 1].Name) + " and " +
                    Utf16ToUtf8(files[i].Name);
            return false;
        }
    }

    uint64_t namesSize = 0;
    uint64_t dataSize = 0;
    for (const ResourcePackFile& file : files) {
        // Each name takes a 4-byte length plus two bytes per UTF-16 unit: "a.txt" takes 14.
        namesSize += 4 + uint64_t(file.Name.Length()) * 2;
        dataSize += file.Bytes.Size();
    }
    const uint64_t count = files.Size();
    // The sections follow each other, with each table 4 bytes per file: two files whose names
    // total 20 bytes give offsets H+20, H+28, H+36 and data at H+44, where H is
    // kResourcePackHeaderSize.
    const uint64_t offsetTable = kResourcePackHeaderSize + namesSize;
    const uint64_t sizeTable = offsetTable + 4 * count;
    const uint64_t secondSizeTable = sizeTable + 4 * count;
    const uint64_t dataOffset = secondSizeTable + 4 * count;
    // Checked in 64 bits before anything is written; every offset and size cast to 32 bits below
    // lies under this bound.
    if (dataOffset + dataSize > kLzma86MaxUnpackSize) {
        error = "the resource pack would be larger than 1 GiB";
        return false;
    }

    image.Clear();
    image.Reserve(size_t(dataOffset + dataSize));
    // Eight fields: the mark, a zero, the count, then the start of each section in order.
    PutLe32(image, kResourcePackMark);
    PutLe32(image, 0);
    PutLe32(image, uint32_t(count));
    PutLe32(image, kResourcePackHeaderSize);
    PutLe32(image, uint32_t(offsetTable));
    PutLe32(image, uint32_t(sizeTable));
    PutLe32(image, uint32_t(secondSizeTable));
    PutLe32(image, uint32_t(dataOffset));
    for (const ResourcePackFile& file : files) {
        // The length is in bytes, two per UTF-16 unit.
        PutLe32(image, file.Name.Length() * 2);
        for (const char16_t* p = file.Name.Begin(); p != file.Name.End(); ++p) {
            char16_t unit = *p;
            image.PushBack(uint8_t(unit));
            image.PushBack(uint8_t(unit >> 8));
        }
    }
    // Offsets count from the start of the image: the first file sits at dataOffset, and each next
    // one follows the previous file's bytes.
    uint64_t at = dataOffset;
    for (const ResourcePackFile& file : files) {
        PutLe32(image, uint32_t(at));
        at += file.Bytes.Size();
    }
    // The same sizes are written twice, filling both size tables.
    for (int table = 0; table < 2; ++table)
        for (const ResourcePackFile& file : files)
            PutLe32(image, uint32_t(file.Bytes.Size()));
    for (const ResourcePackFile& file : files) {
        size_t start = image.Size();
        image.Resize(start + file.Bytes.Size());
        // Empty files add no bytes and skip the memcpy.
        if (!file.Bytes.IsEmpty())
            std::memcpy(image.Data() + start, file.Bytes.Data(), file.Bytes.Size());
    }
    return true;
}

bool BuildResourcePack(AlignedVector<ResourcePackFile>& files, ByteVector& pack, xNarrowString& error)
{
    ByteVector image;
    if (!BuildResourcePackImage(files, image, error))
        return false;
    // Compressed without the x86 branch filter and with the resource pack's fixed dictionary size.
    if (!Lzma86Pack(image.Data(), image.Size(), false, kResourcePackDictionary, pack)) {
        error = "the resource pack could not be compressed";
        return false;
    }
    return true;
}
