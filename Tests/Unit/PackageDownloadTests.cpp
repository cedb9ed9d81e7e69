// The check/download run over a fake resource server: which download runs, what is written,
// paced and bounded package fetches, refused entries, malformed manifests and stopping.
#include "Engine/Common/FileSystem.h"
#include "Launcher/LauncherShared/Module/Package/Checksum.h"
#include "Launcher/LauncherShared/Module/Package/ManifestReader.h"
#include "Launcher/LauncherShared/Module/Update/EntryWriter.h"
#include "Launcher/LauncherShared/Module/Update/PackageCheck.h"
#include "Launcher/LauncherShared/Module/Update/PackageFetch.h"
#include "Launcher/LauncherShared/Module/Update/PackageDownload.h"
#include "Launcher/LauncherShared/Module/Package/VersionIndex.h"
#include "Support/BuildTreePath.h"
#include "Support/CrcForgery.h"
#include "Support/LogCapture.h"
#include "Support/PackageFixture.h"
#include "Tools/Publishing/DetachedSigner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using namespace fixture;

namespace {

// In-memory resource server with request counting and a few ways to misbehave.
struct FakeServer
{
    // Files is looked up by the last segment of the requested URL, so any base URL or mirror
    // reaches the same table.
    std::map<std::string, std::string> Files;  // by file name
    // Counts manifest and whole-package requests, failed attempts included; ranged requests are
    // logged in Ranges instead.
    std::map<std::string, int> FileFetches;
    // One (start, length) pair per ranged request, in order, including requests that fail.
    std::vector<std::pair<uint64_t, uint64_t>> Ranges;
    // The milliseconds of every Pause call, in order, so tests can check the retry pacing.
    std::vector<uint32_t> Pauses;
    bool CorruptPackage = false;   // every package fetch delivers damaged bytes
    uint64_t RangeShortBy = 0;     // ranged answers end this many bytes early
    bool RangeFlipsBytes = false;  // ranged answers are whole but carry other bytes
    int FailRanges = 0;            // this many ranged fetches fail (half their bytes came) before they work
    int FailManifests = 0;         // this many manifest fetches find no server before they work
    bool OneDisk = false;          // the launcher and client folders share a disk
    // Returned for every folder asked about.
    uint64_t FreeBytes = UINT64_MAX;
    // Each call to Now adds one to the clock, so time always moves forward between two reads.
    double Clock = 100.0;

    static std::string NameOf(const xNarrowString& url)
    {
        // Whatever follows the last '/' is kept. With no '/', rfind gives npos, and npos + 1 wraps
        // to 0, so the whole text is returned; "a/b/Startup1.0.3.pkg" gives "Startup1.0.3.pkg".
        std::string text = url.Begin();
        return text.substr(text.rfind('/') + 1);
    }

    // The callbacks capture this, so the FakeServer must outlive every PackageIo it hands out.
    PackageIo Io()
    {
        PackageIo io;
        // The manifest is written to a .td file beside its final name and handed to accept. It is
        // deleted if refused, and otherwise moved over the final name, so a stored manifest is
        // only ever replaced by one the caller accepts.
        io.FetchManifest = [this](const xNarrowString& url, const xString& folder, uint64_t,
                                  const std::function<bool(const xString&)>& accept) {
            std::string name = NameOf(url);
            ++FileFetches[name];
            if (FailManifests > 0) {
                --FailManifests;
                return FetchResult::Unreachable;
            }
            auto found = Files.find(name);
            // A manifest the server lacks answers NotFound, while a missing package answers
            // Unreachable.
            if (found == Files.end())
                return FetchResult::NotFound;
            const xString temporary = folder + X((name + ".td").c_str());
            WriteText(temporary, found->second);
            if (!accept(temporary)) {
                GetFileSystem().DeleteFile(temporary);
                return FetchResult::Rejected;
            }
            MoveReplacing(folder + X(name.c_str()), temporary);
            return FetchResult::Complete;
        };
        // The whole package goes to destination plus .td, is checked against the digest with
        // IsFileCurrent, and is moved into place only when it matches.
        io.FetchPackage = [this](const xNarrowString& url, const xString& destination, const FileDigest& digest,
                                 const PackageFetchProgress& progress, const std::atomic<bool>&, const char*&) {
            std::string name = NameOf(url);
            ++FileFetches[name];
            auto found = Files.find(name);
            if (found == Files.end())
                return FetchResult::Unreachable;
            std::string body = found->second;
            // Flipping one byte in the middle makes every package fetch fail its digest check.
            if (CorruptPackage)
                body[body.size() / 2] ^= 0x55;
            // Kept(0) reports that no bytes were reused, and Fetched grows by the whole body,
            // whether or not it passes the check.
            if (progress.Kept)
                progress.Kept(0);
            if (progress.Fetched)
                *progress.Fetched += body.size();
            const xString temporary = destination + u".td";
            WriteText(temporary, body);
            if (!IsFileCurrent(temporary, digest, nullptr)) {
                GetFileSystem().DeleteFile(temporary);
                return FetchResult::Rejected;
            }
            MoveReplacing(destination, temporary);
            return FetchResult::Complete;
        };
        io.FetchRange = [this](const xNarrowString& url, uint64_t start, uint64_t length, ByteVector& out,
                               std::atomic<uint64_t>* received) {
            Ranges.emplace_back(start, length);
            out.Clear();
            // out always has the requested length. Whether its bytes are real is told by the
            // result and by received.
            out.Resize(size_t(length));
            // A failing range reports half its length as received and answers Incomplete.
            if (FailRanges > 0) {
                --FailRanges;
                if (received)
                    *received += length / 2;
                return FetchResult::Incomplete;
            }
            const std::string& body = Files[NameOf(url)];
            uint64_t got = 0;
            // The copy stops RangeShortBy bytes early or at the end of the body. With length 3000
            // and RangeShortBy 10, 2990 bytes come and the answer is Incomplete. RangeFlipsBytes
            // XORs each byte with 0x20, so the length is right but the content is not.
            for (; got + RangeShortBy < length && start + got < body.size(); ++got)
                out[size_t(got)] = uint8_t(body[size_t(start + got)] ^ (RangeFlipsBytes ? 0x20 : 0));
            if (received)
                *received += got;
            return got == length ? FetchResult::Complete : FetchResult::Incomplete;
        };
        io.FreeSpace = [this](const xString&) { return FreeBytes; };
        io.SameDisk = [this](const xString&, const xString&) { return OneDisk; };
        io.Now = [this] { return Clock += 1.0; };
        // The pause only records its length. It returns false once Stop is set, which lets the
        // caller abandon a wait.
        io.Pause = [this](uint32_t ms, const std::atomic<bool>& stop) {
            Pauses.push_back(ms);
            return !stop.load();
        };
        io.Workers = 3;
        return io;
    }
};

// Each test gets its own temporary launcher folder with the client folder Publish/ inside it. The
// status starts as Selected, as a selection leaves it.
class PackageDownloadTest : public testing::Test
{
protected:
    TempFolder Launcher{"download"};
    PackageJob Job;
    FakeServer Server;
    DownloadStatusRecord Status;
    std::atomic<bool> Stop{false};

    void SetUp() override
    {
        Job.ResourceBaseUrl = "http://res.example/";
        Job.PackageBaseName = "Startup1.0.3";
        Job.PackageName = "Startup1.0.3.pkg";
        Job.ManifestName = "Startup1.0.3.crc";
        Job.LauncherFolder = Launcher.Path();
        Job.ClientFolder = Launcher / "Publish/";
        MakeDirectory(Job.ClientFolder, true);
        Status.State = DownloadState::Selected;
    }

    // The package and manifest bytes are served under the job's package and manifest names.
    void Publish(const BuiltPackage& built)
    {
        Server.Files["Startup1.0.3.pkg"] = built.Package;
        Server.Files["Startup1.0.3.crc"] = std::string(reinterpret_cast<const char*>(built.Manifest.Data()), built.Manifest.Size());
    }

