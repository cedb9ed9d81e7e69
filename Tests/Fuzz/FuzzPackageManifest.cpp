// Manifest documents from any bytes: parsing never crashes, and whatever survives the refusal of
// unsafe entries can be written under the client folder: a relative name without a drive, a
// climbing, empty or all-dots component, lying inside the package, and named only once.
#include "FuzzCheck.h"
#include "FuzzEntryName.h"
#include "Launcher/LauncherShared/Module/Package/ManifestReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PackageManifest manifest;
    xNarrowString error;
    if (!ReadManifestXml(data, size, ManifestReading::Launcher, manifest, error)) {
        FUZZ_CHECK(manifest.Entries.Size() == 0);
        return 0;
    }
    const ManifestHeader& header = manifest.Header;
    PackageEntryList& entries = manifest.Entries;
    const size_t parsed = entries.Size();
    const uint32_t refused = RefuseUnsafeEntries(header, entries);
    FUZZ_CHECK(refused + entries.Size() == parsed);
    for (size_t i = 0; i < entries.Size(); ++i) {
        const PackageEntry& entry = entries[i];
        CheckSafeEntryName(entry.Name);
        FUZZ_CHECK(uint64_t(entry.Start) + entry.DataSize <= header.TotalSize);
        for (size_t j = 0; j < i; ++j)
            FUZZ_CHECK(!SameEntryName(entries[j].Name, entry.Name));
    }
    return 0;
}
