// The publisher's package builder: identical output whatever the thread count, stored or
// compressed entries as each file suits, executables found and filtered, bad input refused.
#include "Launcher/LauncherShared/Module/Package/Lzma86.h"
#include "Support/PackageFixture.h"
#include "Support/PublishFixture.h"
#include "Tools/Publishing/PackageBuilder.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace fixture;

namespace {

TEST(PublishPackage, SameInputGivesIdenticalBytesWhateverTheThreadCount)
{
    // The same files are built with one job and with four. The package and the manifest must match
    // byte for byte, so splitting the work must change neither entry order nor content.
    PublishedBuild one = BuildPublished(SampleClientFiles(), true, 1);
    PublishedBuild many = BuildPublished(SampleClientFiles(), true, 4);
    EXPECT_TRUE(SameBytes(one.Package, many.Package.Data(), many.Package.Size()));
    EXPECT_TRUE(SameBytes(one.ManifestFile, many.ManifestFile.Data(), many.ManifestFile.Size()));
}

TEST(PublishPackage, StoresWhatDoesNotShrinkAndFiltersExecutables)
{
    AlignedVector<MemoryFile> files = SampleClientFiles();
    // Large enough that the LZMA stream outgrows the room the encoder reserves.
    files.PushBack(MemoryFile{"noise.bin", Bytes(RandomBytes(300000, 9))});
    // The random 300000-byte file joins the sample files, so both random inputs are expected to be
    // stored rather than compressed.
    PublishedBuild built = BuildPublished(files, false, 2);
    struct Case
    {
        const char* Name;
        bool Compressed;
        int Filter;  // first byte of the Lzma86 stream when compressed
    } const cases[] = {
        {"random.bin", false, 0},
        {"noise.bin", false, 0},
        {"empty.txt", false, 0},
        {"a.txt", false, 0},
        {"Data/\xE8\xA7\x92\xE8\x89\xB2.dat", true, 0},
        {"Bin/Win32/ReleaseStatic/Tolvar.exe", true, 1},
    };
    // Each case is found by its UTF-8 name among the manifest entries. The inner loop does not
    // stop, so a later match would win.
    for (const Case& c : cases) {
        const PackageEntry* entry = nullptr;
        for (const PackageEntry& candidate : built.Manifest.Entries)
            if (Utf16ToUtf8(candidate.Name) == xNarrowString(c.Name))
                entry = &candidate;
        ASSERT_NE(entry, nullptr) << c.Name;
        EXPECT_EQ(entry->Compressed != 0, c.Compressed) << c.Name;
        // A stored entry's package bytes are the file itself, so its data size equals its file
        // size.
        if (!c.Compressed) {
            EXPECT_EQ(entry->DataSize, entry->FileSize) << c.Name;
        } else {
            // For a compressed entry, the first byte of its data in the package is compared with
            // the case's filter value: 1 for the executable and 0 for the data file.
            EXPECT_EQ(built.Package[entry->Start], c.Filter) << c.Name;
        }
    }
}

TEST(PublishPackage, StoreOnlyAndFastLevelsUnpackToTheSameFiles)
{
    AlignedVector<MemoryFile> files = SampleClientFiles();
    // This build is the reference: its entries supply the expected CRCs and which files compress.
    PublishedBuild best = BuildPublished(files, false, 2);
    struct Case
    {
        bool StoreOnly;
        int Level;
    } const cases[] = {{true, 9}, {false, 0}, {false, 1}};
    // The options are store-only (with level 9 set, which must not matter), level 0 and level 1.
    // Each is built in memory and every entry is unpacked again.
    for (const Case& c : cases) {
        PackageOptions options;
        options.Jobs = 2;
        options.Encoding.StoreOnly = c.StoreOnly;
        options.Encoding.Level = c.Level;
        ByteVector package;
        PackageManifest summary;
        xNarrowString error;
        ASSERT_TRUE(BuildPackageInMemory(files, options, package, summary, error)) << error.CStr();
        // Entries are compared by index, so every encoding must list the files in the same order
        // as the reference.
        ASSERT_EQ(summary.Entries.Size(), best.Manifest.Entries.Size());
        for (size_t i = 0; i < summary.Entries.Size(); ++i) {
            const PackageEntry& entry = summary.Entries[i];
            const xNarrowString name = Utf16ToUtf8(entry.Name);
            const MemoryFile* file = FindFile(files, name.CStr());
            ASSERT_NE(file, nullptr);
            // The file CRC describes the original bytes, so it is the same whatever the encoding.
            EXPECT_EQ(entry.FileCrc, best.Manifest.Entries[i].FileCrc) << name.CStr();
            // Stored-only packages compress nothing; at any level what shrank under level 9 still shrinks.
            EXPECT_EQ(entry.Compressed != 0, !c.StoreOnly && best.Manifest.Entries[i].Compressed != 0) << name.CStr();
            if (entry.Compressed) {
                ByteVector unpacked;
                // Compressed data is unpacked from its Start and DataSize and compared with the
                // source file byte for byte.
                ASSERT_TRUE(Lzma86Unpack(package.Data() + entry.Start, entry.DataSize, unpacked));
                EXPECT_TRUE(SameBytes(unpacked, file->Bytes.Data(), file->Bytes.Size())) << name.CStr();
            } else {
                ASSERT_EQ(entry.DataSize, file->Bytes.Size()) << name.CStr();
                // An empty stored entry has no bytes to compare.
                if (entry.DataSize != 0) {
                    EXPECT_EQ(std::memcmp(package.Data() + entry.Start, file->Bytes.Data(), entry.DataSize), 0)
                        << name.CStr();
                }
            }
        }
    }
}

TEST(PublishPackage, RecognisesExecutablesByNameOrHeader)
{
    ByteVector pe = Bytes(PortableExecutable(512, 7));
    ByteVector text = Bytes(RepetitiveText(512));
    ByteVector badOffset = Bytes(PortableExecutable(512, 7));
    // e_lfanew sits at offset 0x3C in the DOS header. Setting its two low bytes to 0xFF points it
    // far past the end of a 512-byte file.
    badOffset[0x3C] = 0xFF;
    badOffset[0x3D] = 0xFF;  // e_lfanew far outside the file
    struct Case
    {
        const char* Name;
        const ByteVector* Data;
        bool Expected;
    } const cases[] = {
        {"game.EXE", &text, true}, {"lib/engine.dll", &text, true}, {"plugin.bin", &pe, true},
        {"notes.txt", &text, false}, {"broken.bin", &badOffset, false}, {"exe", &text, false},
    };
    // The cases show the two ways an executable is recognised. A .exe or .dll name is enough even
    // for plain text, and the name's case does not matter. A .bin counts only with a valid header.
    // A name that is only "exe" has no extension and does not count.
    for (const Case& c : cases)
        EXPECT_EQ(IsPortableExecutable(c.Name, c.Data->Data(), c.Data->Size()), c.Expected) << c.Name;
}

TEST(PublishPackage, X86FilteredEntryUnpacksToTheExecutable)
{
    ByteVector exe = Bytes(PortableExecutable(100000, 7));
    ByteVector data;
    bool compressed = false;
    xNarrowString error;
    // An executable name leads to the x86 filter, which shows up as a first byte of 1 in the
    // encoded stream.
    ASSERT_TRUE(EncodePackageEntry("game.exe", exe, data, compressed, error)) << error.CStr();
    ASSERT_TRUE(compressed);
    EXPECT_EQ(data[0], 1);
    ByteVector unpacked;
    ASSERT_TRUE(Lzma86Unpack(data.Data(), data.Size(), unpacked));
    EXPECT_TRUE(SameBytes(unpacked, exe.Data(), exe.Size()));
}

TEST(PublishPackage, RefusesBadInputWithAMessage)
{
    struct Case
    {
        const char* Why;
        AlignedVector<MemoryFile> Files;
    };
    // Every case must fail with a non-empty message. The names cover a duplicate, names that
    // differ only in case, parent steps at the start and inside, an absolute path, an empty
    // component, a backslash, a drive prefix, an empty name, invalid UTF-8 and a control
    // character.
    Case cases[] = {
        {"duplicate", {MemoryFile{"a.txt", Bytes("1")}, MemoryFile{"a.txt", Bytes("2")}}},
        {"same file on Windows", {MemoryFile{"Data/A.txt", Bytes("1")}, MemoryFile{"data/a.txt", Bytes("2")}}},
        {"parent", {MemoryFile{"../evil.dll", Bytes("1")}}},
        {"inner parent", {MemoryFile{"Data/../../evil.dll", Bytes("1")}}},
        {"absolute", {MemoryFile{"/etc/passwd", Bytes("1")}}},
        {"empty component", {MemoryFile{"Data//a.txt", Bytes("1")}}},
        {"backslash", {MemoryFile{"Data\\a.txt", Bytes("1")}}},
        {"drive", {MemoryFile{"C:evil.dll", Bytes("1")}}},
        {"empty name", {MemoryFile{"", Bytes("1")}}},
        {"bad UTF-8", {MemoryFile{"caf\xE9.txt", Bytes("1")}}},
        {"control character", {MemoryFile{"a\nb.txt", Bytes("1")}}},
    };
    for (Case& c : cases) {
        ByteVector package;
        PackageManifest summary;
        xNarrowString error;
        EXPECT_FALSE(BuildPackageInMemory(c.Files, PackageOptions(), package, summary, error)) << c.Why;
        EXPECT_FALSE(error.IsEmpty()) << c.Why;
    }
}

TEST(PublishPackage, RefusesOversizedFilesAndPackagesAndFailedReads)
{
    xNarrowString error;
    PackageManifest summary;
    ByteVector package;
    MemoryPackageSink sink(package);

    AlignedVector<PackageSource> huge;
    // A PackageSource gives a name, a declared size and a reader. This reader fails the test if it
    // is ever called, so the size limit must be applied from the declared size alone.
    huge.PushBack(PackageSource{"huge.bin", kMaxPackageFileSize + 1, [](ByteVector&, xNarrowString&) {
                                    ADD_FAILURE() << "an oversized file must be refused before it is read";
                                    return false;
                                }});
    EXPECT_FALSE(BuildPackage(huge, PackageOptions(), sink, summary, error));
    EXPECT_NE(error.Find("1 GiB"), xNarrowString::NotFound) << error.CStr();

    AlignedVector<MemoryFile> files;
    files.PushBack(MemoryFile{"a.bin", Bytes(RandomBytes(600, 2))});
    files.PushBack(MemoryFile{"b.bin", Bytes(RandomBytes(600, 3))});
    PackageOptions small;
    // Two 600-byte random files cannot both fit in 1000 bytes, and the error must name b.bin, the
    // one that overflows.
    small.MaxPackageSize = 1000;
    EXPECT_FALSE(BuildPackageInMemory(files, small, package, summary, error));
    EXPECT_NE(error.Find("b.bin"), xNarrowString::NotFound) << error.CStr();

    AlignedVector<PackageSource> failing;
    // Two readers: one fails with a reason, and one returns four bytes after declaring three.
    failing.PushBack(PackageSource{"gone.txt", 3, [](ByteVector&, xNarrowString& why) {
                                       why = "no such file";
                                       return false;
                                   }});
    failing.PushBack(PackageSource{"grown.txt", 3, [](ByteVector& out, xNarrowString&) {
                                       out = Bytes("four");
                                       return true;
                                   }});
    // Each failing source is built alone, so each error message can be checked for its own file
    // name.
    for (size_t i = 0; i < failing.Size(); ++i) {
        AlignedVector<PackageSource> one;
        one.PushBack(failing[i]);
        xNarrowString name = failing[i].Name;
        EXPECT_FALSE(BuildPackage(one, PackageOptions(), sink, summary, error));
        EXPECT_NE(error.Find(name), xNarrowString::NotFound) << error.CStr();
    }
}

}  // namespace