    // Io is rebuilt on every run, so the run sees the Server flags as they are at that moment.
    // RunPackageJob returns 0 in most of these tests even when the run fails, so the outcome is
    // read from Status.
    uint32_t Run() { return RunPackageJob(Job, Server.Io(), Status, Stop); }

    // The sample files and a large one, published and installed as published.
    BuiltPackage PublishInstalled(std::vector<SourceFile>& files)
    {
        // A large file that stays current keeps the damaged share small, so runs over this client
        // choose the partial download.
        files.push_back({"big.dat", SampleBytes(400000, 3), false, false});
        BuiltPackage built = BuildPackage(files);
        Publish(built);
        // Every file is written exactly as published, so the client starts out complete.
        for (const SourceFile& file : files)
            WriteText(Job.ClientFolder + X(file.Name.c_str()), file.Content);
        return built;
    }

    std::string Client(const char* name) { return ReadText(Job.ClientFolder + X(name)); }
};

// Covers an executable path, a non-ASCII folder and name, a nested data file, a compressible text
// and an empty file.
std::vector<SourceFile> SampleFiles()
{
    return {{"Bin/Win32/ReleaseStatic/Tolvar.exe", SampleBytes(70000, 1), true, false},
            {"資料/設定.ini", "[遊戲]\nname=Korvane\n", false, true},
            {"Data/Map/world.dat", SampleBytes(150000, 2), true, true},
            {"readme.txt", std::string(3000, 'r'), false, false},
            {"empty.bin", std::string(), false, false}};
}

TEST_F(PackageDownloadTest, FullDownloadBuildsAnEmptyClientFolder)
{
    const auto files = SampleFiles();
    Publish(BuildPackage(files, true));
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Status.State.load(), DownloadState::Done);
    EXPECT_EQ(Status.Failure.load(), DownloadFailure::NoFailure);
    EXPECT_TRUE(Status.FullDownloadDone.load());
    EXPECT_FALSE(Status.PartialDownloadDone.load());
    // A full download fetches the package exactly once and unpacks every entry from it.
    EXPECT_EQ(Server.FileFetches["Startup1.0.3.pkg"], 1);
    for (const SourceFile& file : files) {
        std::string written;
        ASSERT_TRUE(ReadBytes(Job.ClientFolder + X(file.Name.c_str()), written)) << file.Name;
        EXPECT_EQ(written, file.Content) << file.Name;
        // No .ktmp temporary may remain beside any written file.
        EXPECT_FALSE(Exists(Job.ClientFolder + X(file.Name.c_str()) + u".ktmp"));
    }
    // BytesPerSecond can be positive because the fake clock always advances between reads.
    EXPECT_GT(Status.BytesPerSecond.load(), 0.0);
}

TEST_F(PackageDownloadTest, PartialDownloadRepairsDamagedFilesOnly)
{
    auto files = SampleFiles();
    PublishInstalled(files);
    // Missing, truncated and altered files; an extra file the manifest does not list.
    GetFileSystem().DeleteFile(Job.ClientFolder + X("readme.txt"));
    WriteText(Job.ClientFolder + X("資料/設定.ini"), "[遊戲]\n");
    std::string altered = files[2].Content;
    altered[100] ^= 1;
    WriteText(Job.ClientFolder + X("Data/Map/world.dat"), altered);
    WriteText(Job.ClientFolder + X("extra/notes.txt"), "mine");

    // The package is never fetched: only the damaged entries come by range. The unlisted file in
    // extra/ is left as it was.
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Status.State.load(), DownloadState::Done);
    EXPECT_TRUE(Status.PartialDownloadDone.load());
    EXPECT_EQ(Server.FileFetches.count("Startup1.0.3.pkg"), 0u);
    for (const SourceFile& file : files)
        EXPECT_EQ(Client(file.Name.c_str()), file.Content) << file.Name;
    EXPECT_EQ(Client("extra/notes.txt"), "mine");
    // Received equals the total, so failed or repeated bytes are not counted twice.
    EXPECT_EQ(uint64_t(Status.TotalBytes.load()), Status.ReceivedBytes.load());
    // Three stale entries, each fetched by its own range(s).
    EXPECT_EQ(Server.Ranges.size(), 3u);
}

TEST_F(PackageDownloadTest, ChoiceBetweenFullAndPartialWeighsHalfThePackage)
{
    // Entries of data size 100, 200 and 300.
    const std::vector<SourceFile> files = {{"a", std::string(100, 'a'), false, false},
                                           {"b", std::string(200, 'b'), false, false},
                                           {"c", std::string(300, 'c'), false, false}};
    Publish(BuildPackage(files));
    // a and b are current and only c is stale, leaving 300 stale bytes against a 600-byte package.
    WriteText(Job.ClientFolder + X("a"), files[0].Content);
    WriteText(Job.ClientFolder + X("b"), files[1].Content);
    EXPECT_EQ(Run(), 0u);  // 300 > 300 is false: partial
    EXPECT_TRUE(Status.PartialDownloadDone.load());
    EXPECT_EQ(Status.TotalBytes.load(), 300);
    // The only range starts after a and b (100 + 200 = 300) and covers c's 300 bytes.
    EXPECT_EQ(Server.Ranges, (std::vector<std::pair<uint64_t, uint64_t>>{{300, 300}}));

    // A fresh status record, so flags from the first run do not carry into the second.
    DownloadStatusRecord second;
    GetFileSystem().DeleteFile(Job.ClientFolder + X("b"));
    GetFileSystem().DeleteFile(Job.ClientFolder + X("c"));
    EXPECT_EQ(RunPackageJob(Job, Server.Io(), second, Stop), 0u);  // 500 > 300: full
    EXPECT_TRUE(second.FullDownloadDone.load());
    // What a full download fetches is the whole package, and the counter never passes it.
    EXPECT_EQ(second.TotalBytes.load(), 600);
    EXPECT_EQ(second.ReceivedBytes.load(), 600u);
    EXPECT_EQ(Client("b"), files[1].Content);
    EXPECT_EQ(Client("c"), files[2].Content);
}

TEST_F(PackageDownloadTest, HashDecidesWhenPresentAndCrcOtherwise)
{
    const std::string content = "client data";
    const uint32_t hash = XxHash32(content.data(), content.size());
    // The XML is written by hand: totalSize is two copies of the content, the root CRC is 0 and
    // both entries give the wrong CRC 12345. "hashed" starts at 0 and "upper" at content.size().
    // They differ only in the case of the hash attribute's name.
    const std::string xml = "<r totalSize=\"" + std::to_string(content.size() * 2) + "\" crc32c=\"0\">" +
                            FileElement("hashed", content.size(), 12345, 0, content.size(), 0,
                                        " xx=\"" + std::to_string(hash) + "\"") +
                            FileElement("upper", content.size(), 12345, content.size(), content.size(), 0,
                                        " XX=\"" + std::to_string(hash) + "\"") + "</r>";
    Server.Files["Startup1.0.3.crc"] = std::string(reinterpret_cast<const char*>(Pack(xml).Data()), Pack(xml).Size());
    // The package holds two copies of the content, so both entries' offsets point at real bytes.
    Server.Files["Startup1.0.3.pkg"] = content + content;
    WriteText(Job.ClientFolder + X("hashed"), content);
    WriteText(Job.ClientFolder + X("upper"), content);
    EXPECT_EQ(Run(), 0u);
    // "hashed" is current by its xxHash32 despite the wrong CRC; "upper" is checked by the CRC.
    EXPECT_EQ(Server.Ranges, (std::vector<std::pair<uint64_t, uint64_t>>{{content.size(), content.size()}}));
}

