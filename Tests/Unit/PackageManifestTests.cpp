// The manifest reader in both modes: the launcher's number rule, name matching, "xx" presence,
// malformed documents and documents that are no manifest, the strict rules of the publisher's
// check, the manifest file's size limits; the refusal of entries that could write outside the
// client folder or outside the package; server text shown escaped.
#include "Launcher/LauncherShared/Module/Package/EntryNames.h"
#include "Launcher/LauncherShared/Module/Package/ManifestFile.h"
#include "Launcher/LauncherShared/Module/Package/ManifestReader.h"
#include "Launcher/LauncherShared/Module/Package/PackageManifest.h"
#include "Launcher/LauncherShared/Module/Package/ServerText.h"
#include "Support/PackageFixture.h"

#include <gtest/gtest.h>

#include <string>

using fixture::X;

namespace {

// Passes the string's bytes and size straight to ReadManifestXml rather than a terminated C
// string, so each test controls the exact byte count, including embedded NUL bytes.
bool Read(const std::string& xml, ManifestReading reading, PackageManifest& manifest, xNarrowString& error)
{
    return ReadManifestXml(reinterpret_cast<const uint8_t*>(xml.data()), xml.size(), reading, manifest, error);
}

// Reads in the launcher's lenient mode and copies header and entries out even when reading fails,
// so one set of out-parameters can be reused across many calls; the error text is dropped.
bool Parse(const std::string& xml, ManifestHeader& header, PackageEntryList& entries)
{
    PackageManifest manifest;
    xNarrowString error;
    const bool read = Read(xml, ManifestReading::Launcher, manifest, error);
    header = manifest.Header;
    entries = manifest.Entries;
    return read;
}

// Leading spaces, tabs and a plus sign are skipped, and digits stop at the first other character
// ("12abc" gives 12, "1 2" gives 1). No digits gives 0. Any value past 4294967295 reads as
// 4294967295, as does "-1", so an oversized or negative number never comes back as a small one.
TEST(PackageManifest, NumbersFollowTheUnsignedReadingRule)
{
    struct Case { const char* Text; uint32_t Value; };
    const Case cases[] = {{"123", 123}, {"  42", 42}, {"\t+7", 7}, {"12abc", 12}, {"abc", 0}, {"", 0},
                          {"4294967295", 4294967295u}, {"4294967296", 4294967295u}, {"99999999999999999999", 4294967295u},
                          {"-1", 4294967295u}, {"007", 7}, {"1 2", 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ReadManifestNumber(c.Text), c.Value) << '"' << c.Text << '"';
}

TEST(PackageManifest, ReadsHeaderAndFileChildrenIgnoringCase)
{
    // The byte-order mark, the arbitrary root name, attribute names in mixed case and a file
    // element inside group all exercise the lenient reading. Only direct children named file
    // become entries, so "other" and "nested" are skipped and exactly two remain.
    const std::string xml =
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n"
        "<Anything TOTALSIZE=\"300\" Crc32C=\"17\">\n"
        "  <FILE NAME=\"資料/設定.txt\" origsize=\"5\" ORIGcrc32c=\"9\" startpos=\"10\" DATASIZE=\"20\" bcompressed=\"1\" xx=\"77\"/>\n"
        "  <other name=\"ignored\"/>\n"
        "  <group><file name=\"nested\" origSize=\"1\" origCRC32C=\"1\" startPos=\"0\" dataSize=\"1\" bCompressed=\"0\"/></group>\n"
        "  <file name=\"b\" origSize=\"2\" origCRC32C=\"3\" startPos=\"4\" dataSize=\"2\" bCompressed=\"0\" XX=\"5\"/>\n"
        "</Anything>";
    ManifestHeader header;
    PackageEntryList entries;
    ASSERT_TRUE(Parse(xml, header, entries));
    EXPECT_EQ(header.TotalSize, 300u);
    EXPECT_EQ(header.PackageCrc, 17u);
    // Without an xx attribute on the root, the header carries only the size and the CRC.
    EXPECT_FALSE(header.HasHash);
    ASSERT_EQ(entries.Size(), 2u);
    EXPECT_EQ(entries[0].Name, X("資料/設定.txt"));
    EXPECT_EQ(entries[0].FileSize, 5u);
    EXPECT_EQ(entries[0].FileCrc, 9u);
    EXPECT_EQ(entries[0].Start, 10u);
    EXPECT_EQ(entries[0].DataSize, 20u);
    EXPECT_EQ(entries[0].Compressed, 1u);
    EXPECT_TRUE(entries[0].HasHash);
    EXPECT_EQ(entries[0].FileHash, 77u);
    // "XX" in other case does not count as the hash attribute.
    EXPECT_EQ(fixture::N(entries[1].Name), "b");
    EXPECT_FALSE(entries[1].HasHash);
}

TEST(PackageManifest, RootHashAndDocumentsThatAreNoManifest)
{
    ManifestHeader header;
    PackageEntryList entries;
    // An xx attribute on the root sets the package hash alongside the size and the checksum.
    ASSERT_TRUE(Parse("<r totalSize=\"1\" crc32c=\"2\" xx=\"3\">" + fixture::FileElement("a", 1, 1, 0, 1, 0) + "</r>",
                      header, entries));
    EXPECT_TRUE(header.HasHash);
    EXPECT_EQ(header.PackageHash, 3u);
    EXPECT_EQ(entries.Size(), 1u);
    // No root element, one without the package's size and checksum, or one that lists no file it
    // could install is no manifest: never an empty client that matches.
    for (const char* text : {"", "  ", "<!-- only a comment -->", "<r/>", "<html><body/></html>", "<r totalSize=\"1\"/>",
                             "<r crc32c=\"1\"/>", "<html totalSize=\"0\" crc32c=\"0\"/>",
                             "<r totalSize=\"100\" crc32c=\"7\"><other/></r>",
                             "<r totalSize=\"1\" crc32c=\"2\"><file/><file/></r>"})
        EXPECT_FALSE(Parse(text, header, entries)) << text;
    // The size passed is 3, not the 0 a C string would give, so the reader really sees three bytes
    // that hold no element.
    EXPECT_FALSE(Parse(std::string(3, '\0'), header, entries));
}

TEST(PackageManifest, MalformedXmlIsReportedNotThrown)
{
    ManifestHeader header;
    PackageEntryList entries;
    // Each text breaks in a different place: an unclosed tag, a missing end tag, no markup at all,
    // and an unterminated attribute value. The reader must return false for each; an exception
    // escaping would fail the test instead of the expectation.
    for (const char* bad : {"<r><file name=\"a\"</r>", "<r>", "not xml at all", "<r a=\"1></r>"})
        EXPECT_FALSE(Parse(bad, header, entries)) << bad;
}

TEST(PackageManifest, FileWithoutAllAttributesIsLeftOutAndCounted)
{
    PackageManifest manifest;
    xNarrowString error;
    // Entry "a" lacks bCompressed and "c" lacks origCRC32C, so both are dropped while the document
    // as a whole still reads and only "b" is kept.
    ASSERT_TRUE(Read("<r totalSize=\"10\" crc32c=\"0\">"
                     "<file name=\"a\" origSize=\"1\" origCRC32C=\"1\" startPos=\"0\" dataSize=\"1\"/>"
                     "<file name=\"c\" origSize=\"1\" startPos=\"0\" dataSize=\"1\" bCompressed=\"0\"/>"
                     "<file name=\"b\" origSize=\"1\" origCRC32C=\"1\" startPos=\"0\" dataSize=\"1\" bCompressed=\"0\"/></r>",
                     ManifestReading::Launcher, manifest, error));
    ASSERT_EQ(manifest.Entries.Size(), 1u);
    EXPECT_EQ(fixture::N(manifest.Entries[0].Name), "b");
    // Counted, so a run never calls the client complete while a listed file was never checked.
    EXPECT_EQ(manifest.LeftOut, 2u);
}

TEST(PackageManifest, EntryNamesThatLeaveTheClientFolderAreRefused)
{
    // Covers absolute and drive paths, parent steps, empty components, a trailing slash, dot or
    // space, device names with or without an extension, stream and wildcard characters, control
    // bytes including the two-byte C1 form, and a top-level PackageLock.ins in any case.
    // CheckEntryName returns a non-null reason for each of these.
    for (const char* bad : {"", "/etc/passwd", "\\Windows\\x.dll", "C:/x.txt", "c:x", "a/../../x", "..", "../x",
                            "a\\..\\..\\x", "x\\..", "a//b", "dir/", "CON", "nul.txt", "Bin/com1", "LPT9.dat",
                            "aux .log", "x:stream", "a/b.", "a/... /b", "a/ /b", "q?.txt", "tab\there", "PackageLock.ins",
                            "packagelock.INS", "esc\x1b[2J", "del\x7f", "c1\xc2\x9b" "31m"})
        EXPECT_NE(CheckEntryName(X(bad)), nullptr) << bad;
    // These pass and show how narrow the rules are: ".." counts only as a whole component, a
    // device name only as a whole base name (console and com10 pass), and PackageLock.ins only at
    // the top level.
    for (const char* good : {"a.txt", "Bin/Win32/ReleaseStatic/Tolvar.exe", "資料/設定.ini", "..a/b", "a..b", "console.txt",
                             "com10", ".hidden", "Data/PackageLock.ins"})
        EXPECT_EQ(CheckEntryName(X(good)), nullptr) << good;
}

// Names the engine could never write as they stand: a component Windows cannot hold (the file's
// own with room for its temporary suffix), or a name that is another entry's staging file.
TEST(PackageManifest, EntryNamesThatCannotBeStagedAreRefused)
{
    // A 255-byte folder component passes and a 256-byte one fails. A file component may be 250
    // bytes but not 251, so it is allowed five bytes fewer than a folder.
    const std::string folder255(255, 'd'), file250(250, 'f');
    struct Case
    {
        std::string Name;
        bool Ok;
    } const cases[] = {
        {folder255 + "/" + file250, true},
        {folder255 + "d/a.txt", false},
        {"Data/" + file250 + "f", false},
        {"Data/" + std::string(300, 'x'), false},
        {"Data/x.ktmp", false},
        {"Data/x.KTMP", false},
        {"Data/x.ktmp.txt", true},
        {"x.ktmp/y.txt", true},
    };
    // The failure message prints only the size and the first 40 bytes, so a 300-byte name does not
    // flood the output.
    for (const Case& c : cases)
        EXPECT_EQ(CheckEntryName(X(c.Name)) == nullptr, c.Ok) << c.Name.size() << " bytes: " << c.Name.substr(0, 40);
}

// The strict cases refuse a manifest that lists no file even when it has a byte-order mark.
// Mixed-case names are still accepted. Also refused: a CRC past 32 bits, a number with a leading
// space, a missing attribute, an xx attribute on the root, a truncated or empty text, and a name
// byte that is not UTF-8.
TEST(PackageManifest, StrictReadingRefusesWhatThePublisherNeverWrites)
{
    struct Case
    {
        const char* Xml;
        bool Ok;
    } const cases[] = {
        {"\xEF\xBB\xBF<m totalSize=\"0\" crc32c=\"0\"/>", false},
        {"\xEF\xBB\xBF<m totalSize=\"1\" crc32c=\"0\"><file name=\"a\" origSize=\"1\" origCRC32C=\"1\" "
         "startPos=\"0\" dataSize=\"1\" bCompressed=\"0\"/></m>",
         true},
        {"<M TOTALSIZE=\"1\" CRC32C=\"2\"><FILE NAME=\"a\" ORIGSIZE=\"1\" ORIGCRC32C=\"1\" STARTPOS=\"0\" DATASIZE=\"1\" "
         "BCOMPRESSED=\"0\" XX=\"5\"/></M>",
         true},
        {"<m totalSize=\"1\"/>", false},
        {"<m totalSize=\"1\" crc32c=\"4294967296\"/>", false},
        {"<m totalSize=\" 1\" crc32c=\"2\"/>", false},
        {"<m totalSize=\"1\" crc32c=\"2\"><file name=\"a\" origSize=\"1\"/></m>", false},
        {"<m totalSize=\"1\" crc32c=\"2\" xx=\"3\"><file name=\"a\" origSize=\"1\" origCRC32C=\"1\" startPos=\"0\" "
         "dataSize=\"1\" bCompressed=\"0\"/></m>",
         false},
        {"<m totalSize=\"1\" crc32c=\"2\"", false},
        {"", false},
        {"<m totalSize=\"1\" crc32c=\"2\"><file name=\"caf\xE9\" origSize=\"1\" origCRC32C=\"1\" startPos=\"0\" "
         "dataSize=\"1\" bCompressed=\"0\"/></m>",
         false},
    };
    for (const Case& c : cases) {
        PackageManifest manifest;
        xNarrowString error;
        EXPECT_EQ(Read(c.Xml, ManifestReading::Strict, manifest, error), c.Ok) << c.Xml << " " << error.CStr();
        // A failed strict read must leave a non-empty error and a successful one an empty error,
        // so callers can judge by the error alone.
        EXPECT_EQ(error.IsEmpty(), c.Ok) << c.Xml;
        // What the strict reading accepts, the launcher reads alike.
        PackageManifest launcher;
        // Only accepted cases are cross-checked; the lenient reading may accept more, such as the
        // leading space the number rule skips.
        if (c.Ok) {
            ASSERT_TRUE(Read(c.Xml, ManifestReading::Launcher, launcher, error)) << c.Xml;
            EXPECT_EQ(launcher.Entries.Size(), manifest.Entries.Size()) << c.Xml;
        }
    }
}

TEST(PackageManifest, StrictReadingNamesTheEntryThatBreaksARule)
{
    PackageManifest manifest;
    xNarrowString error;
    // The second entry's origCRC32C is "-1". The strict read stops there and names that entry in
    // the error. It keeps no entries at all, not even the valid first one.
    EXPECT_FALSE(Read("<m totalSize=\"1\" crc32c=\"2\">" + fixture::FileElement("Data/地圖.dat", 1, 1, 0, 1, 0) +
                          "<file name=\"Data/b.dat\" origSize=\"1\" origCRC32C=\"-1\" startPos=\"0\" dataSize=\"1\" "
                          "bCompressed=\"0\"/></m>",
                      ManifestReading::Strict, manifest, error));
    EXPECT_STREQ(error.CStr(), "Data/b.dat: attribute origCRC32C=\"-1\" is not a 32-bit decimal number");
    EXPECT_EQ(manifest.Entries.Size(), 0u);
    EXPECT_FALSE(Read("<m crc32c=\"2\"/>", ManifestReading::Strict, manifest, error));
    EXPECT_STREQ(error.CStr(), "root element: attribute totalSize is missing");
    EXPECT_FALSE(Read("<m totalSize=\"1\" crc32c=\"2\"><a>", ManifestReading::Strict, manifest, error));
    // The parser's own message follows the fixed prefix, so only the prefix's position is checked.
    EXPECT_EQ(error.Find("the manifest is not well-formed XML: "), 0u) << error.CStr();
}

TEST(PackageManifest, EntriesOutsideThePackageAreRefused)
{
    PackageEntry entry;
    entry.Compressed = 1;
    entry.Start = 90;
    entry.DataSize = 10;
    // A compressed entry occupies Start to Start+DataSize: 90+10 = 100 fits a 100-byte package,
    // while 90+11 = 101 does not.
    EXPECT_EQ(CheckEntryPlacement(entry, 100), nullptr);
    entry.DataSize = 11;
    EXPECT_NE(CheckEntryPlacement(entry, 100), nullptr);
    // Offsets near 4 GiB must not wrap around.
    entry.Start = 0xFFFFFFF0u;
    entry.DataSize = 0x20;
    EXPECT_NE(CheckEntryPlacement(entry, 100), nullptr);
    // A stored entry's data is the file itself.
    PackageEntry stored;
    stored.Start = 0;
    stored.DataSize = 10;
    stored.FileSize = 10;
    // Here FileSize also has to lie within the package: a size of 10 at offset 0 fits 10 bytes,
    // but 11 is refused even though DataSize stays 10.
    EXPECT_EQ(CheckEntryPlacement(stored, 10), nullptr);
    stored.FileSize = 11;
    EXPECT_NE(CheckEntryPlacement(stored, 10), nullptr);
}

TEST(PackageManifest, RefusalKeepsTheOtherEntriesInOrder)
{
    ManifestHeader header;
    PackageEntryList entries;
    // Refused entries: "../evil" for its parent step, "far" because 95+9 = 104 passes the 100-byte
    // total, "ONE" as a case-insensitive repeat of "one", and the top-level PackageLock.ins. That
    // makes 4, and the other three keep their listed order.
    const std::string xml = "<r totalSize=\"100\" crc32c=\"0\">" + fixture::FileElement("one", 10, 0, 0, 10, 0) +
                            fixture::FileElement("../evil", 10, 0, 10, 10, 0) + fixture::FileElement("two", 5, 0, 20, 9, 1) +
                            fixture::FileElement("far", 5, 0, 95, 9, 1) + fixture::FileElement("ONE", 10, 0, 30, 10, 0) +
                            fixture::FileElement("PackageLock.ins", 1, 0, 40, 1, 0) +
                            fixture::FileElement("three", 1, 0, 50, 1, 0) + "</r>";
    ASSERT_TRUE(Parse(xml, header, entries));
    EXPECT_EQ(RefuseUnsafeEntries(header, entries), 4u);
    ASSERT_EQ(entries.Size(), 3u);
    EXPECT_EQ(fixture::N(entries[0].Name), "one");
    EXPECT_EQ(fixture::N(entries[1].Name), "two");
    EXPECT_EQ(fixture::N(entries[2].Name), "three");
}

}  // namespace

namespace {

// One piece of server text paired with the exact form EscapeServerText must produce.
struct EscapeCase
{
    const char* Text;
    const char* Shown;
};

class ServerTextEscape : public testing::TestWithParam<EscapeCase> {};

TEST_P(ServerTextEscape, ControlCharactersNeverReachALogLineRaw)
{
    // Begin() yields the escaped text as a terminated C string, which is compared as a
    // std::string.
    EXPECT_EQ(std::string(EscapeServerText(GetParam().Text).Begin()), GetParam().Shown);
}

INSTANTIATE_TEST_SUITE_P(
    PackageManifest, ServerTextEscape,
    testing::Values(EscapeCase{"default=1.0,501=1.1.9", "default=1.0,501=1.1.9"},
                    EscapeCase{"1.0\x1b[2J\x1b]0;owned\x07", "1.0\\x1b[2J\\x1b]0;owned\\x07"},
                    EscapeCase{"tab\there\r\n", "tab\\x09here\\x0d\\x0a"},
                    EscapeCase{"del\x7f", "del\\x7f"},
                    EscapeCase{"c1 \xc2\x9b" "31m", "c1 \\u009b31m"},             // CSI as one character
                    EscapeCase{"\xe8\xb3\x87\xe6\x96\x99 \xc2\xa0", "\xe8\xb3\x87\xe6\x96\x99 \xc2\xa0"},  // text stays
                    EscapeCase{"bad \xff\xc0\x80 utf", "bad \\xff\\xc0\\x80 utf"},  // not UTF-8, overlong NUL
                    EscapeCase{"back\\slash", "back\\x5cslash"}));

// Writes `text` as a manifest file (Lzma86 unless `raw`) and loads it with `limit`.
ManifestLoad LoadWritten(const fixture::TempFolder& folder, const std::string& text, uint64_t limit, bool raw = false)
{
    // Every call writes the same path, so each load overwrites the file the previous call left.
    const xString path = folder / "Startup1.0.crc";
    if (raw)
        fixture::WriteText(path, text);
    else
        fixture::WriteBytes(path, fixture::Pack(text));
    PackageManifest manifest;
    return LoadManifestFile(path, limit, manifest);
}

TEST(ManifestFile, IsReadOnlyWithinItsLimitAndOnlyWhenItIsAManifest)
{
    fixture::TempFolder folder("manifestfile");
    const std::string manifest = "<m totalSize=\"10\" crc32c=\"0\">" + fixture::FileElement("a", 10, 0, 0, 10, 0) + "</m>";
    EXPECT_EQ(LoadWritten(folder, manifest, 1 << 20), ManifestLoad::Loaded);
    // The limit is one byte under the text length, so the packed file itself fits but its unpacked
    // text does not.
    EXPECT_EQ(LoadWritten(folder, manifest, manifest.size() - 1), ManifestLoad::Unusable);  // unpacks too large
    EXPECT_EQ(LoadWritten(folder, manifest, 20), ManifestLoad::Unusable);                   // the file itself too large
    EXPECT_EQ(LoadWritten(folder, std::string(4096, '\0'), 1 << 20, true), ManifestLoad::Unusable);  // zeros: no root
    // Plain text that was never packed cannot be unpacked, whereas a packed document that is
    // simply not a manifest reads as Unusable.
    EXPECT_EQ(LoadWritten(folder, "<html>404</html>", 1 << 20, true), ManifestLoad::Undecodable);
    EXPECT_EQ(LoadWritten(folder, "<html><body/></html>", 1 << 20), ManifestLoad::Unusable);
    PackageManifest read;
    // A path with no file is reported as Missing, apart from the Unusable and Undecodable cases.
    EXPECT_EQ(LoadManifestFile(folder / "missing.crc", 1 << 20, read), ManifestLoad::Missing);
}

TEST(ManifestFile, AnnouncedSizeOverTheLimitReservesNothing)
{
    // A 36-byte stream that announces 1 GiB: refused by its header, before any window or text.
    ByteVector stream;
    stream.Resize(36);
    stream[1] = 0x5D;
    // Writes 1 << 30 little-endian into bytes 6 to 13: byte 9 gets 0x40 and the other seven get 0.
    for (int i = 0; i < 8; ++i)
        stream[6 + i] = uint8_t((uint64_t(1) << 30) >> (8 * i));
    ByteVector text;
    EXPECT_EQ(UnpackManifest(stream.Data(), stream.Size(), 16 << 20, text), ManifestLoad::Unusable);
    // Zero capacity shows no output buffer was reserved for the announced size, so a 36-byte file
    // cannot make the loader allocate a gigabyte.
    EXPECT_EQ(text.Capacity(), 0u);
}

}  // namespace
