/*
 * Filters a manifest's entries down to those the launcher may write, checking each entry's name,
 * where its data lies in the package and whether its name repeats an earlier one.
 */
#include "Launcher/LauncherShared/Module/Package/PackageManifest.h"

#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/Package/EntryNames.h"
#include "Launcher/LauncherShared/Module/Package/ServerText.h"

#include <set>

const char* CheckEntryPlacement(const PackageEntry& entry, uint64_t packageSize)
{
    // The sum is widened to 64 bits so it cannot wrap. For example, Start 0xFFFFFFF0 with DataSize
    // 0x20 exceeds every 32-bit package instead of wrapping to 0x10.
    if (uint64_t(entry.Start) + uint64_t(entry.DataSize) > packageSize)
        return "data lies outside the package";
    // Data that is stored rather than compressed must have exactly the file's size.
    if (!entry.Compressed && entry.DataSize != entry.FileSize)
        return "stored data size differs from the file size";
    return nullptr;
}

uint32_t RefuseUnsafeEntries(const ManifestHeader& header, PackageEntryList& entries)
{
    PackageEntryList kept;
    kept.Reserve(entries.Size());
    std::set<xString> seen;
    uint32_t refused = 0;
    for (PackageEntry& entry : entries) {
        const char* reason = CheckEntryName(entry.Name);
        if (!reason)
            reason = CheckEntryPlacement(entry, header.TotalSize);
        // Only entries that passed the other checks enter the set, so the first usable entry with
        // a given folded name is kept and later ones whose folded names match it are refused.
        if (!reason && !seen.insert(FoldedEntryName(entry.Name)).second)
            reason = "repeats an earlier entry's name";
        if (reason) {
            KLOG_ERROR("Refused manifest entry %s: %s", EscapeServerText(Utf16ToUtf8(entry.Name)).Begin(), reason);
            ++refused;
            continue;
        }
        kept.PushBack(std::move(entry));
    }
    entries = std::move(kept);
    return refused;
}