TEST_F(PackageDownloadTest, StoredPackageThatVerifiesIsNotFetchedAgain)
{
    const auto files = SampleFiles();
    const BuiltPackage built = BuildPackage(files);
    Publish(built);
    // The package is kept beside the launcher before the run, unchanged from the published one.
    WriteText(Job.LauncherFolder + X("Startup1.0.3.pkg"), built.Package);
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Status.State.load(), DownloadState::Done);
    EXPECT_EQ(Server.FileFetches.count("Startup1.0.3.pkg"), 0u);
    EXPECT_TRUE(Server.Ranges.empty());
    // The whole kept package counts as kept bytes, and no package fetch or range is made.
    EXPECT_EQ(Status.KeptBytes.load(), uint64_t(built.Package.size()));
    for (const SourceFile& file : files)
        EXPECT_EQ(Client(file.Name.c_str()), file.Content) << file.Name;
}

// A repair takes what the kept package holds before it fetches anything; entries the kept package
// holds other bytes for (an older publish) are fetched as before.
TEST_F(PackageDownloadTest, RepairsUseTheKeptPackageFirst)
{
    auto files = SampleFiles();
    const BuiltPackage built = PublishInstalled(files);
    WriteText(Job.ClientFolder + X("readme.txt"), "damaged");
    WriteText(Job.ClientFolder + X("資料/設定.ini"), "damaged");
    // The kept package holds readme.txt's bytes but other bytes where 資料/設定.ini lies.
    std::string kept = built.Package;
    PackageManifest manifest;
    xNarrowString error;
    ASSERT_TRUE(ReadManifestXml(reinterpret_cast<const uint8_t*>(built.ManifestXml.data()), built.ManifestXml.size(),
                                ManifestReading::Launcher, manifest, error));
    const PackageEntry* settings = nullptr;
    for (const PackageEntry& entry : manifest.Entries)
        if (entry.Name == X("資料/設定.ini"))
            settings = &entry;
    ASSERT_NE(settings, nullptr);
    // One byte in the middle of the settings entry's data is flipped in the kept copy. That entry
    // must then come by range, while readme.txt is still taken from the kept package.
    kept[settings->Start + settings->DataSize / 2] ^= 0x40;
    WriteText(Job.LauncherFolder + X("Startup1.0.3.pkg"), kept);

    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Status.State.load(), DownloadState::Done);
    for (const SourceFile& file : files)
        EXPECT_EQ(Client(file.Name.c_str()), file.Content) << file.Name;
    // Exactly one range is made, and it is the settings entry's own start and data size; received
    // bytes count only that range.
    EXPECT_EQ(Server.Ranges, (std::vector<std::pair<uint64_t, uint64_t>>{{settings->Start, settings->DataSize}}));
    EXPECT_EQ(Status.ReceivedBytes.load(), uint64_t(settings->DataSize));
    EXPECT_GT(Status.KeptBytes.load(), 0u);
}

// The package and the entries written from it share one disk: both must fit before a byte comes.
TEST_F(PackageDownloadTest, OneDiskMustHoldThePackageAndTheFilesTogether)
{
    const BuiltPackage built = BuildPackage(SampleFiles());
    Publish(built);
    uint64_t filesBytes = 0;
    for (const SourceFile& file : SampleFiles())
        filesBytes += file.Content.size();
    // Free space holds the package or the files alone, with 1000 to spare, but not both, so a
    // single disk must stop the run before any fetch.
    Server.FreeBytes = std::max<uint64_t>(built.Package.size(), filesBytes) + 1000;
    Server.OneDisk = true;
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Status.Failure.load(), DownloadFailure::NoDiskSpace);
    EXPECT_EQ(Server.FileFetches.count("Startup1.0.3.pkg"), 0u);

    // Two disks that each hold their part; or one disk whose package is kept already.
    for (bool kept : {false, true}) {
        DownloadStatusRecord status;
        // First pass: two disks, each with room for its part. Second pass: one disk, but the
        // package is already kept, so only the files need room.
        Server.OneDisk = kept;
        if (kept)
            WriteText(Job.LauncherFolder + X("Startup1.0.3.pkg"), built.Package);
        EXPECT_EQ(RunPackageJob(Job, Server.Io(), status, Stop), 0u);
        EXPECT_EQ(status.State.load(), DownloadState::Done) << kept;
        // The client folder is emptied between passes so each run starts from the same empty
        // client.
        RemoveTree(Job.ClientFolder);
        MakeDirectory(Job.ClientFolder, true);
    }
}

TEST_F(PackageDownloadTest, BadPackageFetchesArePacedBoundedAndVisible)
{
    const auto files = SampleFiles();
    Publish(BuildPackage(files));
    WriteText(Job.ClientFolder + X("readme.txt"), "old");
    Server.CorruptPackage = true;
    EXPECT_EQ(Run(), 0u);
    // With every package corrupted, the run makes five fetches and the waits between them double
    // from 1000 ms, which gives four pauses for five attempts.
    EXPECT_EQ(Server.FileFetches["Startup1.0.3.pkg"], 5);
    EXPECT_EQ(Server.Pauses, (std::vector<uint32_t>{1000, 2000, 4000, 8000}));
    EXPECT_EQ(Status.Failure.load(), DownloadFailure::PackageGaveUp);
    EXPECT_NE(Status.State.load(), DownloadState::Done);
    EXPECT_FALSE(Status.FullDownloadDone.load());
    EXPECT_EQ(Client("readme.txt"), "old");  // nothing unpacked from a bad package
}

TEST_F(PackageDownloadTest, RefusedEntriesAreNeverWritten)
{
    const auto files = SampleFiles();
    BuiltPackage base = BuildPackage(files);
    const uint64_t size = base.Package.size();
    // Unsafe names pointing at real data, and entries whose data lies outside the package.
    std::string extra = FileElement("../escaped.txt", 10, 0, 0, 10, 0) + FileElement("/tmp/abs.txt", 10, 0, 0, 10, 0) +
                        FileElement("C:/drive.txt", 10, 0, 0, 10, 0) + FileElement("sub/../../up.txt", 10, 0, 0, 10, 0) +
                        FileElement("..\\back.txt", 10, 0, 0, 10, 0) + FileElement("NUL.txt", 10, 0, 0, 10, 0) +
                        FileElement("outside.bin", 10, 0, size - 5, 10, 0) + FileElement("stored.bin", 20, 0, 0, 10, 0) +
                        FileElement("PackageLock.ins", 10, 0, 0, 10, 0);
    // The extra elements are added to the manifest of an otherwise normal package.
    Publish(BuildPackage(files, false, extra));
    EXPECT_EQ(Run(), 0u);
    // The client is not complete as the manifest has it: never Done.
    EXPECT_NE(Status.State.load(), DownloadState::Done);
    EXPECT_EQ(Status.Failure.load(), DownloadFailure::EntriesRefused);
    // All nine extra entries are refused; the sample entries are not.
    EXPECT_EQ(Status.EntriesRefused.load(), 9u);
    // Names that climb out of the client folder must not land in the launcher folder above it
    // either.
    EXPECT_FALSE(Exists(Launcher / "escaped.txt"));
    EXPECT_FALSE(Exists(Launcher / "up.txt"));
    EXPECT_FALSE(Exists(Launcher / "back.txt"));
    EXPECT_FALSE(Exists(Job.ClientFolder + X("outside.bin")));
    EXPECT_FALSE(Exists(Job.ClientFolder + X("stored.bin")));
    EXPECT_FALSE(Exists(Job.ClientFolder + X("PackageLock.ins")));
    EXPECT_EQ(Client("readme.txt"), files[3].Content);  // the good entries still arrive
}

