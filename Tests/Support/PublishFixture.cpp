/*
 * Builds the publisher's fixtures: a fixed set of in-memory client files, and the package,
 * manifest and packed manifest file that the publishing library makes from them.
 */
#include "Support/PublishFixture.h"

#include "Support/PackageFixture.h"
#include "Tools/Publishing/ManifestWriter.h"

#include <gtest/gtest.h>

namespace fixture {

bool SameBytes(const ByteVector& a, const uint8_t* b, size_t length)
{
    // The length check comes first, and memcmp is skipped for zero length, so an empty vector
    // matches any pointer, even null.
    return a.Size() == length && (length == 0 || std::memcmp(a.Data(), b, length) == 0);
}

AlignedVector<MemoryFile> SampleClientFiles()
{
    AlignedVector<MemoryFile> files;
    // The UTF-8 name is written as escaped bytes, so the source does not depend on the compiler's
    // character set.
    files.PushBack(MemoryFile{"Data/\xE8\xA7\x92\xE8\x89\xB2.dat", Bytes(RepetitiveText(20000))});  // Data/角色.dat
    files.PushBack(MemoryFile{"Bin/Win32/ReleaseStatic/Tolvar.exe", Bytes(PortableExecutable(30000, 7))});
    files.PushBack(MemoryFile{"random.bin", Bytes(RandomBytes(5000, 1))});
    files.PushBack(MemoryFile{"empty.txt", ByteVector()});
    // "&" and "'" need escaping in the manifest; Windows names hold no '"', '<' or '>'.
    files.PushBack(MemoryFile{"Readme & 'notes' (1).txt", Bytes(RepetitiveText(300))});
    files.PushBack(MemoryFile{"a.txt", Bytes("x")});
    return files;
}

const MemoryFile* FindFile(const AlignedVector<MemoryFile>& files, const char* name)
{
    for (const MemoryFile& file : files)
        if (file.Name == xNarrowString(name))
            return &file;
    return nullptr;
}

PublishedBuild BuildPublished(const AlignedVector<MemoryFile>& files, bool withXx, uint32_t jobs)
{
    PackageOptions options;
    options.WithXxHash = withXx;
    options.Jobs = jobs;
    PublishedBuild built;
    xNarrowString error;
    // The && keeps PackManifest from running when the package build failed; either failure leaves
    // its message in error, which is printed with the expectation.
    EXPECT_TRUE(BuildPackageInMemory(files, options, built.Package, built.Manifest, error) &&
                PackManifest(built.Manifest, built.ManifestFile, error))
        << error.CStr();
    return built;
}

}  // namespace fixture
