// The publisher's writers (package, manifest, resource pack, version texts), its verifier, and
// a few runs of the korvane-publish program itself.
#include "Launcher/LauncherShared/Module/Package/Checksum.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86.h"
#include "Launcher/LauncherShared/Module/Package/ManifestReader.h"
#include "Tools/Publishing/ManifestWriter.h"
#include "Tools/Publishing/PackageBuilder.h"
#include "Tools/Publishing/PackageVerifier.h"
#include "Tools/Common/ProgressText.h"
#include "Tools/Publishing/PublishedVersionWriter.h"
#include "Tools/Publishing/ResourcePackWriter.h"
#include "Tools/Publishing/VersionFiles.h"

#include <gtest/gtest.h>
#include <rapidxml/rapidxml.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace {

// The copy is skipped for an empty text, so memcpy is never handed the data pointer of an empty
// vector.
ByteVector Bytes(const std::string& text)
{
    ByteVector out;
    out.Resize(text.size());
    if (!text.empty())
        std::memcpy(out.Data(), text.data(), text.size());
    return out;
}

ByteVector RandomBytes(size_t size, uint32_t seed)
{
    // A fixed seed gives the same bytes on every run. Only the low 8 bits of each draw are kept,
    // and such data hardly compresses.
    std::mt19937 random(seed);
    ByteVector out;
    out.Resize(size);
    for (size_t i = 0; i < size; ++i)
        out[i] = uint8_t(random());
    return out;
}

ByteVector RepetitiveText(size_t size)
{
    std::string text;
    // The 45-character sentence is repeated and then cut to the exact size, giving text that
    // compresses very well.
    while (text.size() < size)
        text += "the quick brown fox jumps over the lazy dog; ";
    text.resize(size);
    return Bytes(text);
}

// A small PE image: MZ header pointing at "PE\0\0", then code full of relative calls (E8).
ByteVector FakeExecutable(size_t size)
{
    ByteVector out;
    out.Resize(size);
    out[0] = 'M';
    out[1] = 'Z';
    // Byte 0x3C starts the field holding the PE header's offset, pointed at 0x80 where the
    // signature goes. The size must therefore be at least 0x84.
    out[0x3C] = 0x80;
    std::memcpy(out.Data() + 0x80, "PE\0\0", 4);
    std::mt19937 random(7);
    // From 0x100, every 5 bytes hold an E8 call whose operand is the target minus the address
    // after the instruction. For example, i = 0x100 with target 0x200 stores 0x200 - 0x105 = 0xFB.
    // Targets are multiples of 16 below 65536, so the same targets recur under different relative
    // values. The loop stops when fewer than 5 bytes remain.
    for (size_t i = 0x100; i + 5 <= size; i += 5) {
        uint32_t target = uint32_t(random() % 4096) * 16;
        uint32_t relative = target - uint32_t(i + 5);
        out[i] = 0xE8;
        std::memcpy(out.Data() + i + 1, &relative, 4);
    }
    return out;
}

bool Equal(const ByteVector& a, const uint8_t* b, size_t length)
{
    // A zero length matches an empty vector without calling memcmp.
    return a.Size() == length && (length == 0 || std::memcmp(a.Data(), b, length) == 0);
}

AlignedVector<MemoryFile> SampleClient()
{
    // There is one file per behaviour: compressible text under a non-ASCII name, an executable on
    // a nested path, incompressible random bytes, an empty file, a name needing XML escapes and a
    // one-byte file.
    AlignedVector<MemoryFile> files;
    files.PushBack(MemoryFile{"Data/\xE8\xA7\x92\xE8\x89\xB2.dat", RepetitiveText(20000)});  // Data/角色.dat
    files.PushBack(MemoryFile{"Bin/Win32/ReleaseStatic/Tolvar.exe", FakeExecutable(30000)});
    files.PushBack(MemoryFile{"random.bin", RandomBytes(5000, 1)});
    files.PushBack(MemoryFile{"empty.txt", ByteVector()});
    // "&" and "'" need escaping in the manifest; Windows names hold no '"', '<' or '>'.
    files.PushBack(MemoryFile{"Readme & 'notes' (1).txt", RepetitiveText(300)});
    files.PushBack(MemoryFile{"a.txt", Bytes("x")});
    return files;
}

struct BuiltPackage
{
    // Package holds the package bytes, Summary the manifest as built, and Manifest that manifest
    // as PackManifest packed it.
    ByteVector Package;
    PackageManifest Summary;
    ByteVector Manifest;
};

BuiltPackage Build(const AlignedVector<MemoryFile>& files, bool withXx, uint32_t jobs)
{
    BuiltPackage built;
    PackageOptions options;
    options.WithXxHash = withXx;
    options.Jobs = jobs;
    xNarrowString error;
    // Failures are EXPECTs, so they are reported, but the caller still receives whatever was
    // produced.
    EXPECT_TRUE(BuildPackageInMemory(files, options, built.Package, built.Summary, error)) << error.CStr();
    EXPECT_TRUE(PackManifest(built.Summary, built.Manifest, error)) << error.CStr();
    return built;
}