TEST_F(PackageDownloadTest, ManifestProblems)
{
    // Not well-formed XML, or no root element with the package's size and checksum: no manifest,
    // which is never an empty client.
    for (const char* text : {"<Package totalSize=\"1\"><file name=", "", "<html><body/></html>", "junk"}) {
        DownloadStatusRecord status;
        ByteVector packed = Pack(text);
        // Each bad text is packed as a manifest would be, so it decodes and then fails to parse.
        Server.Files["Startup1.0.3.crc"] = std::string(reinterpret_cast<const char*>(packed.Data()), packed.Size());
        EXPECT_EQ(RunPackageJob(Job, Server.Io(), status, Stop), 0u) << text;
        EXPECT_NE(status.State.load(), DownloadState::Done) << text;
        EXPECT_EQ(status.Failure.load(), DownloadFailure::ManifestMissing) << text;
        EXPECT_FALSE(status.ManifestFound.load()) << text;
        // A manifest that fails to parse is never stored beside the launcher.
        EXPECT_FALSE(Exists(Job.LauncherFolder + X("Startup1.0.3.crc"))) << text;
    }

    // A stored manifest that is not an Lzma86 stream: exit code -1 and the state stays as the
    // selection left it.
    DownloadStatusRecord second;
    second.State = DownloadState::Selected;
    // The server has no manifest and the only one left is the stored file, which cannot be
    // decoded.
    Server.Files.erase("Startup1.0.3.crc");
    WriteText(Job.LauncherFolder + X("Startup1.0.3.crc"), "short");
    EXPECT_EQ(RunPackageJob(Job, Server.Io(), second, Stop), 0xFFFFFFFFu);
    // The state stays as the selection left it, because the run never reaches a state of its own.
    EXPECT_EQ(second.State.load(), DownloadState::Selected);
    EXPECT_EQ(second.Failure.load(), DownloadFailure::ManifestUndecodable);
}

TEST_F(PackageDownloadTest, FetchedManifestThatDoesNotParseNeverReplacesTheStoredOne)
{
    const auto files = SampleFiles();
    const BuiltPackage built = BuildPackage(files);
    Publish(built);
    for (const SourceFile& file : files)
        WriteText(Job.ClientFolder + X(file.Name.c_str()), file.Content);
    // A good stored manifest is written first, so there is one to fall back on when the fetched
    // one fails.
    WriteBytes(Job.LauncherFolder + X("Startup1.0.3.crc"), built.Manifest);
    WriteText(Job.ClientFolder + X("readme.txt"), "damaged");
    // Zero bytes decode to an empty text, which has no root element.
    Server.Files["Startup1.0.3.crc"] = std::string(4096, '\0');
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Status.State.load(), DownloadState::Done);
    EXPECT_EQ(Client("readme.txt"), files[3].Content);  // repaired by the stored manifest
    std::string stored;
    ASSERT_TRUE(ReadBytes(Job.LauncherFolder + X("Startup1.0.3.crc"), stored));
    // The stored manifest is byte for byte what was published, not the zero-filled answer.
    EXPECT_EQ(stored, std::string(reinterpret_cast<const char*>(built.Manifest.Data()), built.Manifest.Size()));
}

TEST_F(PackageDownloadTest, RangesThatDoNotMatchLeaveTheOldFileInPlace)
{
    struct Case
    {
        const char* Name;
        uint64_t ShortBy;
        bool FlipsBytes;
        size_t Fetches;  // a short range is fetched again; bytes that came whole are not
        DownloadFailure Failure;  // bytes that never came whole: the download gave up
    } cases[] = {{"short range", 10, false, 3, DownloadFailure::RangesGaveUp},
                 {"other bytes", 0, true, 1, DownloadFailure::FilesNotWritten}};
    // Server flags persist between cases, so both flags are set and the range log is cleared on
    // every pass.
    for (const Case& c : cases) {
        auto files = SampleFiles();
        Publish(BuildPackage(files));
        for (const SourceFile& file : files)
            WriteText(Job.ClientFolder + X(file.Name.c_str()), file.Content);
        WriteText(Job.ClientFolder + X("readme.txt"), "old readme");
        Server.RangeShortBy = c.ShortBy;
        Server.RangeFlipsBytes = c.FlipsBytes;
        Server.Ranges.clear();
        DownloadStatusRecord status;
        EXPECT_EQ(RunPackageJob(Job, Server.Io(), status, Stop), 0u) << c.Name;
        EXPECT_EQ(Client("readme.txt"), "old readme") << c.Name;
        // The failed write leaves no .ktmp temporary behind.
        EXPECT_FALSE(Exists(Job.ClientFolder + X("readme.txt.ktmp"))) << c.Name;
        EXPECT_EQ(status.Failure.load(), c.Failure) << c.Name;
        // Only readme.txt failed; the other files were current and were not touched.
        EXPECT_EQ(status.FilesFailed.load(), 1u) << c.Name;
        EXPECT_NE(status.State.load(), DownloadState::Done) << c.Name;
        EXPECT_EQ(Server.Ranges.size(), c.Fetches) << c.Name;
    }
}

TEST_F(PackageDownloadTest, FailedRangeIsFetchedAgainWithinTheRun)
{
    auto files = SampleFiles();
    Publish(BuildPackage(files));
    for (const SourceFile& file : files)
        WriteText(Job.ClientFolder + X(file.Name.c_str()), file.Content);
    WriteText(Job.ClientFolder + X("readme.txt"), "old readme");
    // The first range answers Incomplete with half its bytes; the repeat after one 1000 ms pause
    // succeeds.
    Server.FailRanges = 1;
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Status.State.load(), DownloadState::Done);
    EXPECT_EQ(Client("readme.txt"), files[3].Content);
    EXPECT_EQ(Server.Pauses, std::vector<uint32_t>{1000});
    // The failed attempt's bytes are not counted: received never passes the total.
    EXPECT_EQ(Status.ReceivedBytes.load(), uint64_t(Status.TotalBytes.load()));
}

TEST_F(PackageDownloadTest, ManifestFetchIsTriedAgainButNotForAMissingFile)
{
    const auto files = SampleFiles();
    Publish(BuildPackage(files));
    // Two Unreachable answers then success: three manifest fetches, with pauses of 1000 and 2000
    // ms between them.
    Server.FailManifests = 2;
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Status.State.load(), DownloadState::Done);
    EXPECT_EQ(Server.FileFetches["Startup1.0.3.crc"], 3);
    EXPECT_EQ(Server.Pauses, (std::vector<uint32_t>{1000, 2000}));

    // A server that has no such manifest says so at once.
    Server.Files.erase("Startup1.0.3.crc");
    // The stored manifest is removed as well, so the run has nothing to fall back on.
    GetFileSystem().DeleteFile(Job.LauncherFolder + X("Startup1.0.3.crc"));
    Server.FileFetches.clear();
    Server.Pauses.clear();
    DownloadStatusRecord status;
    EXPECT_EQ(RunPackageJob(Job, Server.Io(), status, Stop), 0u);
    EXPECT_EQ(status.Failure.load(), DownloadFailure::ManifestMissing);
    // A NotFound answer ends the attempts at once: one fetch and no pause.
    EXPECT_EQ(Server.FileFetches["Startup1.0.3.crc"], 1);
    EXPECT_TRUE(Server.Pauses.empty());
}

TEST_F(PackageDownloadTest, RetriesOfARunAreBounded)
{
    // A large current file keeps the download partial while the others are stale.
    auto files = SampleFiles();
    files.push_back({"big.dat", SampleBytes(1000000, 5), false, false});
    Publish(BuildPackage(files));
    for (const SourceFile& file : files)
        WriteText(Job.ClientFolder + X(file.Name.c_str()), file.Name == "big.dat" ? file.Content : "stale");
    Server.FailRanges = 1000;
    PackageIo io = Server.Io();
    // The retry budget belongs to the whole run: two repeats shared by all stale files, not two
    // for each.
    io.MaxRetries = 2;
    EXPECT_EQ(RunPackageJob(Job, io, Status, Stop), 0u);
    EXPECT_TRUE(Status.PartialDownloadDone.load());
    EXPECT_EQ(Status.Failure.load(), DownloadFailure::RangesGaveUp);
    // Four files with data (the empty one needs no fetch): one fetch each, two repeated.
    EXPECT_EQ(Status.FilesFailed.load(), 4u);
    EXPECT_EQ(Server.Pauses.size(), 2u);
    // Four first fetches plus two repeats give six ranges.
    EXPECT_EQ(Server.Ranges.size(), 6u);
}

