// Offline play: when the record of the last verified client lets the game start without the
// resource server, the record's own format, the folder's fingerprint, and the record written
// and checked on a real folder.
#include "Engine/Common/FileSystem.h"
#include "Launcher/LauncherShared/Module/Update/OfflinePlay.h"
#include "Launcher/LauncherShared/Module/Update/OfflineRecord.h"
#include "Support/PackageFixture.h"
#include "Support/TestFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using fixture::TempFolder;
using fixture::WriteBytes;
using fixture::WriteText;
using fixture::X;

namespace {

// Fills every byte with one value, so different fills give different digests without hashing
// anything.
Sha256Digest Digest(uint8_t fill)
{
    Sha256Digest digest;
    digest.fill(fill);
    return digest;
}

// The record the tests treat as verified: server 501, version 1.2.0, manifest fill 0x11 and files
// fill 0x22.
VerifiedClient Record()
{
    VerifiedClient record;
    record.Sid = "501";
    record.Version = "1.2.0";
    record.Manifest = Digest(0x11);
    record.Files = Digest(0x22);
    return record;
}

// Facts of a folder that is exactly the recorded one, for the server id 501 before any choice.
OfflineFacts Matching()
{
    OfflineFacts facts;
    facts.HasRecord = true;
    facts.Record = Record();
    // Version keeps its default, the state with no version chosen, so the server id is what gets
    // compared.
    facts.Sid = "501";
    facts.ManifestRead = true;
    facts.Manifest = Digest(0x11);
    facts.Files = Digest(0x22);
    return facts;
}

}  // namespace

TEST(OfflinePlay, OfferedOnlyForTheVerifiedFolder)
{
    struct Case
    {
        const char* Name;
        void (*Change)(OfflineFacts&);
        OfflineVerdict Expected;
    };
    // A chosen version replaces the server comparison. With a version set, a different server id
    // is still Offered, and a different version gives OtherServer even with the recorded id. An
    // unreadable manifest counts the same as a different one.
    const Case cases[] = {
        {"the recorded folder", [](OfflineFacts&) {}, OfflineVerdict::Offered},
        {"nothing ever verified", [](OfflineFacts& f) { f.HasRecord = false; }, OfflineVerdict::NeverVerified},
        {"another server before any choice", [](OfflineFacts& f) { f.Sid = "502"; }, OfflineVerdict::OtherServer},
        {"the chosen version is another", [](OfflineFacts& f) { f.Version = "1.3.0"; }, OfflineVerdict::OtherServer},
        // A chosen version is what the folder must hold, whichever server chose it.
        {"the chosen version, from another server", [](OfflineFacts& f) { f.Version = "1.2.0"; f.Sid = "502"; },
         OfflineVerdict::Offered},
        {"the stored manifest is gone", [](OfflineFacts& f) { f.ManifestRead = false; }, OfflineVerdict::ManifestChanged},
        {"another manifest stored", [](OfflineFacts& f) { f.Manifest = Digest(0x12); }, OfflineVerdict::ManifestChanged},
        {"a file changed", [](OfflineFacts& f) { f.Files = Digest(0x23); }, OfflineVerdict::FilesChanged},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh matching set of facts, so one case's change cannot leak
        // into the next.
        OfflineFacts facts = Matching();
        c.Change(facts);
        EXPECT_EQ(DecideOfflinePlay(facts), c.Expected) << c.Name;
    }
}

TEST(OfflinePlay, RecordFormatRoundTripsAndRefusesDamage)
{
    VerifiedClient parsed;
    // Formatting and then parsing the record must return every field unchanged.
    ASSERT_TRUE(ParseVerifiedClient(FormatVerifiedClient(Record()), parsed));
    EXPECT_EQ(parsed.Sid, xNarrowString("501"));
    EXPECT_EQ(parsed.Version, xNarrowString("1.2.0"));
    EXPECT_EQ(parsed.Manifest, Digest(0x11));
    EXPECT_EQ(parsed.Files, Digest(0x22));

    const std::string good = FormatVerifiedClient(Record()).CStr();
    const std::string hex = FormatSha256(Digest(0x22)).CStr();
    struct Damage
    {
        const char* Name;
        std::string Text;
    };
    // Each text must be refused: an empty one, one with the files line cut off, a files digest two
    // hex characters short, a version that steps out of the folder, and an empty version.
    const Damage damaged[] = {
        {"empty", ""},
        {"files line missing", good.substr(0, good.find("files="))},
        {"short digest", good.substr(0, good.find("files=")) + "files=" + hex.substr(2) + "\n"},
        {"a version that leaves the folder", "sid=501\nversion=../x\nmanifest=" + hex + "\nfiles=" + hex + "\n"},
        {"an empty version", "sid=501\nversion=\nmanifest=" + hex + "\nfiles=" + hex + "\n"},
    };
    for (const Damage& d : damaged) {
        // The output is prefilled so the check below can show that a refused parse leaves it
        // untouched rather than half filled.
        VerifiedClient record = Record();
        EXPECT_FALSE(ParseVerifiedClient(xNarrowString(d.Text.c_str()), record)) << d.Name;
        EXPECT_EQ(record.Version, xNarrowString("1.2.0")) << d.Name << ": left as it was";
    }
}

