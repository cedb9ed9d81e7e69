/*
 * Keeps one process-wide unpacked resource pack: LoadResourcePackFromBytes replaces it, and
 * FindPackedFile, PackedFileCount and PackedFileName read it. Entries hold only offsets into
 * Bytes, so the two are always replaced together.
 */
#include "Launcher/LauncherShared/Module/Package/ResourcePack.h"

#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86.h"
#include "Launcher/LauncherShared/Module/Package/ResourcePackFormat.h"

#include <cstring>

namespace {

// Process-wide and never freed: the process ends by termination.
struct UnpackedPack
{
    ByteVector Bytes;
    AlignedVector<ResourcePackEntryView> Entries;
};

UnpackedPack& Pack()
{
    // Allocated on first use and never deleted, so no destructor of it runs at process end.
    static UnpackedPack* pack = new UnpackedPack;
    return *pack;
}

}  // namespace

bool LoadResourcePackFromBytes(const uint8_t* pack, size_t size)
{
    UnpackedPack& held = Pack();
    // Cleared first, so a failure below leaves an empty pack rather than the previous one.
    held.Bytes.Clear();
    held.Entries.Clear();
    ByteVector image;
    if (!Lzma86Unpack(pack, size, image)) {
        KLOG_ERROR("Resource pack cannot be unpacked; the skins stay empty");
        return false;
    }
    xNarrowString error;
    AlignedVector<ResourcePackEntryView> entries;
    if (!ReadResourcePackImage(image, entries, error)) {
        KLOG_ERROR("Resource pack refused: %s; the skins stay empty", error.CStr());
        return false;
    }
    // Moved in only once both steps succeed; the entries were checked to lie inside these very
    // bytes, which makes the memcpy in FindPackedFile stay in bounds.
    held.Bytes = std::move(image);
    held.Entries = std::move(entries);
    return true;
}

bool FindPackedFile(const xString& name, ByteVector& out)
{
    const UnpackedPack& held = Pack();
    for (const ResourcePackEntryView& entry : held.Entries) {
        // The length test runs first and turns away most names before the case-blind comparison.
        if (entry.Name.Length() != name.Length() || entry.Name.CompareNoCase(name) != 0)
            continue;
        out.Resize(entry.Size);
        // An empty file gets an empty buffer without any copy.
        if (entry.Size != 0)
            std::memcpy(out.Data(), held.Bytes.Data() + entry.Offset, entry.Size);
        return true;
    }
    return false;
}

uint32_t PackedFileCount()
{
    return uint32_t(Pack().Entries.Size());
}

xString PackedFileName(uint32_t index)
{
    const UnpackedPack& held = Pack();
    // An index past the end yields an empty name.
    return index < held.Entries.Size() ? held.Entries[index].Name : xString();
}