TEST_F(PackageDownloadTest, NotEnoughDiskSpaceStopsBeforeAnyFetch)
{
    Publish(BuildPackage(SampleFiles()));
    // 1000 free bytes cannot hold the sample client, so the run stops before any fetch or range.
    Server.FreeBytes = 1000;
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Status.Failure.load(), DownloadFailure::NoDiskSpace);
    EXPECT_NE(Status.State.load(), DownloadState::Done);
    EXPECT_EQ(Server.FileFetches.count("Startup1.0.3.pkg"), 0u);
    // Neither the package nor any range was requested.
    EXPECT_TRUE(Server.Ranges.empty());
}

TEST_F(PackageDownloadTest, TemporariesOfAKilledRunAreRemoved)
{
    const auto files = SampleFiles();
    Publish(BuildPackage(files));
    // A .ktmp under a client subfolder, a stray .ktmp at the client root, and two temporaries
    // named after the job's package beside the launcher.
    const xString leftovers[] = {Job.ClientFolder + X("Data/Map/world.dat.ktmp"), Job.ClientFolder + X("old.ktmp"),
                                 Job.LauncherFolder + X("Startup1.0.3.pkg.td"),
                                 Job.LauncherFolder + X("Startup1.0.3.pkg_2.td")};
    for (const xString& path : leftovers)
        WriteText(path, "left by a killed run");
    // A .td file that belongs to something other than the job's package.
    WriteText(Job.LauncherFolder + X("simhei.fnt.td"), "not the engine's");
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Status.State.load(), DownloadState::Done);
    for (const xString& path : leftovers)
        EXPECT_FALSE(Exists(path)) << N(path);
    // Cleanup removes only the job's own temporaries; the other .td file stays.
    EXPECT_TRUE(Exists(Job.LauncherFolder + X("simhei.fnt.td")));
}

TEST_F(PackageDownloadTest, StopEndsTheRunWithoutClaimingDone)
{
    Publish(BuildPackage(SampleFiles()));
    // Stop is set before the run starts, so the run must end as Stopped and never claim Done.
    Stop = true;
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Status.Failure.load(), DownloadFailure::Stopped);
    EXPECT_NE(Status.State.load(), DownloadState::Done);
}

TEST_F(PackageDownloadTest, WithoutClientFolderNothingIsWritten)
{
    Publish(BuildPackage(SampleFiles()));
    // An empty client folder path means there is nowhere to write: no fetch is made and the
    // failure says why.
    Job.ClientFolder = xString();
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Status.Failure.load(), DownloadFailure::NoClientFolder);
    EXPECT_NE(Status.State.load(), DownloadState::Done);
    EXPECT_EQ(Server.FileFetches.count("Startup1.0.3.pkg"), 0u);
}

TEST(PackageCheck, StreamedChecksumsMatchWholeFileChecksums)
{
    TempFolder folder("check");
    // Larger than one read, not a multiple of it.
    const std::string content = SampleBytes(kStreamChunkSize * 2 + 12345, 9);
    const xString path = folder / "大檔案.bin";
    WriteText(path, content);
    FileDigest digest;
    // Size and CRC alone first; HasHash is still unset.
    digest.Size = content.size();
    digest.Crc = Crc32c(content.data(), content.size(), 0);
    EXPECT_TRUE(IsFileCurrent(path, digest, nullptr));
    digest.HasHash = true;
    digest.Hash = XxHash32(content.data(), content.size());
    EXPECT_TRUE(IsFileCurrent(path, digest, nullptr));
    // With HasHash set the hash decides: the CRC still matches, yet one flipped hash bit fails the
    // file.
    digest.Hash ^= 1;
    EXPECT_FALSE(IsFileCurrent(path, digest, nullptr));
    digest.Hash ^= 1;
    // Both checksums match, but the wrong size alone fails the file.
    digest.Size += 1;
    EXPECT_FALSE(IsFileCurrent(path, digest, nullptr));
    MakeDirectory(folder / "a folder/", true);
    // A folder is never current, even against the largest possible size.
    digest.Size = ~uint64_t(0);
    EXPECT_FALSE(IsFileCurrent(folder / "a folder", digest, nullptr));
}

// One entry fed to the writer over an old file: what is on disk afterwards.
struct WriterCase
{
    const char* Name;
    // Exactly the bytes fed to the writer, in order: packed bytes for a compressed entry.
    std::string Data;       // the entry's package data as it arrives
    bool Compressed;
    // Whether Commit is expected to succeed and replace the old file.
    bool Commits;
};

TEST(EntryWriter, OnlyBytesOfTheManifestsSizeAndChecksumReplaceAFile)
{
    TempFolder folder("writer");
    const std::string content = SampleBytes(20000, 6);
    const ByteVector packed = Pack(content);
    const std::string compressed(reinterpret_cast<const char*>(packed.Data()), packed.Size());
    // A stream that announces (and really unpacks to) more than the manifest's size.
    const ByteVector bomb = Pack(content + content);
    std::string altered = content;
    altered[7] ^= 1;
    const WriterCase cases[] = {
        {"stored", content, false, true},
        {"compressed", compressed, true, true},
        {"other bytes", altered, false, false},
        {"short", content.substr(0, content.size() - 1), false, false},
        {"unpacks beyond the manifest size", std::string(reinterpret_cast<const char*>(bomb.Data()), bomb.Size()), true,
         false},
        {"not a stream", std::string(compressed.size(), 'x'), true, false},
    };
    for (const WriterCase& c : cases) {
        PackageEntry entry;
        entry.Name = X("Data/子資料夾/file.bin");
        entry.FileSize = uint32_t(content.size());
        entry.FileCrc = Crc32c(content.data(), content.size(), 0);
        // The manifest's data size is what arrives, except for the short one.
        entry.DataSize = uint32_t(c.Data.size() == content.size() - 1 ? content.size() : c.Data.size());
        entry.Compressed = c.Compressed;
        WriteText(folder / "Data/子資料夾/file.bin", "old");
        // The writer is opened, fed in any number of pieces and then committed. The old file
        // survives unless Commit returns true, and the .ktmp temporary is gone either way.
        EntryWriter writer(folder.Path(), entry);
        ASSERT_TRUE(writer.Open()) << c.Name;
        // In pieces, as ranges and package reads arrive.
        for (size_t at = 0; at < c.Data.size(); at += 7000)
            writer.Feed(reinterpret_cast<const uint8_t*>(c.Data.data()) + at, std::min<size_t>(7000, c.Data.size() - at));
        EXPECT_EQ(writer.Commit(), c.Commits) << c.Name;
        EXPECT_EQ(ReadText(folder / "Data/子資料夾/file.bin"), c.Commits ? content : "old") << c.Name;
        EXPECT_FALSE(Exists(folder / "Data/子資料夾/file.bin.ktmp")) << c.Name;
        // A refused entry reports a problem text and is not a local failure, since the fault lies
        // in the data it received.
        if (!c.Commits) {
            EXPECT_STRNE(writer.Problem(), "") << c.Name;
            EXPECT_FALSE(writer.FailedLocally()) << c.Name;
        }
    }
}