TEST(OfflinePlay, FingerprintFollowsEveryFilesSizeTimeAndName)
{
    PackageEntryList entries;
    for (const char* name : {"Tolvar.exe", "Data/地圖.dat"}) {
        PackageEntry entry;
        entry.Name = X(name);
        entries.PushBack(entry);
    }
    std::map<std::u16string, FileStamp> disk;
    // The lambda stands in for the disk. A name missing from disk gets a default FileStamp, which
    // is how a missing file changes the fingerprint.
    auto stampOf = [&disk](const xString& name) {
        auto found = disk.find(std::u16string(name.Begin(), name.End()));
        return found == disk.end() ? FileStamp() : found->second;
    };
    // Going by the failure messages below, the first field is the size and the second is the write
    // time.
    disk[u"Tolvar.exe"] = FileStamp{1000, 50};
    disk[u"Data/地圖.dat"] = FileStamp{2000, 60};
    const Sha256Digest base = ClientFilesFingerprint(entries, stampOf);
    EXPECT_EQ(ClientFilesFingerprint(entries, stampOf), base) << "the same folder, the same fingerprint";

    disk[u"Data/地圖.dat"] = FileStamp{2001, 60};
    EXPECT_NE(ClientFilesFingerprint(entries, stampOf), base) << "a size";
    disk[u"Data/地圖.dat"] = FileStamp{2000, 61};
    EXPECT_NE(ClientFilesFingerprint(entries, stampOf), base) << "a write time";
    disk.erase(u"Data/地圖.dat");
    EXPECT_NE(ClientFilesFingerprint(entries, stampOf), base) << "a missing file";
    disk[u"Data/地圖.dat"] = FileStamp{2000, 60};
    // The renamed entry carries the very stamp the old name had, so only the name itself can
    // change the fingerprint.
    entries[1].Name = X("Data/地圖.da");
    disk[u"Data/地圖.da"] = FileStamp{2000, 60};
    EXPECT_NE(ClientFilesFingerprint(entries, stampOf), base) << "another name with the same stamp";
}

// The launcher's own files: the record is written after a verified run and checked on the disk.
TEST(OfflinePlay, RecordedFolderIsOfferedUntilItChanges)
{
    // The launcher folder holds the stored manifest and the record, and the client folder holds
    // the game files.
    TempFolder launcher("offline-launcher");
    TempFolder client("offline-client");
    const std::vector<fixture::SourceFile> files = {{"Tolvar.exe", fixture::SampleBytes(3000, 1)},
                                                    {"Data/地圖.dat", fixture::SampleBytes(5000, 2)}};
    const fixture::BuiltPackage package = fixture::BuildPackage(files);
    // The manifest is stored under a name that carries the version, the same name later passed to
    // RecordVerifiedClient.
    ASSERT_TRUE(WriteBytes(launcher / "Startup1.2.0.crc", package.Manifest));
    ASSERT_TRUE(fixture::WriteClientFolder(client.Path(), files));

    // Until a record is written, the check gives NeverVerified.
    EXPECT_EQ(CheckOfflinePlay(launcher.Path(), client.Path(), "501", "").Verdict, OfflineVerdict::NeverVerified);
    ASSERT_TRUE(RecordVerifiedClient(launcher.Path(), client.Path(), "501", "1.2.0", "Startup1.2.0.crc"));

    // With no version chosen, the check compares the server id and also reports the recorded
    // version.
    OfflineCheck check = CheckOfflinePlay(launcher.Path(), client.Path(), "501", "");
    EXPECT_EQ(check.Verdict, OfflineVerdict::Offered);
    EXPECT_EQ(check.Version, xNarrowString("1.2.0"));
    // A chosen version is offered even when no server id is given.
    EXPECT_EQ(CheckOfflinePlay(launcher.Path(), client.Path(), "", "1.2.0").Verdict, OfflineVerdict::Offered);
    EXPECT_EQ(CheckOfflinePlay(launcher.Path(), client.Path(), "502", "").Verdict, OfflineVerdict::OtherServer);

    // A file cut short: not offered, until a verified run records the folder again.
    ASSERT_TRUE(WriteText(client / "Data/地圖.dat", fixture::SampleBytes(4000, 2)));
    // The shorter file changes the fingerprint. Recording again after a verified run accepts the
    // folder as it now is.
    EXPECT_EQ(CheckOfflinePlay(launcher.Path(), client.Path(), "501", "").Verdict, OfflineVerdict::FilesChanged);
    ASSERT_TRUE(RecordVerifiedClient(launcher.Path(), client.Path(), "501", "1.2.0", "Startup1.2.0.crc"));
    EXPECT_EQ(CheckOfflinePlay(launcher.Path(), client.Path(), "501", "").Verdict, OfflineVerdict::Offered);

    // A deleted file is refused the same way. The folder is then restored and recorded again, so
    // the next step starts from an offered state.
    ASSERT_TRUE(GetFileSystem().DeleteFile(client / "Tolvar.exe"));
    EXPECT_EQ(CheckOfflinePlay(launcher.Path(), client.Path(), "501", "").Verdict, OfflineVerdict::FilesChanged);
    ASSERT_TRUE(fixture::WriteClientFolder(client.Path(), files));
    ASSERT_TRUE(RecordVerifiedClient(launcher.Path(), client.Path(), "501", "1.2.0", "Startup1.2.0.crc"));

    // Another manifest stored under the verified version's name.
    const fixture::BuiltPackage other = fixture::BuildPackage({files[0]});
    // The files are untouched, but the manifest built from one file no longer matches the recorded
    // digest.
    ASSERT_TRUE(WriteBytes(launcher / "Startup1.2.0.crc", other.Manifest));
    EXPECT_EQ(CheckOfflinePlay(launcher.Path(), client.Path(), "501", "").Verdict, OfflineVerdict::ManifestChanged);

    // A record that can no longer be made (no manifest) takes the old one away.
    EXPECT_FALSE(RecordVerifiedClient(launcher.Path(), client.Path(), "501", "1.3.0", "Startup1.3.0.crc"));
    EXPECT_EQ(CheckOfflinePlay(launcher.Path(), client.Path(), "501", "").Verdict, OfflineVerdict::NeverVerified);
}