const MemoryFile* FindFile(const AlignedVector<MemoryFile>& files, const char* name)
{
    // Names are compared whole and exactly; nullptr means no file has that name.
    for (const MemoryFile& file : files)
        if (file.Name == xNarrowString(name))
            return &file;
    return nullptr;
}

uint32_t NumberAttribute(rapidxml::xml_node<>* node, const char* name)
{
    rapidxml::xml_attribute<>* attribute = node->first_attribute(name);
    EXPECT_NE(attribute, nullptr) << name;
    // A missing attribute records a failure and yields 0, so later comparisons still run. The
    // value is parsed in base 10.
    return attribute ? uint32_t(std::strtoul(attribute->value(), nullptr, 10)) : 0;
}

}  // namespace

TEST(PublishPackage, SameInputGivesIdenticalBytesWhateverTheThreadCount)
{
    BuiltPackage one = Build(SampleClient(), true, 1);
    BuiltPackage many = Build(SampleClient(), true, 4);
    // One thread and four threads must give the same package and manifest, byte for byte.
    EXPECT_TRUE(Equal(one.Package, many.Package.Data(), many.Package.Size()));
    EXPECT_TRUE(Equal(one.Manifest, many.Manifest.Data(), many.Manifest.Size()));
}

// The manifest, unpacked and read with rapidxml as the launcher reads it, describes the package.
class PublishManifest : public ::testing::TestWithParam<bool>
{
};

TEST_P(PublishManifest, ParsesAndMatchesEveryFile)
{
    const bool withXx = GetParam();
    AlignedVector<MemoryFile> files = SampleClient();
    // Three jobs with six files means workers share the entries unevenly.
    BuiltPackage built = Build(files, withXx, 3);

    ByteVector xml;
    ASSERT_TRUE(Lzma86Unpack(built.Manifest.Data(), built.Manifest.Size(), xml));
    ASSERT_EQ(built.Manifest[0], 0) << "the manifest uses no filter";
    // rapidxml parses in place and needs a zero-terminated buffer. The parsed names point into
    // xml, so xml must outlive the document.
    xml.PushBack(0);
    rapidxml::xml_document<> document;
    document.parse<0>(reinterpret_cast<char*>(xml.Data()));
    rapidxml::xml_node<>* root = document.first_node();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(NumberAttribute(root, "totalSize"), built.Package.Size());
    EXPECT_EQ(NumberAttribute(root, "crc32c"), Crc32c(built.Package.Data(), built.Package.Size(), 0));
    EXPECT_EQ(root->first_attribute("xx") != nullptr, withXx);
    if (withXx) {
        EXPECT_EQ(NumberAttribute(root, "xx"), XxHash32(built.Package.Data(), built.Package.Size()));
    }

    // previous starts empty, so it sorts before the first name. Requiring Compare to be below zero
    // then demands strictly rising names, which also rules out duplicates.
    xNarrowString previous;
    uint32_t expectedStart = 0;
    size_t count = 0;
    for (rapidxml::xml_node<>* node = root->first_node("file"); node; node = node->next_sibling("file"), ++count) {
        xNarrowString name(node->first_attribute("name")->value());
        const MemoryFile* file = FindFile(files, name.CStr());
        ASSERT_NE(file, nullptr) << "unknown name " << name.CStr();
        EXPECT_LT(previous.Compare(name), 0) << "names are sorted by bytes";
        previous = name;
        uint32_t start = NumberAttribute(node, "startPos");
        uint32_t dataSize = NumberAttribute(node, "dataSize");
        EXPECT_EQ(start, expectedStart) << "entries lie end to end";
        // If an entry starts at 0 with dataSize 120, the next must start at 120. After the last
        // entry, expectedStart must equal the package size, so the data has no gaps and no
        // trailing bytes.
        expectedStart = start + dataSize;
        EXPECT_EQ(NumberAttribute(node, "origSize"), file->Bytes.Size());
        EXPECT_EQ(NumberAttribute(node, "origCRC32C"), Crc32c(file->Bytes.Data(), file->Bytes.Size(), 0));
        EXPECT_EQ(node->first_attribute("xx") != nullptr, withXx);
        if (withXx) {
            EXPECT_EQ(NumberAttribute(node, "xx"), XxHash32(file->Bytes.Data(), file->Bytes.Size()));
        }
        // The sum is taken in 64 bits, so a large start cannot wrap around and pass the bounds
        // check.
        ASSERT_LE(uint64_t(start) + dataSize, built.Package.Size());
        const uint8_t* data = built.Package.Data() + start;
        // A non-zero bCompressed marks an Lzma86 stream. Otherwise the range holds the file's
        // bytes as they are.
        if (NumberAttribute(node, "bCompressed")) {
            ByteVector unpacked;
            ASSERT_TRUE(Lzma86Unpack(data, dataSize, unpacked)) << name.CStr();
            EXPECT_TRUE(Equal(unpacked, file->Bytes.Data(), file->Bytes.Size())) << name.CStr();
        } else {
            EXPECT_TRUE(Equal(file->Bytes, data, dataSize)) << name.CStr();
        }
    }
    EXPECT_EQ(count, files.Size());
    EXPECT_EQ(expectedStart, built.Package.Size());
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutXx, PublishManifest, ::testing::Bool());

