#include "Tools/Publishing/PublishedVersionWriter.h"

#include "Engine/Common/FileSystem.h"
#include "Tools/Publishing/ManifestWriter.h"

#include <memory>

namespace {

bool WriteWhole(const xString& path, const ByteVector& bytes, xNarrowString& error)
{
    std::unique_ptr<FileHandle> file(GetFileSystem().OpenWrite(path, false, ShareNone));
    bool ok = file && file->Write(bytes.Data(), int64_t(bytes.Size()));
    if (file)
        file->Close();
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
    if (!BuildPackageInMemory(files, options, package, manifest, error) || !PackManifest(manifest, manifestFile, error))
        return false;
    MakeDirectory(folder, true);
    xString base = folder + u"Startup" + Utf8ToUtf16(version);
    return WriteWhole(base + u".pkg", package, error) && WriteWhole(base + u".crc", manifestFile, error);
}
