/*
 * Builds the package and manifest in memory, then writes each one through a StagedFile into the
 * folder as "Startup<version>.pkg" and ".crc".
 */
#include "Tools/Publishing/PublishedVersionWriter.h"

#include "Engine/Common/StagedFile.h"
#include "Tools/Publishing/ManifestWriter.h"

namespace {

// Published as the publisher tool publishes: complete or not at all.
bool WriteWhole(const xString& path, const ByteVector& bytes, xNarrowString& error)
{
    // Writes to path + ".partial" first and then commits; if any step fails, the error names the
    // final path and the function returns false.
    StagedFile file;
    bool ok = file.Create(path, path + u".partial", ShareNone) && file.File()->Write(bytes.Data(), int64_t(bytes.Size())) &&
              file.Commit(StagedFile::Placing::Durable);
    if (!ok)
        error = xNarrowString("cannot write ") + Utf16ToUtf8(path);
    return ok;
}

}  // namespace

bool WritePublishedVersion(const xString& folder, const xNarrowString& version, const AlignedVector<MemoryFile>& files,
                           const PackageOptions& options, PackageManifest& manifest, xNarrowString& error)
{
    ByteVector package;
    ByteVector manifestFile;
    // Both files are built before anything is written, so a build failure leaves the folder as it
    // was.
    if (!BuildPackageInMemory(files, options, package, manifest, error) || !PackManifest(manifest, manifestFile, error))
        return false;
    MakeDirectory(folder, true);
    // A folder "out/" with version "42" gives "out/Startup42".
    xString base = folder + u"Startup" + Utf8ToUtf16(version);
    // The package is written before the manifest; when the manifest write fails, the .pkg is
    // already in place.
    return WriteWhole(base + u".pkg", package, error) && WriteWhole(base + u".crc", manifestFile, error);
}