TEST(PublishPackage, StoresWhatDoesNotShrinkAndFiltersExecutables)
{
    AlignedVector<MemoryFile> files = SampleClient();
    // Large enough that the LZMA stream outgrows the room the encoder reserves.
    files.PushBack(MemoryFile{"noise.bin", RandomBytes(300000, 9)});
    // The expected results: the 5000 and 300000 random files are stored, and so are the empty file
    // and the one-byte file. The text is compressed without a filter, and the executable is
    // compressed with filter 1.
    BuiltPackage built = Build(files, false, 2);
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
    for (const Case& c : cases) {
        const PackageEntry* entry = nullptr;
        for (const PackageEntry& candidate : built.Summary.Entries)
            if (Utf16ToUtf8(candidate.Name) == xNarrowString(c.Name))
                entry = &candidate;
        ASSERT_NE(entry, nullptr) << c.Name;
        EXPECT_EQ(entry->Compressed != 0, c.Compressed) << c.Name;
        if (!c.Compressed) {
            // A stored entry's data size must equal its file size.
            EXPECT_EQ(entry->DataSize, entry->FileSize) << c.Name;
        } else {
            // A compressed entry's first byte at Start is the Lzma86 filter byte.
            EXPECT_EQ(built.Package[entry->Start], c.Filter) << c.Name;
        }
    }
}