TEST(PackageFetch, PartsAreEvenAndNeverSmallerThanTheMinimum)
{
    struct Case
    {
        uint64_t Size;
        uint32_t Connections;
        size_t Parts;
    } cases[] = {{0, 4, 1}, {1000, 4, 1}, {kMinimumPackagePart * 2 - 1, 4, 1}, {kMinimumPackagePart * 2, 4, 2},
                 {kMinimumPackagePart * 100 + 3, 4, 4}, {kMinimumPackagePart * 100, 1, 1}, {kMinimumPackagePart * 9, 0, 1}};
    // Zero bytes, 1000 bytes and one byte short of two minimum parts each stay one part. Exactly
    // two minimums split in two. 100 minimums plus 3 are capped at 4 parts by the connections. One
    // connection, or none, gives one part.
    for (const Case& c : cases) {
        AlignedVector<PackagePart> parts = PlanPackageParts(c.Size, c.Connections);
        ASSERT_EQ(parts.Size(), c.Parts) << c.Size;
        uint64_t next = 0;
        for (const PackagePart& part : parts) {
            EXPECT_EQ(part.Start, next) << c.Size;
            // Every part of a split must be at least the minimum size; a single part may be
            // smaller.
            EXPECT_TRUE(c.Parts == 1 || part.End - part.Start >= kMinimumPackagePart) << c.Size;
            next = part.End;
        }
        // The parts must be back to back from 0, with the last ending at the package size.
        EXPECT_EQ(next, c.Size);
    }
}

TEST(PackageCheck, SpaceForEntriesCountsGrowthAndOneTemporaryFileBesideAnOldOne)
{
    TempFolder folder("space");
    WriteText(folder / "a", std::string(100, 'a'));
    WriteText(folder / "b", std::string(500, 'b'));
    PackageEntryList entries;
    // a (100 bytes on disk) becomes 300, b (500 on disk) becomes 200, and new/c does not exist
    // yet.
    for (auto [name, size] : {std::pair<const char*, uint32_t>{"a", 300}, {"b", 200}, {"new/c", 50}}) {
        PackageEntry entry;
        entry.Name = X(name);
        entry.FileSize = size;
        entries.PushBack(entry);
    }
    // a grows by 200, b shrinks (nothing), c is new (50); while a temporary file stands beside
    // the file it replaces the disk holds both: at most 200 more (b's new bytes beside its old
    // 500), and nothing more for c, which replaces nothing.
    EXPECT_EQ(SpaceForEntries(folder.Path(), entries), 200u + 50u + 200u);
    // A fresh client needs exactly its files.
    EXPECT_EQ(SpaceForEntries(folder / "fresh/", entries), 300u + 200u + 50u);
}

}  // namespace

// ---- A pinned publisher: the signed version index vouches for the manifest and every file ----

namespace {

std::string SigningFile(const char* name)
{
    // The file is read from the test signing folder in the build tree.
    return ReadText(BuildTreePath((std::string(KORVANE_TEST_SIGNING_DIR "/") + name).c_str()));
}

ByteVector Bytes(const std::string& text)
{
    // Each character becomes one byte, with no terminator.
    ByteVector bytes;
    bytes.Resize(text.size());
    std::copy(text.begin(), text.end(), bytes.begin());
    return bytes;
}

// The index of a built version and its signature by `signer` ("publisher", "other-publisher").
std::string IndexText(const BuiltPackage& built, const std::vector<SourceFile>& files, const char* version)
{
    // The index records the version, the size and SHA-256 of the manifest and of the package, and
    // each file's size and SHA-256 by name. The formatted text is what gets signed.
    VersionIndex index;
    index.Version = version;
    index.Manifest = {built.Manifest.Size(), Sha256(built.Manifest.Data(), built.Manifest.Size())};
    index.Package = {built.Package.size(), Sha256(built.Package.data(), built.Package.size())};
    for (const SourceFile& file : files)
        index.Entries.PushBack({file.Name.c_str(), {file.Content.size(), Sha256(file.Content.data(), file.Content.size())}, {}});
    return FormatVersionIndex(index).CStr();
}

bool Sign(const std::string& text, const char* signer, std::string& signature)
{
    // The signer's certificate and key are read from signer.crt and signer.key.
    SigningIdentity identity{Bytes(SigningFile((std::string(signer) + ".crt").c_str())),
                             Bytes(SigningFile((std::string(signer) + ".key").c_str()))};
    ByteVector out;
    xNarrowString error;
    if (!SignDetached(reinterpret_cast<const uint8_t*>(text.data()), text.size(), identity, out, error))
        return false;
    // The signature is written only when signing succeeded.
    signature.assign(out.begin(), out.end());
    return true;
}

class PinnedDownloadTest : public PackageDownloadTest
{
protected:
    std::vector<SourceFile> Files{{"Bin/game.dll", RandomBytes(6000, 9), false, false},
                                  {"資料/設定.ini", "[遊戲]\nname=Korvane\n", false, true},
                                  {"Data/world.dat", SampleBytes(9000, 2), true, false}};
    BuiltPackage Built;

    void SetUp() override
    {
        PackageDownloadTest::SetUp();
        Job.Version = "1.0.3";
        Job.PublisherPinned = true;
        // The first 64 characters of the pin file are parsed as a SHA-256 into the job's publisher
        // pin.
        std::string pin = SigningFile("publisher.sha256");
        ASSERT_TRUE(ParseSha256(xNarrowString(pin.substr(0, 64).c_str()), Job.Publisher));
        Built = BuildPackage(Files);
        Publish(Built);
        std::string signature;
        // A build that cannot sign skips every pinned test instead of failing it.
        if (!Sign("probe", "publisher", signature))
            GTEST_SKIP() << "this build's publishing library does not sign";
        PublishIndex(IndexText(Built, Files, "1.0.3"), "publisher");
    }

    // The index and its detached signature are served beside the manifest under the job's version.
    void PublishIndex(const std::string& text, const char* signer)
    {
        std::string signature;
        ASSERT_TRUE(Sign(text, signer, signature));
        Server.Files["Startup1.0.3.idx"] = text;
        Server.Files["Startup1.0.3.idx.sig"] = signature;
    }

    // The package with game.dll's bytes replaced by others of the same length and CRC-32C.
    std::string ForgedPackage() const
    {
        std::string package = Built.Package;
        const std::string& original = Files[0].Content;
        // Searching for game.dll's bytes finds where its entry sits in the package.
        size_t start = package.find(original);
        EXPECT_NE(start, std::string::npos);
        // "MZ evil code" is 12 characters, so the forgery keeps the original length.
        std::string forged = "MZ evil code" + original.substr(12);
        // The CRC-32C is forced back to the original's, so only a stronger hash can tell the two
        // apart.
        ForgeCrc32c(forged, Crc32c(original.data(), original.size(), 0));
        EXPECT_EQ(Crc32c(forged.data(), forged.size(), 0), Crc32c(original.data(), original.size(), 0));
        // The replacement is in place and the same length, so every entry offset and the package
        // size stay the same.
        return package.replace(start, forged.size(), forged);
    }

    // True when neither a client file nor its .ktmp temporary exists.
    bool NoClientFileWritten()
    {
        for (const SourceFile& file : Files)
            if (Exists(Job.ClientFolder + X(file.Name.c_str())) || Exists(Job.ClientFolder + X(file.Name.c_str()) + u".ktmp"))
                return false;
        return true;
    }
};

}  // namespace

TEST_F(PinnedDownloadTest, SignedVersionInstallsExactly)
{
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Status.State.load(), DownloadState::Done);
    for (const SourceFile& file : Files)
        EXPECT_EQ(Client(file.Name.c_str()), file.Content) << file.Name;
}

