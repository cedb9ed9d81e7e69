// The publisher's check of a published version: what was built verifies, damage is named.
#include "Launcher/LauncherShared/Module/Package/ManifestReader.h"
#include "Support/PublishFixture.h"
#include "Support/TestFiles.h"
#include "Tools/Publishing/PackageVerifier.h"
#include "Tools/Publishing/PublishedVersionWriter.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace fixture;

namespace {

// The lambda captures package by reference, so the ByteVector must outlive every use of the
// fetcher. A range ending past the last byte fails, and the shortened package below depends on
// that.
PackageRangeFetcher FetchFrom(const ByteVector& package)
{
    return [&package](uint64_t start, uint64_t length, ByteVector& out) {
        if (start + length > package.Size())
            return false;
        out.Resize(size_t(length));
        // memcpy is skipped for a zero length, where Data() may not point at any bytes.
        if (length)
            std::memcpy(out.Data(), package.Data() + start, size_t(length));
        return true;
    };
}

bool ReadStrict(const ByteVector& file, PackageManifest& manifest, xNarrowString& error)
{
    // Only ManifestFileRead::Read counts as success; any other outcome becomes false.
    return ReadManifestFile(file.Data(), file.Size(), ManifestReading::Strict, manifest, error) == ManifestFileRead::Read;
}

bool Mentions(const xNarrowStringList& problems, const char* text)
{
    // A substring search across all problems, since each message carries more text than the tests
    // pin down.
    for (const xNarrowString& problem : problems)
        if (problem.Find(text) != xNarrowString::NotFound)
            return true;
    return false;
}

TEST(PublishVerify, AcceptsWhatWasBuiltAndReportsDamage)
{
    PublishedBuild built = BuildPublished(SampleClientFiles(), true, 2);
    PackageManifest manifest;
    xNarrowString error;
    // Reading the built manifest file strictly must give the same entry names, in the same order,
    // as the manifest it was written from.
    ASSERT_TRUE(ReadStrict(built.ManifestFile, manifest, error)) << error.CStr();
    ASSERT_EQ(manifest.Entries.Size(), built.Manifest.Entries.Size());
    for (size_t i = 0; i < manifest.Entries.Size(); ++i)
        EXPECT_TRUE(manifest.Entries[i].Name == built.Manifest.Entries[i].Name);

    xNarrowStringList problems;
    EXPECT_TRUE(VerifyPublishedPackage(manifest, int64_t(built.Package.Size()), FetchFrom(built.Package), problems));
    EXPECT_EQ(problems.Size(), 0u);

    const PackageEntry* stored = nullptr;
    const PackageEntry* packed = nullptr;
    for (const PackageEntry& entry : manifest.Entries) {
        if (entry.Name == xString(u"random.bin"))
            stored = &entry;
        if (entry.Name == xString(u"Bin/Win32/ReleaseStatic/Tolvar.exe"))
            packed = &entry;
    }
    ASSERT_TRUE(stored && packed);
    ByteVector damaged = built.Package;
    // One byte is changed inside each of the two entries. Both must be named, and so must the
    // package's overall CRC-32C, which shows the verifier keeps going after the first problem.
    damaged[stored->Start + 10] ^= 0x40;
    damaged[packed->Start + packed->DataSize / 2] ^= 0x01;
    problems.Clear();
    EXPECT_FALSE(VerifyPublishedPackage(manifest, int64_t(damaged.Size()), FetchFrom(damaged), problems));
    EXPECT_TRUE(Mentions(problems, "random.bin: CRC-32C"));
    EXPECT_TRUE(Mentions(problems, "Tolvar.exe"));
    EXPECT_TRUE(Mentions(problems, "package's CRC-32C"));

    ByteVector shorter = built.Package;
    // Dropping the last byte both contradicts the size in the manifest and makes the final entry's
    // range unfetchable.
    shorter.PopBack();
    problems.Clear();
    EXPECT_FALSE(VerifyPublishedPackage(manifest, int64_t(shorter.Size()), FetchFrom(shorter), problems));
    EXPECT_TRUE(Mentions(problems, "the manifest says"));
    EXPECT_TRUE(Mentions(problems, "could not be fetched"));
}

// The folder a version is published into (package and manifest, never a half-written one).
TEST(PublishVerify, PublishedVersionFolderVerifies)
{
    // The non-ASCII folder name takes the writer through Unicode paths.
    TempFolder folder("版本");
    PackageManifest summary;
    xNarrowString error;
    ASSERT_TRUE(WritePublishedVersion(folder.Path(), "1.0.3", SampleClientFiles(), PackageOptions(), summary, error))
        << error.CStr();
    // Exactly the two files, so nothing temporary is left behind in the folder.
    EXPECT_EQ(ListFolder(folder.Path()), (std::vector<std::string>{"Startup1.0.3.crc", "Startup1.0.3.pkg"}));

    ByteVector package = Bytes(ReadText(folder / "Startup1.0.3.pkg"));
    PackageManifest manifest;
    ASSERT_TRUE(ReadStrict(Bytes(ReadText(folder / "Startup1.0.3.crc")), manifest, error)) << error.CStr();
    EXPECT_EQ(manifest.Entries.Size(), summary.Entries.Size());
    xNarrowStringList problems;
    EXPECT_TRUE(VerifyPublishedPackage(manifest, int64_t(package.Size()), FetchFrom(package), problems));
}

// Names the launcher would refuse are problems, including one that a character reference ends
// with a NUL (its UTF-8 form stops there and looks harmless).
TEST(PublishVerify, NamesTheLauncherRefusesAreProblems)
{
    const std::string content = "data";
    std::string xml = "<m totalSize=\"8\" crc32c=\"0\">";
    // "&#0;" decodes to a NUL inside the name, which the reported name then stops at. Both entries
    // point at the same 4 bytes, and the 8-byte package matches totalSize.
    for (const char* name : {"Data/nul&#0;", "Data/x.ktmp"})
        xml += std::string("<file name=\"") + name + "\" origSize=\"4\" origCRC32C=\"0\" startPos=\"0\" dataSize=\"4\" "
                                                 "bCompressed=\"0\"/>";
    xml += "</m>";
    PackageManifest manifest;
    xNarrowString error;
    // The strict reader accepts both names; refusing them is left to the verifier.
    ASSERT_TRUE(ReadManifestXml(reinterpret_cast<const uint8_t*>(xml.data()), xml.size(), ManifestReading::Strict,
                                manifest, error))
        << error.CStr();
    ByteVector package = Bytes(content + content);
    xNarrowStringList problems;
    EXPECT_FALSE(VerifyPublishedPackage(manifest, int64_t(package.Size()), FetchFrom(package), problems));
    EXPECT_TRUE(Mentions(problems, "Data/nul: the launcher would refuse to install this name (control"));
    EXPECT_TRUE(Mentions(problems, "Data/x.ktmp: the launcher would refuse to install this name (ends with the temporary"));
}

}  // namespace