TEST(PublishPackage, StoreOnlyAndFastLevelsUnpackToTheSameFiles)
{
    AlignedVector<MemoryFile> files = SampleClient();
    BuiltPackage best = Build(files, false, 2);
    struct Case
    {
        bool StoreOnly;
        int Level;
    } const cases[] = {{true, 9}, {false, 0}, {false, 1}};
    for (const Case& c : cases) {
        PackageOptions options;
        options.Jobs = 2;
        options.Encoding.StoreOnly = c.StoreOnly;
        options.Encoding.Level = c.Level;
        ByteVector package;
        PackageManifest summary;
        xNarrowString error;
        ASSERT_TRUE(BuildPackageInMemory(files, options, package, summary, error)) << error.CStr();
        ASSERT_EQ(summary.Entries.Size(), best.Summary.Entries.Size());
        for (size_t i = 0; i < summary.Entries.Size(); ++i) {
            const PackageEntry& entry = summary.Entries[i];
            const xNarrowString name = Utf16ToUtf8(entry.Name);
            const MemoryFile* file = FindFile(files, name.CStr());
            ASSERT_NE(file, nullptr);
            // FileCrc covers the original bytes, so it must not depend on the encoding options.
            EXPECT_EQ(entry.FileCrc, best.Summary.Entries[i].FileCrc) << name.CStr();
            // Stored-only packages compress nothing; at any level what shrank under level 9 still shrinks.
            EXPECT_EQ(entry.Compressed != 0, !c.StoreOnly && best.Summary.Entries[i].Compressed != 0) << name.CStr();
            if (entry.Compressed) {
                ByteVector unpacked;
                ASSERT_TRUE(Lzma86Unpack(package.Data() + entry.Start, entry.DataSize, unpacked));
                EXPECT_TRUE(Equal(unpacked, file->Bytes.Data(), file->Bytes.Size())) << name.CStr();
            } else {
                ASSERT_EQ(entry.DataSize, file->Bytes.Size()) << name.CStr();
                // memcmp runs only for non-empty data.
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
    ByteVector pe = FakeExecutable(512);
    ByteVector text = RepetitiveText(512);
    ByteVector badOffset = FakeExecutable(512);
    // With both low bytes of the offset field at 0xFF, the offset is at least 0xFFFF, far past the
    // 512-byte file.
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
    for (const Case& c : cases)
        EXPECT_EQ(IsPortableExecutable(c.Name, c.Data->Data(), c.Data->Size()), c.Expected) << c.Name;
}

TEST(PublishPackage, X86FilteredEntryUnpacksToTheExecutable)
{
    ByteVector exe = FakeExecutable(100000);
    ByteVector data;
    bool compressed = false;
    xNarrowString error;
    // EncodePackageEntry chooses compression itself. On a 100000-byte executable it must compress,
    // start with filter byte 1 and still unpack to the exact input.
    ASSERT_TRUE(EncodePackageEntry("game.exe", exe, data, compressed, error)) << error.CStr();
    ASSERT_TRUE(compressed);
    EXPECT_EQ(data[0], 1);
    ByteVector unpacked;
    ASSERT_TRUE(Lzma86Unpack(data.Data(), data.Size(), unpacked));
    EXPECT_TRUE(Equal(unpacked, exe.Data(), exe.Size()));
}

TEST(PublishPackage, RefusesBadInputWithAMessage)
{
    struct Case
    {
        const char* Why;
        AlignedVector<MemoryFile> Files;
    };
    // The "same file on Windows" case differs only in letter case, and "drive" has a colon after a
    // letter.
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
        // Every refusal must come with a message, not just a false result.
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
    // The declared size is one byte over the limit, and the reader fails the test if it is called.
    // The refusal must therefore come from the declared size alone, and its message must mention 1
    // GiB.
    huge.PushBack(PackageSource{"huge.bin", kMaxPackageFileSize + 1, [](ByteVector&, xNarrowString&) {
                                    ADD_FAILURE() << "an oversized file must be refused before it is read";
                                    return false;
                                }});
    EXPECT_FALSE(BuildPackage(huge, PackageOptions(), sink, summary, error));
    EXPECT_NE(error.Find("1 GiB"), xNarrowString::NotFound) << error.CStr();

    AlignedVector<MemoryFile> files;
    files.PushBack(MemoryFile{"a.bin", RandomBytes(600, 2)});
    files.PushBack(MemoryFile{"b.bin", RandomBytes(600, 3)});
    PackageOptions small;
    // Both random files are stored at 600 bytes. a.bin fits in 1000, but b.bin would bring the
    // total to 1200, so the error must name b.bin.
    small.MaxPackageSize = 1000;
    EXPECT_FALSE(BuildPackageInMemory(files, small, package, summary, error));
    EXPECT_NE(error.Find("b.bin"), xNarrowString::NotFound) << error.CStr();

    AlignedVector<PackageSource> failing;
    // gone.txt fails to read and gives a reason. grown.txt declares 3 bytes but delivers the 4
    // bytes of "four". Both must be refused.
    failing.PushBack(PackageSource{"gone.txt", 3, [](ByteVector&, xNarrowString& why) {
                                       why = "no such file";
                                       return false;
                                   }});
    failing.PushBack(PackageSource{"grown.txt", 3, [](ByteVector& out, xNarrowString&) {
                                       out = Bytes("four");
                                       return true;
                                   }});
    // Each source is built alone, so any error can only come from that source, and it must name
    // it.
    for (size_t i = 0; i < failing.Size(); ++i) {
        AlignedVector<PackageSource> one;
        one.PushBack(failing[i]);
        xNarrowString name = failing[i].Name;
        EXPECT_FALSE(BuildPackage(one, PackageOptions(), sink, summary, error));
        EXPECT_NE(error.Find(name), xNarrowString::NotFound) << error.CStr();
    }
}

TEST(PublishResourcePack, LayoutReadsBackSortedWithoutRegardToCase)
{
    AlignedVector<ResourcePackFile> files;
    const char16_t chinese[] = {u'\u76AE', u'\u819A', u'.', u'p', u'n', u'g', 0};  // 皮膚.png
    files.PushBack(ResourcePackFile{u"top.png", RepetitiveText(100)});
    files.PushBack(ResourcePackFile{u"MainFrame.xml", Bytes("<Window/>")});
    files.PushBack(ResourcePackFile{u"bg.png", RandomBytes(64, 4)});
    files.PushBack(ResourcePackFile{chinese, Bytes("img")});
    files.PushBack(ResourcePackFile{u"Close.png", ByteVector()});
    // A copy is kept for looking up each file by name after the build.
    AlignedVector<ResourcePackFile> original = files;

    ByteVector pack;
    xNarrowString error;
    ASSERT_TRUE(BuildResourcePack(files, pack, error)) << error.CStr();
    ASSERT_GE(pack.Size(), kLzma86HeaderSize);
    EXPECT_EQ(pack[0], 0);
    // Byte 0 is the filter byte, 0 here. Bytes 2 to 5 hold the dictionary size, which must be 4
    // MiB.
    EXPECT_EQ(pack[1], 0x5D);
    uint32_t dictionary;
    std::memcpy(&dictionary, pack.Data() + 2, 4);
    EXPECT_EQ(dictionary, 4u << 20);

    ByteVector image;
    ASSERT_TRUE(Lzma86Unpack(pack.Data(), pack.Size(), image));
    auto word = [&](size_t at) {
        uint32_t value;
        std::memcpy(&value, image.Data() + at, 4);
        return value;
    };
    // The header is eight 4-byte words. Word 8 holds the count (5), and word 12 the offset of the
    // names (32, just past the header). Words 16, 20 and 24 hold the offsets of the offset table
    // and the two size tables, and word 28 holds the offset of the data.
    EXPECT_EQ(word(0), 0x00010345u);
    EXPECT_EQ(word(4), 0u);
    ASSERT_EQ(word(8), 5u);
    EXPECT_EQ(word(12), 32u);
    // Order ignores case, so Close falls between bg and MainFrame. The non-ASCII name sorts after
    // every ASCII one.
    const xString expectedOrder[] = {u"bg.png", u"Close.png", u"MainFrame.xml", u"top.png", chinese};
    size_t at = word(12);
    for (uint32_t i = 0; i < 5; ++i) {
        // Each name is a 4-byte length in bytes followed by UTF-16LE code units, with no
        // terminator. For example, bg.png has length 12, so the next name starts 16 bytes later.
        uint32_t length = word(at);
        xString name;
        for (uint32_t k = 0; k < length; k += 2)
            name.Append(char16_t(image[at + 4 + k] | image[at + 5 + k] << 8));
        at += 4 + length;
        EXPECT_TRUE(name == expectedOrder[i]) << i;
        const ResourcePackFile* source = nullptr;
        for (const ResourcePackFile& file : original)
            if (file.Name == name)
                source = &file;
        ASSERT_NE(source, nullptr);
        // The i-th offset and size are read from the tables at word 16 and word 20, 4 bytes per
        // file.
        uint32_t offset = word(word(16) + 4 * i), size = word(word(20) + 4 * i);
        EXPECT_EQ(word(word(24) + 4 * i), size) << "second size table";
        ASSERT_LE(uint64_t(offset) + size, image.Size());
        EXPECT_TRUE(Equal(source->Bytes, image.Data() + offset, size));
    }
    EXPECT_EQ(word(16), at) << "the offset table follows the names";
    // The second size table holds 5 × 4 = 20 bytes, so data must begin right after it.
    EXPECT_EQ(word(28), word(24) + 20) << "data follows the tables";
    EXPECT_EQ(word(word(16)), word(28)) << "the first file starts the data";

    AlignedVector<ResourcePackEntryView> entries;
    // The pack's own reader must accept the same image and find all five entries.
    ASSERT_TRUE(ReadResourcePackImage(image, entries, error)) << error.CStr();
    EXPECT_EQ(entries.Size(), 5u);
}

TEST(PublishResourcePack, RefusesNamesEqualWithoutRegardToCase)
{
    AlignedVector<ResourcePackFile> files;
    files.PushBack(ResourcePackFile{u"bg.png", Bytes("1")});
    // These two names collide once case is ignored, so building must fail.
    files.PushBack(ResourcePackFile{u"BG.PNG", Bytes("2")});
    ByteVector pack;
    xNarrowString error;
    EXPECT_FALSE(BuildResourcePack(files, pack, error));
    EXPECT_FALSE(error.IsEmpty());
}

TEST(PublishVersions, ClientVersionLine)
{
    struct Case
    {
        const char* Default;
        AlignedVector<ServerVersion> Servers;
        const char* Expected;  // null: refused
    };
    // 2100 digits is beyond what an id may hold, so that case must be refused.
    const xNarrowString longId(std::string(2100, '7').c_str());
    // A server id accepted as non-ASCII text shows ids are not limited to digits. Refused cases
    // include empty or malformed defaults, separators or spaces inside an id, the reserved id
    // "default", a repeated id, an empty version and the over-long id.
    Case cases[] = {
        {"1.2.0", {}, "default=1.2.0\n"},
        {"1.2.0", {{"501", "1.1.9"}, {"502", "1.2.1"}}, "default=1.2.0,501=1.1.9,502=1.2.1\n"},
        {"1.2.0-beta_2", {{"\xE5\x8F\xB0\xE5\x8C\x97", "1.0"}}, "default=1.2.0-beta_2,\xE5\x8F\xB0\xE5\x8C\x97=1.0\n"},
        {"", {}, nullptr},
        {"1/2", {}, nullptr},
        {"1..2", {}, nullptr},
        {"1.2,501=9", {}, nullptr},
        {"1.0", {{"5=01", "1.1"}}, nullptr},
        {"1.0", {{"501,", "1.1"}}, nullptr},
        {"1.0", {{" 501", "1.1"}}, nullptr},
        {"1.0", {{"default", "1.1"}}, nullptr},
        {"1.0", {{"501", "1.1"}, {"501", "1.2"}}, nullptr},
        {"1.0", {{"501", ""}}, nullptr},
        {"1.0", {{longId, "1.1"}}, nullptr},
    };
    for (const Case& c : cases) {
        xNarrowString text, error;
        bool ok = BuildClientVersionFile(c.Default, c.Servers, text, error);
        if (c.Expected) {
            EXPECT_TRUE(ok) << c.Default << ": " << error.CStr();
            EXPECT_STREQ(text.CStr(), c.Expected);
        } else {
            EXPECT_FALSE(ok) << c.Default;
            EXPECT_FALSE(error.IsEmpty());
        }
    }
}

TEST(PublishVersions, LauncherVersionNumber)
{
    struct Case
    {
        const char* Text;
        uint32_t Expected;  // 0: refused
    } const cases[] = {
        {"1000002", 1000002}, {"1.0.0.2", 1000002}, {"12.34.56.78", 12345678}, {"2147483647", 2147483647u},
        {"0", 0}, {"-1", 0}, {"2147483648", 0}, {"1.2.3", 0}, {"1.100.0.0", 0}, {"abc", 0}, {"", 0}, {"1.0.0.", 0},
    };
    for (const Case& c : cases) {
        uint32_t number = 0;
        xNarrowString error;
        bool ok = ParseLauncherVersion(c.Text, number, error);
        // Expected 0 stands for a refusal, which also makes 0 itself an invalid version.
        EXPECT_EQ(ok, c.Expected != 0) << c.Text;
        if (ok) {
            EXPECT_EQ(number, c.Expected) << c.Text;
        }
    }
    EXPECT_STREQ(BuildLauncherVersionFile(1000002).CStr(), "1000002\n");
}

namespace {

PackageRangeFetcher FetchFrom(const ByteVector& package)
{
    // The package is captured by reference and must outlive the fetcher. A range running past the
    // end returns false, which is how a shortened package shows up as a failed fetch.
    return [&package](uint64_t start, uint64_t length, ByteVector& out) {
        if (start + length > package.Size())
            return false;
        out.Resize(size_t(length));
        if (length)
            std::memcpy(out.Data(), package.Data() + start, size_t(length));
        return true;
    };
}

bool ReadStrict(const ByteVector& file, PackageManifest& manifest, xNarrowString& error)
{
    // Only a full Read result counts as success in strict mode.
    return ReadManifestFile(file.Data(), file.Size(), ManifestReading::Strict, manifest, error) == ManifestFileRead::Read;
}

bool Mentions(const xNarrowStringList& problems, const char* text)
{
    // A problem matches when its text contains the fragment anywhere.
    for (const xNarrowString& problem : problems)
        if (problem.Find(text) != xNarrowString::NotFound)
            return true;
    return false;
}

}  // namespace

TEST(PublishVerify, AcceptsWhatWasBuiltAndReportsDamage)
{
    BuiltPackage built = Build(SampleClient(), true, 2);
    PackageManifest manifest;
    xNarrowString error;
    ASSERT_TRUE(ReadStrict(built.Manifest, manifest, error)) << error.CStr();
    ASSERT_EQ(manifest.Entries.Size(), built.Summary.Entries.Size());
    for (size_t i = 0; i < manifest.Entries.Size(); ++i)
        EXPECT_TRUE(manifest.Entries[i].Name == built.Summary.Entries[i].Name);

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
    // One bit is flipped 10 bytes into the stored file, and another in the middle of the
    // compressed executable. The stored file must show a CRC-32C mismatch, the executable must be
    // named, and the whole-package CRC must fail too.
    damaged[stored->Start + 10] ^= 0x40;
    damaged[packed->Start + packed->DataSize / 2] ^= 0x01;
    problems.Clear();
    EXPECT_FALSE(VerifyPublishedPackage(manifest, int64_t(damaged.Size()), FetchFrom(damaged), problems));
    EXPECT_TRUE(Mentions(problems, "random.bin: CRC-32C"));
    EXPECT_TRUE(Mentions(problems, "Tolvar.exe"));
    EXPECT_TRUE(Mentions(problems, "package's CRC-32C"));

    ByteVector shorter = built.Package;
    // One byte short, the package no longer matches the manifest's size, and the last entry's
    // range can no longer be fetched.
    shorter.PopBack();
    problems.Clear();
    EXPECT_FALSE(VerifyPublishedPackage(manifest, int64_t(shorter.Size()), FetchFrom(shorter), problems));
    EXPECT_TRUE(Mentions(problems, "the manifest says"));
    EXPECT_TRUE(Mentions(problems, "could not be fetched"));
}

TEST(PublishVerify, PublishedVersionFolderVerifies)
{
    namespace fs = std::filesystem;
    fs::path folder = fs::temp_directory_path() / fs::u8path("korvane-publish-\xE7\x89\x88\xE6\x9C\xAC");  // 版本
    // The folder is cleared before and after the run, so leftovers cannot satisfy the checks.
    fs::remove_all(folder);
    // The folder is passed with forward slashes and a trailing slash.
    xString wideFolder = Utf8ToUtf16(xNarrowString(folder.generic_u8string().c_str())) + u"/";
    PackageManifest summary;
    xNarrowString error;
    ASSERT_TRUE(WritePublishedVersion(wideFolder, "1.0.3", SampleClient(), PackageOptions(), summary, error))
        << error.CStr();

    auto read = [](const fs::path& path) {
        std::ifstream stream(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        return Bytes(text);
    };
    // Output files are named Startup, then the version, then .pkg for the package and .crc for the
    // packed manifest.
    ByteVector package = read(folder / "Startup1.0.3.pkg");
    PackageManifest manifest;
    ASSERT_TRUE(ReadStrict(read(folder / "Startup1.0.3.crc"), manifest, error)) << error.CStr();
    EXPECT_EQ(manifest.Entries.Size(), summary.Entries.Size());
    xNarrowStringList problems;
    EXPECT_TRUE(VerifyPublishedPackage(manifest, int64_t(package.Size()), FetchFrom(package), problems));
    fs::remove_all(folder);
}

TEST(PublishProgress, BarShowsAmountsSpeedAndTimeLeft)
{
    EXPECT_STREQ(FormatByteSize(512).CStr(), "512 B");
    EXPECT_STREQ(FormatByteSize(3u << 20).CStr(), "3.00 MiB");
    EXPECT_STREQ(FormatDuration(3725).CStr(), "1:02:05");
    xNarrowString half = FormatProgressBar(5u << 20, 10u << 20, 2.0, 10);
    EXPECT_EQ(half.Find("[#####.....]  50%"), 0u) << half.CStr();
    EXPECT_NE(half.Find("2.50 MiB/s  ETA 0:02"), xNarrowString::NotFound) << half.CStr();
    EXPECT_EQ(FormatProgressBar(0, 10, 0.0, 4).Find("ETA"), xNarrowString::NotFound);
}

// --- the program itself ---------------------------------------------------------------------

#ifdef KORVANE_PUBLISH_TOOL
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary root named after the test, with a non-ASCII suffix, so
// non-ASCII paths pass through the command line.
class PublishTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Root_ = fs::temp_directory_path() / fs::u8path(std::string("korvane-publish-") + info->name() +
                                                       "-\xE6\xB8\xAC\xE8\xA9\xA6");  // 測試
        // Whatever an earlier run left behind is removed before the test starts.
        fs::remove_all(Root_);
        fs::create_directories(Root_);
    }
    void TearDown() override
    {
        std::error_code ignored;
        // The error_code overload keeps TearDown from throwing when removal fails.
        fs::remove_all(Root_, ignored);
    }

    // Runs the tool with the arguments (UTF-8); returns its exit code, output in Out_ and Err_.
    int Run(const std::string& arguments)
    {
        std::string tool = KORVANE_PUBLISH_TOOL;
        fs::path out = Root_ / "stdout.txt", err = Root_ / "stderr.txt";
#ifdef _WIN32
        if (!tool.empty() && tool[0] == '/') {  // a build-tree path seen through Wine's Z: drive
            tool = "Z:" + tool;
            for (char& c : tool)
                if (c == '/')
                    c = '\\';
        }
        // cmd removes the outer pair of quotes when a line begins with one. The extra quotes
        // around the whole command leave the quoted tool path and redirections intact.
        std::string command = "\"\"" + tool + "\" " + arguments + " >\"" + out.u8string() + "\" 2>\"" +
                              err.u8string() + "\"\"";
        xString wide = Utf8ToUtf16(xNarrowString(command.c_str()));
        // The wide call keeps non-ASCII paths from passing through the ANSI code page.
        int code = _wsystem(reinterpret_cast<const wchar_t*>(wide.Begin()));
#else
        std::string command = "'" + tool + "' " + arguments + " >'" + out.u8string() + "' 2>'" + err.u8string() + "'";
        int status = std::system(command.c_str());
        // A run ended by a signal has no exit status and counts as -1.
        int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
        // Output is read back from the redirection files only after the command has finished.
        Out_ = ReadText(out);
        Err_ = ReadText(err);
        return code;
    }

    static std::string ReadText(const fs::path& path)
    {
        std::ifstream stream(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }
    static void WriteText(const fs::path& path, const std::string& text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string Quoted(const fs::path& path) const { return "\"" + path.u8string() + "\""; }

    fs::path Root_;
    std::string Out_;
    std::string Err_;
};

}  // namespace

TEST_F(PublishTool, ClientRunsAreIdenticalAndKeepChineseNames)
{
    fs::path source = Root_ / fs::u8path("\xE5\xAE\xA2\xE6\x88\xB6\xE7\xAB\xAF");  // 客戶端
    WriteText(source / fs::u8path("Data/\xE5\x9C\xB0\xE5\x9C\x96.txt"), std::string(5000, 'm'));  // 地圖.txt
    WriteText(source / "Bin/readme.txt", "hello");
    WriteText(source / "empty.dat", "");
    // Two runs into separate folders must produce identical files.
    for (const char* run : {"one", "two"}) {
        ASSERT_EQ(Run("client --source " + Quoted(source) + " --version 1.0.3 --xx --out " + Quoted(Root_ / run)), 0)
            << Err_;
    }
    for (const char* name : {"Startup1.0.3.pkg", "Startup1.0.3.crc"}) {
        std::string first = ReadText(Root_ / "one" / name);
        EXPECT_FALSE(first.empty()) << name;
        EXPECT_EQ(first, ReadText(Root_ / "two" / name)) << name;
    }
    // After success, no .partial file may remain beside the package.
    EXPECT_FALSE(fs::exists(Root_ / "one" / "Startup1.0.3.pkg.partial"));

    std::string packed = ReadText(Root_ / "one" / "Startup1.0.3.crc");
    ByteVector xml;
    ASSERT_TRUE(Lzma86Unpack(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), xml));
    std::string text(reinterpret_cast<const char*>(xml.Data()), xml.Size());
    EXPECT_NE(text.find("name=\"Data/\xE5\x9C\xB0\xE5\x9C\x96.txt\""), std::string::npos) << text;
    // The empty file must appear with origSize="0" directly after its name.
    EXPECT_NE(text.find("name=\"empty.dat\" origSize=\"0\""), std::string::npos) << text;
}

TEST_F(PublishTool, BadInputFailsWithAMessage)
{
    struct Case
    {
        std::string Arguments;
        // Code 2 marks usage errors. Code 1 marks failures found while running, such as a missing
        // source folder or font file. Every failure must also write to stderr.
        int Code;
    } const cases[] = {
        {"", 2},
        {"frobnicate", 2},
        {"client --version 1.0 --out " + Quoted(Root_ / "out"), 2},
        {"client --source " + Quoted(Root_ / "missing") + " --version 1.0 --out " + Quoted(Root_ / "out"), 1},
        {"client --source " + Quoted(Root_) + " --version ../1 --out " + Quoted(Root_ / "out"), 2},
        {"client --source " + Quoted(Root_) + " --version 1 --out " + Quoted(Root_ / "out") + " --jobs 0", 2},
        {"client --source " + Quoted(Root_) + " --version 1 --out " + Quoted(Root_ / "out") + " --level 10", 2},
        {"client --source " + Quoted(Root_) + " --version 1 --out " + Quoted(Root_ / "out") + " --level=-1", 2},
        {"client --source " + Quoted(Root_) + " --version 1 --out " + Quoted(Root_ / "out") + " --store --level 1", 2},
        {"versions --out " + Quoted(Root_) + " --default 1.0 --server 501", 2},
        {"versions --out " + Quoted(Root_) + " --default 1.0 --launcher-version -1", 2},
        {"font --source " + Quoted(Root_ / "simhei.ttf") + " --out " + Quoted(Root_ / "simhei.fnt"), 1},
        {"verify --server ftp://example --version 1.0", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.Arguments), c.Code) << c.Arguments;
        EXPECT_FALSE(Err_.empty()) << c.Arguments;
    }
    // Help exits with 0 and prints its usage on stdout.
    EXPECT_EQ(Run("client --help"), 0);
    EXPECT_NE(Out_.find("--source DIR"), std::string::npos);
}

TEST_F(PublishTool, VersionsAndFontFiles)
{
    // Both option forms, "--server value" and "--server=value", must be accepted.
    ASSERT_EQ(Run("versions --out " + Quoted(Root_ / "site") +
                  " --default 1.2.0 --server 501=1.1.9 --server=502=1.2.1 --launcher-version 1.0.0.2"),
              0)
        << Err_;
    EXPECT_EQ(ReadText(Root_ / "site" / "ClientVersionSID.txt"), "default=1.2.0,501=1.1.9,502=1.2.1\n");
    EXPECT_EQ(ReadText(Root_ / "site" / "LauncherVersion.txt"), "1000002\n");

    std::string font(70000, '\0');
    // Bytes cycle as i × 7 mod 251, so the 70000-byte font is not a single repeated byte.
    for (size_t i = 0; i < font.size(); ++i)
        font[i] = char(i * 7 % 251);
    WriteText(Root_ / "simhei.ttf", font);
    ASSERT_EQ(Run("font --source " + Quoted(Root_ / "simhei.ttf") + " --out " + Quoted(Root_ / "simhei.fnt")), 0)
        << Err_;
    std::string packed = ReadText(Root_ / "simhei.fnt");
    ByteVector unpacked;
    ASSERT_TRUE(Lzma86Unpack(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), unpacked));
    EXPECT_TRUE(Equal(unpacked, reinterpret_cast<const uint8_t*>(font.data()), font.size()));
    EXPECT_EQ(packed[0], 0) << "no filter";
    char expected[16];
    // The tool must print the source's CRC-32C as 0x followed by 8 uppercase hex digits.
    std::snprintf(expected, sizeof(expected), "0x%08X", Crc32c(font.data(), font.size(), 0));
    EXPECT_NE(Out_.find(expected), std::string::npos) << Out_;
}
#endif