TEST_F(PinnedDownloadTest, ForgedEntryWithTheSameCrcNeverLands)
{
    // Both ways in: the whole package (its CRC-32C is unchanged too) and game.dll's range alone.
    for (bool partial : {false, true}) {
        SCOPED_TRACE(partial ? "partial download" : "full download");
        // Each pass starts with a clean status and without a kept package, so the forged package
        // must really be fetched.
        Status.ResetForRun();
        DeleteFileChecked(Job.LauncherFolder + u"Startup1.0.3.pkg", false, false);
        for (const SourceFile& file : Files)
            WriteText(Job.ClientFolder + X(file.Name.c_str()), partial ? file.Content : std::string());
        WriteText(Job.ClientFolder + X("Bin/game.dll"), "old game.dll");
        Server.Files["Startup1.0.3.pkg"] = ForgedPackage();

        Job.PublisherPinned = false;  // without a pin the forgery passes: the fixture forges for real
        EXPECT_EQ(Run(), 0u);
        // Without a pin the forgery lands, which shows that the forged bytes do pass the CRC
        // check.
        EXPECT_EQ(Client("Bin/game.dll").substr(0, 12), "MZ evil code");

        Status.ResetForRun();
        DeleteFileChecked(Job.LauncherFolder + u"Startup1.0.3.pkg", false, false);
        WriteText(Job.ClientFolder + X("Bin/game.dll"), "old game.dll");
        Job.PublisherPinned = true;
        // With the pin the same forgery is refused as not verified, and the old game.dll stays.
        EXPECT_EQ(Run(), 0u);
        EXPECT_EQ(Status.Failure.load(), DownloadFailure::NotVerified);
        EXPECT_NE(Status.State.load(), DownloadState::Done);
        EXPECT_EQ(Client("Bin/game.dll"), "old game.dll");
        EXPECT_FALSE(Exists(Job.ClientFolder + X("Bin/game.dll.ktmp")));
    }
}

