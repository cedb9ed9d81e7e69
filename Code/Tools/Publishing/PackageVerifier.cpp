#include "Tools/Publishing/PackageVerifier.h"

#include "Launcher/LauncherShared/Module/Package/Checksum.h"
#include "Launcher/LauncherShared/Module/Package/EntryNames.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86.h"
#include "Tools/Publishing/PackageBuilder.h"

#include <algorithm>
#include <set>

namespace {

void AddProblem(xNarrowStringList& problems, const xNarrowString& text)
{
    problems.PushBack(text);
}

}  // namespace

bool VerifyPublishedPackage(const PackageManifest& manifest, int64_t packageSize, const PackageRangeFetcher& fetch,
                            xNarrowStringList& problems, const VerifyProgress& progress)
{
    const ManifestHeader& header = manifest.Header;
    size_t problemsBefore = problems.Size();
    if (packageSize < 0)
        AddProblem(problems, "the server does not report the package's size");
    else if (uint64_t(packageSize) != header.TotalSize)
        AddProblem(problems, xNarrowString::Printf("the package has %lld bytes, the manifest says %u",
                                                   static_cast<long long>(packageSize), header.TotalSize));

    std::set<xString> seen;
    for (const PackageEntry& entry : manifest.Entries) {
        xNarrowString nameError;
        if (!IsValidPackageName(Utf16ToUtf8(entry.Name), nameError))
            AddProblem(problems, nameError);
        if (!seen.insert(FoldedEntryName(entry.Name)).second)
            AddProblem(problems, xNarrowString("listed twice (letter case ignored): ") + Utf16ToUtf8(entry.Name));
    }

    // Walk the package from its start so that the whole-package checksum needs no extra fetch.
    AlignedVector<const PackageEntry*> byStart;
    for (const PackageEntry& entry : manifest.Entries)
        byStart.PushBack(&entry);
    std::stable_sort(byStart.begin(), byStart.end(), [](const PackageEntry* a, const PackageEntry* b) {
        return a->Start < b->Start;
    });

    bool packageHashable = true;
    uint64_t position = 0;
    uint32_t crc = 0;
    XxHash32Stream xx;
    auto feed = [&](const ByteVector& bytes) {
        crc = Crc32c(bytes.Data(), bytes.Size(), crc);
        if (header.HasHash)
            xx.Update(bytes.Data(), bytes.Size());
        position += bytes.Size();
    };

    ByteVector data;
    ByteVector unpacked;
    uint32_t done = 0;
    for (const PackageEntry* entry : byStart) {
        const xNarrowString name = Utf16ToUtf8(entry->Name);
        uint64_t end = uint64_t(entry->Start) + entry->DataSize;
        if (end > header.TotalSize) {
            AddProblem(problems, name + xNarrowString::Printf(": bytes %u-%llu lie outside the package", entry->Start,
                                                              static_cast<unsigned long long>(end)));
            packageHashable = false;
            continue;
        }
        if (entry->Start < position) {
            AddProblem(problems, name + ": overlaps the entry before it");
            packageHashable = false;
        } else if (entry->Start > position && packageHashable) {
            if (fetch(position, entry->Start - position, data))
                feed(data);
            else
                packageHashable = false;
        }
        data.Clear();
        if (entry->DataSize && !fetch(entry->Start, entry->DataSize, data)) {
            AddProblem(problems, name + ": its bytes could not be fetched");
            packageHashable = false;
            continue;
        }
        if (packageHashable && entry->Start == position)
            feed(data);

        const ByteVector* installed = &data;
        if (entry->Compressed) {
            if (!Lzma86Unpack(data.Data(), data.Size(), unpacked)) {
                AddProblem(problems, name + ": the compressed data does not unpack");
                continue;
            }
            installed = &unpacked;
        } else if (entry->DataSize != entry->FileSize) {
            AddProblem(problems, name + xNarrowString::Printf(": stored with %u bytes of data for a %u-byte file",
                                                              entry->DataSize, entry->FileSize));
            continue;
        }
        if (installed->Size() != entry->FileSize) {
            AddProblem(problems, name + xNarrowString::Printf(": unpacks to %llu bytes, the manifest says %u",
                                                              static_cast<unsigned long long>(installed->Size()),
                                                              entry->FileSize));
            continue;
        }
        uint32_t fileCrc = Crc32c(installed->Data(), installed->Size(), 0);
        if (fileCrc != entry->FileCrc)
            AddProblem(problems, name + xNarrowString::Printf(": CRC-32C is %u, the manifest says %u", fileCrc,
                                                              entry->FileCrc));
        if (header.HasHash) {
            uint32_t fileXx = XxHash32(installed->Data(), installed->Size());
            if (fileXx != entry->FileHash)
                AddProblem(problems, name + xNarrowString::Printf(": xxHash32 is %u, the manifest says %u", fileXx,
                                                                  entry->FileHash));
        }
        if (progress)
            progress(++done, uint32_t(byStart.Size()));
    }
    if (packageHashable && position < header.TotalSize) {
        if (fetch(position, header.TotalSize - position, data))
            feed(data);
        else
            packageHashable = false;
    }
    if (!packageHashable) {
        AddProblem(problems, "the package's own checksum could not be checked");
    } else {
        if (crc != header.PackageCrc)
            AddProblem(problems, xNarrowString::Printf("the package's CRC-32C is %u, the manifest says %u", crc,
                                                       header.PackageCrc));
        if (header.HasHash && xx.Finish() != header.PackageHash)
            AddProblem(problems, xNarrowString::Printf("the package's xxHash32 is %u, the manifest says %u",
                                                       xx.Finish(), header.PackageHash));
    }
    return problems.Size() == problemsBefore;
}
