// The strict reading of manifests (the publisher's check of a published version) from any bytes:
// it never crashes, refuses with a reason and no entries, and whatever it accepts the launcher
// reads to the very same header and entries.
#include "FuzzCheck.h"
#include "Launcher/LauncherShared/Module/Package/ManifestReader.h"

#include <cstddef>
#include <cstdint>

namespace {

bool SameEntry(const PackageEntry& a, const PackageEntry& b)
{
    return a.Name == b.Name && a.FileSize == b.FileSize && a.FileCrc == b.FileCrc && a.HasHash == b.HasHash &&
           a.FileHash == b.FileHash && a.Start == b.Start && a.DataSize == b.DataSize && a.Compressed == b.Compressed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PackageManifest strict;
    xNarrowString error;
    if (!ReadManifestXml(data, size, ManifestReading::Strict, strict, error)) {
        FUZZ_CHECK(!error.IsEmpty());
        FUZZ_CHECK(strict.Entries.Size() == 0);
        return 0;
    }
    FUZZ_CHECK(error.IsEmpty());
    for (const PackageEntry& entry : strict.Entries)
        FUZZ_CHECK(entry.HasHash == strict.Header.HasHash);

    PackageManifest launcher;
    FUZZ_CHECK(ReadManifestXml(data, size, ManifestReading::Launcher, launcher, error));
    FUZZ_CHECK(launcher.Header.TotalSize == strict.Header.TotalSize);
    FUZZ_CHECK(launcher.Header.PackageCrc == strict.Header.PackageCrc);
    FUZZ_CHECK(launcher.Header.HasHash == strict.Header.HasHash);
    FUZZ_CHECK(launcher.Header.PackageHash == strict.Header.PackageHash);
    FUZZ_CHECK(launcher.Entries.Size() == strict.Entries.Size());
    for (size_t i = 0; i < strict.Entries.Size(); ++i)
        FUZZ_CHECK(SameEntry(launcher.Entries[i], strict.Entries[i]));
    return 0;
}