TEST_F(PinnedDownloadTest, UnverifiedIndexOrManifestIsRefusedBeforeAnythingIsFetchedOrWritten)
{
    const std::string good = IndexText(Built, Files, "1.0.3");
    const std::string signedManifest = Server.Files["Startup1.0.3.crc"];
    // The manifest of a package holding only game.dll, which the signed index does not describe.
    const ByteVector otherManifest = BuildPackage({Files[0]}).Manifest;
    struct Case
    {
        const char* What;
        std::function<void()> Serve;
    } cases[] = {
        {"another signer", [&] { PublishIndex(good, "other-publisher"); }},
        {"no signature", [&] { Server.Files.erase("Startup1.0.3.idx.sig"); }},
        {"no index", [&] { Server.Files.erase("Startup1.0.3.idx"); }},
        {"index altered after signing",
         [&] {
             PublishIndex(good, "publisher");
             Server.Files["Startup1.0.3.idx"] = good + "file 1 " + std::string(64, '0') + " extra\n";
         }},
        {"index of another version", [&] { PublishIndex(IndexText(Built, Files, "1.0.2"), "publisher"); }},
        {"manifest not the signed one",
         [&] {
             PublishIndex(good, "publisher");
             Server.Files["Startup1.0.3.crc"] = std::string(otherManifest.begin(), otherManifest.end());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // A fresh launcher folder for each case, so no stored manifest or index survives from an
        // earlier case.
        TempFolder launcher{"pinned"};
        Job.LauncherFolder = launcher.Path();
        // The good manifest and a good signed index are restored before each case spoils them.
        Server.Files["Startup1.0.3.crc"] = signedManifest;
        PublishIndex(good, "publisher");
        c.Serve();
        Status.ResetForRun();
        Server.Ranges.clear();
        Server.FileFetches.clear();
        EXPECT_EQ(Run(), 0u);
        EXPECT_EQ(Status.Failure.load(), DownloadFailure::NotVerified);
        // Refusal comes before any package fetch, range or client write.
        EXPECT_EQ(Server.FileFetches.count("Startup1.0.3.pkg"), 0u);
        EXPECT_TRUE(Server.Ranges.empty());
        EXPECT_TRUE(NoClientFileWritten());
    }
}

TEST_F(PinnedDownloadTest, WithoutAPinAnUnsignedServerStillWorksWithOneWarning)
{
    Server.Files.erase("Startup1.0.3.idx");
    Server.Files.erase("Startup1.0.3.idx.sig");
    Job.PublisherPinned = false;
    LogCapture log;
    EXPECT_EQ(Run(), 0u);
    EXPECT_EQ(Status.State.load(), DownloadState::Done);
    EXPECT_EQ(Client("Bin/game.dll"), Files[0].Content);
    size_t warnings = 0;
    for (const std::string& line : log.Lines())
        warnings += line.find("no publisher is pinned") != std::string::npos ? 1 : 0;
    EXPECT_EQ(warnings, 1u);
}

namespace {

// How the first of two mirrors answers each kind of request: Complete serves its own copy of the
// files (damaged where the case says so), anything else fails with that result.
struct MirrorCase
{
    const char* What;
    bool Partial;  // a repair by ranges, else a full download into an empty folder
    // What the first mirror answers to manifest requests.
    FetchResult Manifest;
    FetchResult Package;  // the whole package and its ranges
    bool WrongBytes;      // the first mirror's package (and ranges) carry other bytes
};

// The job's mirrors: "http://bad/" first, then the fixture's good server.
class MirrorDownloadTest : public PackageDownloadTest
{
protected:
    FakeServer Bad;
    std::map<std::string, int> BadRequests;  // by kind: "crc", "pkg", "range"

    // Requests whose URL starts with this prefix go to the first mirror.
    static bool IsBad(const xNarrowString& url) { return url.StartsWith(xNarrowString("http://bad/")); }

    PackageIo MirroredIo(const MirrorCase& c)
    {
        // The first mirror serves a copy of the good server's files, damaged only when the case
        // asks for wrong bytes.
        Bad.Files = Server.Files;
        Bad.CorruptPackage = c.WrongBytes;
        Bad.RangeFlipsBytes = c.WrongBytes;
        PackageIo good = Server.Io();
        PackageIo bad = Bad.Io();
        // Every callback not replaced below comes from the good server's io. The replacements
        // capture c, good and bad by value, so they stay valid after this function returns; this
        // is captured only to count BadRequests.
        PackageIo io = good;
        io.FetchManifest = [this, c, good, bad](const xNarrowString& url, const xString& folder, uint64_t limit,
                                                const std::function<bool(const xString&)>& accept) {
            if (!IsBad(url))
                return good.FetchManifest(url, folder, limit, accept);
            ++BadRequests["crc"];
            // Only a Complete case goes on to the first mirror's own io; any other result is
            // returned as it is.
            return c.Manifest == FetchResult::Complete ? bad.FetchManifest(url, folder, limit, accept) : c.Manifest;
        };
        io.FetchPackage = [this, c, good, bad](const xNarrowString& url, const xString& destination, const FileDigest& digest,
                                               const PackageFetchProgress& progress, const std::atomic<bool>& stop,
                                               const char*& problem) {
            if (!IsBad(url))
                return good.FetchPackage(url, destination, digest, progress, stop, problem);
            ++BadRequests["pkg"];
            return c.Package == FetchResult::Complete ? bad.FetchPackage(url, destination, digest, progress, stop, problem)
                                                      : c.Package;
        };
        io.FetchRange = [this, c, good, bad](const xNarrowString& url, uint64_t start, uint64_t length, ByteVector& out,
                                             std::atomic<uint64_t>* received) {
            if (!IsBad(url))
                return good.FetchRange(url, start, length, out, received);
            ++BadRequests["range"];
            // Ranges share the package's answer, so a case that breaks the package breaks its
            // ranges too.
            return c.Package == FetchResult::Complete ? bad.FetchRange(url, start, length, out, received) : c.Package;
        };
        return io;
    }

    // The first mirror comes first, then the job's own base URL.
    void UseMirrors()
    {
        Job.Mirrors = std::make_shared<MirrorSet>(xNarrowStringList{"http://bad/", Job.ResourceBaseUrl});
    }
};

}  // namespace

TEST_F(MirrorDownloadTest, AFailingFirstMirrorIsLeftAtOnceAndTheSecondInstallsExactly)
{
    const MirrorCase cases[] = {
        {"refused connection", false, FetchResult::Unreachable, FetchResult::Unreachable, false},
        {"503 for everything", true, FetchResult::Refused, FetchResult::Refused, false},
        {"package stalls", false, FetchResult::Complete, FetchResult::TooSlow, false},
        {"ranges reset", true, FetchResult::Complete, FetchResult::Incomplete, false},
        {"package of other bytes", false, FetchResult::Complete, FetchResult::Complete, true},
        {"ranges of other bytes", true, FetchResult::Complete, FetchResult::Complete, true},
        {"manifest missing", false, FetchResult::NotFound, FetchResult::Complete, false},
    };
    for (const MirrorCase& c : cases) {
        SCOPED_TRACE(c.What);
        TempFolder launcher{"mirrors"};
        Job.LauncherFolder = launcher.Path();
        Job.ClientFolder = launcher / "Publish/";
        MakeDirectory(Job.ClientFolder, true);
        auto files = SampleFiles();
        if (c.Partial) {
            PublishInstalled(files);
            WriteText(Job.ClientFolder + X("readme.txt"), "damaged");
            GetFileSystem().DeleteFile(Job.ClientFolder + X("資料/設定.ini"));
        } else {
            Publish(BuildPackage(files, true));
        }
        UseMirrors();
        Status.ResetForRun();
        Server.Pauses.clear();
        BadRequests.clear();
        EXPECT_EQ(RunPackageJob(Job, MirroredIo(c), Status, Stop), 0u);
        EXPECT_EQ(Status.State.load(), DownloadState::Done);
        EXPECT_EQ(Status.Failure.load(), DownloadFailure::NoFailure);
        EXPECT_EQ(c.Partial, Status.PartialDownloadDone.load());
        for (const SourceFile& file : files)
            EXPECT_EQ(Client(file.Name.c_str()), file.Content) << file.Name;
        // The first mirror was asked once and never again, and nobody waited for it: the run
        // lasts about one failed request longer than with the good mirror alone.
        int badTotal = 0;
        for (const auto& kind : BadRequests)
            badTotal += kind.second;
        // When the manifest fails, that is the only request made to the first mirror. When it
        // comes, one more request is made for the package or a range.
        EXPECT_EQ(badTotal, 1 + (c.Manifest == FetchResult::Complete ? 1 : 0));
        EXPECT_TRUE(Server.Pauses.empty());
        // The summary of left mirrors starts with the first mirror's address and an opening
        // parenthesis.
        EXPECT_TRUE(Job.Mirrors->LeftSummary().StartsWith(xNarrowString("http://bad/ (")));
        // After leaving the first mirror the set stays on the good one.
        EXPECT_EQ(std::string(Job.Mirrors->Current().CStr()), "http://res.example/");
    }
}

TEST_F(MirrorDownloadTest, AHealthyFirstMirrorServesEverything)
{
    auto files = SampleFiles();
    Publish(BuildPackage(files, true));
    UseMirrors();
    // The order is reversed, so the good server comes first and the first mirror is never needed.
    Job.Mirrors = std::make_shared<MirrorSet>(xNarrowStringList{Job.ResourceBaseUrl, "http://bad/"});
    // Even a mirror that would fail every request costs nothing if it is never reached.
    EXPECT_EQ(RunPackageJob(Job, MirroredIo({"", false, FetchResult::Unreachable, FetchResult::Unreachable, false}),
                            Status, Stop),
              0u);
    EXPECT_EQ(Status.State.load(), DownloadState::Done);
    EXPECT_TRUE(BadRequests.empty());
    EXPECT_TRUE(Job.Mirrors->LeftSummary().IsEmpty());
}

TEST_F(MirrorDownloadTest, WhenTheLastMirrorFailsTooTheRunGivesUpAsWithOneServer)
{
    auto files = SampleFiles();
    Publish(BuildPackage(files, true));
    Job.Mirrors = std::make_shared<MirrorSet>(xNarrowStringList{"http://bad/", "http://bad/2/"});
    // The manifest comes, but every package request is refused on both mirrors.
    const PackageIo io = MirroredIo({"", false, FetchResult::Complete, FetchResult::Refused, false});
    EXPECT_EQ(RunPackageJob(Job, io, Status, Stop), 0u);
    EXPECT_EQ(Status.Failure.load(), DownloadFailure::PackageGaveUp);
    // The last mirror had the fetches a single server has; then every mirror was left.
    EXPECT_EQ(BadRequests["pkg"], 1 + int(Server.Io().MaxPackageFetches));
    EXPECT_TRUE(Job.Mirrors->Exhausted());
}

TEST_F(PinnedDownloadTest, AMirrorWithForgedOrUnsignedFilesIsLeftForTheNext)
{
    const std::string good = IndexText(Built, Files, "1.0.3");
    struct Case
    {
        const char* What;
        bool Partial;
        std::function<void(FakeServer&)> Spoil;
    } cases[] = {
        {"forged package with the same CRC", false, [&](FakeServer& bad) { bad.Files["Startup1.0.3.pkg"] = ForgedPackage(); }},
        {"forged range with the same CRC", true, [&](FakeServer& bad) { bad.Files["Startup1.0.3.pkg"] = ForgedPackage(); }},
        {"index of another signer", false,
         [&](FakeServer& bad) {
             std::string signature;
             ASSERT_TRUE(Sign(good, "other-publisher", signature));
             bad.Files["Startup1.0.3.idx.sig"] = signature;
         }},
        {"no signature", false, [&](FakeServer& bad) { bad.Files.erase("Startup1.0.3.idx.sig"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TempFolder launcher{"pinned-mirrors"};
        Job.LauncherFolder = launcher.Path();
        Job.ClientFolder = launcher / "Publish/";
        for (const SourceFile& file : Files)
            WriteText(Job.ClientFolder + X(file.Name.c_str()), c.Partial ? file.Content : std::string());
        WriteText(Job.ClientFolder + X("Bin/game.dll"), "old game.dll");
        // Each case spoils its own copy of the server's files; the real server stays good.
        FakeServer bad;
        bad.Files = Server.Files;
        c.Spoil(bad);
        PackageIo good = Server.Io();
        PackageIo spoiled = bad.Io();
        // Requests under this prefix go to the spoiled copy and all others to the good server.
        auto pick = [](const xNarrowString& url) { return url.StartsWith(xNarrowString("http://bad/")); };
        PackageIo io = good;
        // [=] copies good, spoiled and pick into each callback, so the io stays valid for the
        // whole run.
        io.FetchManifest = [=](const xNarrowString& url, const xString& folder, uint64_t limit,
                               const std::function<bool(const xString&)>& accept) {
            return (pick(url) ? spoiled : good).FetchManifest(url, folder, limit, accept);
        };
        io.FetchPackage = [=](const xNarrowString& url, const xString& destination, const FileDigest& digest,
                              const PackageFetchProgress& progress, const std::atomic<bool>& stop, const char*& problem) {
            return (pick(url) ? spoiled : good).FetchPackage(url, destination, digest, progress, stop, problem);
        };
        io.FetchRange = [=](const xNarrowString& url, uint64_t start, uint64_t length, ByteVector& out,
                            std::atomic<uint64_t>* received) {
            return (pick(url) ? spoiled : good).FetchRange(url, start, length, out, received);
        };
        // The spoiled mirror comes first, so the run must leave it and finish on the job's own
        // server.
        Job.Mirrors = std::make_shared<MirrorSet>(xNarrowStringList{"http://bad/", Job.ResourceBaseUrl});
        Status.ResetForRun();
        EXPECT_EQ(RunPackageJob(Job, io, Status, Stop), 0u);
        EXPECT_EQ(Status.State.load(), DownloadState::Done);
        for (const SourceFile& file : Files)
            EXPECT_EQ(Client(file.Name.c_str()), file.Content) << file.Name;
        // At least the spoiled mirror is recorded as left.
        EXPECT_FALSE(Job.Mirrors->LeftSummary().IsEmpty());
    }
}
