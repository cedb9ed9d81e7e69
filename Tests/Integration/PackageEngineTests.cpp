// The package engine against nginx on 127.0.0.1: version selection over real version files, full
// and partial downloads that repair a damaged client folder, a stored package that is not fetched
// again, and refused entries. Each test publishes its own files below the served folder.
#include "Engine/Common/FileSystem.h"
#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"
#include "Launcher/LauncherShared/Module/Update/DownloadThread.h"
#include "Launcher/LauncherShared/Module/Update/PackageCheck.h"
#include "Launcher/LauncherShared/Module/Update/VersionLookup.h"
#include "Support/PackageFixture.h"
#include "Support/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace fixture;

namespace {

// Where a test's files are served from, and their base address.
struct Site
{
    // The served folder on disk, in the form `ToDirectoryPath` gives it, so that file names are
    // appended to it directly.
    xString Folder;
    // The same folder as nginx serves it; it ends in "/", so relative names such as
    // "Startup2.0.full.pkg" are appended without a separator.
    xNarrowString Url;
};

// Builds both halves from the fixture's environment under "engine/<name>/" and creates the folder,
// so each test publishes into a subfolder named for it.
Site MakeSite(const std::string& name)
{
    Site site;
    site.Folder = ToDirectoryPath(X((Env("KORVANE_TEST_HTTP_ROOT") + "/engine/" + name + "/").c_str()));
    site.Url = xNarrowString((Env("KORVANE_TEST_HTTP_URL") + "/engine/" + name + "/").c_str());
    MakeDirectory(site.Folder, true);
    return site;
}

// Writes the pair of names `JobFor` asks for: version "2.0.full" gives Startup2.0.full.pkg and
// Startup2.0.full.crc. A failed ASSERT here only leaves this helper, as gtest assertions do in a
// void function; the calling test goes on.
void PublishVersion(const Site& site, const std::string& version, const BuiltPackage& built)
{
    ASSERT_TRUE(WriteText(site.Folder + X("Startup" + version + ".pkg"), built.Package));
    ASSERT_TRUE(WriteBytes(site.Folder + X("Startup" + version + ".crc"), built.Manifest));
}

// Lookup I/O over the real downloader with a single attempt and a pause that returns true at once,
// so a missing or bad version file gives its answer immediately instead of after retries.
VersionLookupIo OneAttempt()
{
    VersionLookupIo io;
    io.FetchText = [](const xNarrowString& url) { return DownloadText(url); };
    io.Pause = [](uint32_t) { return true; };
    io.MaxAttempts = 1;
    return io;
}

// Five files that mix nested folders, Chinese names and sizes from 5000 to 900000 bytes; `Damage`
// relies on at least three entries and on the third being longer than 5000 bytes.
std::vector<SourceFile> ClientFiles()
{
    return {{"Bin/Win32/ReleaseStatic/Tolvar.exe", SampleBytes(300000, 11), true, false},
            {"Data/地圖/世界.dat", SampleBytes(900000, 12), true, true},
            {"Data/sound.bank", SampleBytes(120000, 13), false, true},
            {"設定.ini", "[遊戲]\nlanguage=zh-TW\n", false, false},
            {"readme.txt", std::string(5000, 'k'), true, false}};
}

// Derives every name from the version, matching `PublishVersion`; `launcherFolder` must end in a
// separator because "Publish/" is appended to it directly.
PackageJob JobFor(const Site& site, const std::string& version, const xString& launcherFolder)
{
    PackageJob job;
    job.ResourceBaseUrl = site.Url;
    job.PackageBaseName = xNarrowString(("Startup" + version).c_str());
    job.PackageName = job.PackageBaseName + ".pkg";
    job.ManifestName = job.PackageBaseName + ".crc";
    job.LauncherFolder = launcherFolder;
    job.ClientFolder = launcherFolder + u"Publish/";
    return job;
}

// Counts the package fetches made through the real downloader.
PackageIo CountingIo(int& packageFetches)
{
    // Keeps the default fetcher and wraps it; the counter is captured by reference, so the `int`
    // must outlive every use of the returned io.
    PackageIo io = DefaultPackageIo();
    auto fetch = io.FetchPackage;
    // Forwards every argument unchanged, including the disk-problem out-parameter, so only the
    // count differs from the default behaviour.
    io.FetchPackage = [fetch, &packageFetches](const xNarrowString& url, const xString& destination,
                                               const FileDigest& digest, const PackageFetchProgress& progress,
                                               const std::atomic<bool>& stop, const char*& diskProblem) {
        ++packageFetches;
        return fetch(url, destination, digest, progress, stop, diskProblem);
    };
    return io;
}

// Leaves four kinds of damage: the first file missing, the second cut to 1000 bytes, the third
// with one bit (0x20) flipped at byte 5000, and a file the manifest does not list, which the
// engine must leave untouched.
void Damage(const xString& client, const std::vector<SourceFile>& files)
{
    GetFileSystem().DeleteFile(client + X(files[0].Name.c_str()));                                  // missing
    WriteText(client + X(files[1].Name.c_str()), files[1].Content.substr(0, 1000));                 // truncated
    std::string altered = files[2].Content;
    altered[5000] ^= 0x20;
    WriteText(client + X(files[2].Name.c_str()), altered);                                          // altered (xx)
    WriteText(client + X("extra/mine.txt"), "not in the manifest");                                 // extra
}

void ExpectClientMatches(const xString& client, const std::vector<SourceFile>& files)
{
    for (const SourceFile& file : files)
        EXPECT_EQ(ReadText(client + X(file.Name.c_str())), file.Content) << file.Name;
}

TEST(PackageEngine, VersionSelectionOverRealVersionFiles)
{
    const Site site = MakeSite("versions");
    struct Case { const char* Body; const char* Sid; const char* Expected; };
    // A 2100-character key between the default and the 501 entry; "9.9.9" is found only if the
    // whole line is read.
    const std::string longLine = "default=1.2.0," + std::string(2100, 'x') + "=1,501=9.9.9";
    // Traced: "\r\n" ends the line, so "502=bad" is never read; a missing sid falls back to
    // default; " 501" with its space is another key; the first 501 wins; an empty value, a value
    // with a path in it, and a file without default all give "".
    const Case cases[] = {{"default=1.2.0,501=1.1.9\r\n502=bad", "501", "1.1.9"},
                          {"default=1.2.0,501=1.1.9\nsecond=line", "502", "1.2.0"},
                          {"default=1.2.0, 501=1.1.9", "501", "1.2.0"},
                          {"501=1.1.9,default=1.2.0,501=9.9.9", "501", "1.1.9"},
                          {longLine.c_str(), "501", "9.9.9"},  // the whole line counts, however long
                          {"default=1.2.0,501=", "501", ""},
                          {"default=../../escape", "", ""},
                          {"501=1.0", "501", ""}};
    int n = 0;
    for (const Case& c : cases) {
        // Each case needs its own subfolder, v0/, v1/ and so on, because the version file's name
        // is fixed.
        const std::string name = "v" + std::to_string(n++) + "/";
        MakeDirectory(site.Folder + X(name.c_str()), true);
        WriteText(site.Folder + X((name + "ClientVersionSID.txt").c_str()), c.Body);
        xString version = LookUpClientVersion(site.Url + xNarrowString(name.c_str()), xNarrowString(c.Sid), OneAttempt());
        EXPECT_EQ(N(version), c.Expected) << c.Body;
    }
    // No version file at all.
    EXPECT_TRUE(LookUpClientVersion(site.Url + "missing/", "", OneAttempt()).IsEmpty());
}

TEST(PackageEngine, FullDownloadRepairsADamagedClientFolder)
{
    const Site site = MakeSite("full");
    const auto files = ClientFiles();
    PublishVersion(site, "2.0.full", BuildPackage(files, true));
    TempFolder launcher("it-full");
    PackageJob job = JobFor(site, "2.0.full", launcher.Path());
    for (const SourceFile& file : files)
        WriteText(job.ClientFolder + X(file.Name.c_str()), file.Content);
    Damage(job.ClientFolder, files);  // most of the package's bytes are stale: a full download

    int fetches = 0;
    DownloadStatusRecord status;
    std::atomic<bool> stop{false};
    EXPECT_EQ(RunPackageJob(job, CountingIo(fetches), status, stop), 0u);
    EXPECT_EQ(status.State.load(), DownloadState::Done);
    EXPECT_EQ(status.Failure.load(), DownloadFailure::NoFailure);
    EXPECT_TRUE(status.FullDownloadDone.load());
    // One fetch of the whole package, because most of its bytes are stale.
    EXPECT_EQ(fetches, 1);
    ExpectClientMatches(job.ClientFolder, files);
    // The file outside the manifest survives a full download.
    EXPECT_EQ(ReadText(job.ClientFolder + X("extra/mine.txt")), "not in the manifest");

    // A second run finds everything current and fetches nothing.
    DownloadStatusRecord again;
    EXPECT_EQ(RunPackageJob(job, CountingIo(fetches), again, stop), 0u);
    EXPECT_EQ(again.State.load(), DownloadState::Done);
    EXPECT_EQ(again.TotalBytes.load(), 0);
    EXPECT_EQ(fetches, 1);
}

TEST(PackageEngine, FullDownloadThroughTheLaunchersOwnFolder)
{
    // The launcher keeps its packages beside its executable and fetches them with DownloadFile.
    const Site site = MakeSite("own");
    const auto files = ClientFiles();
    PublishVersion(site, "2.0.own", BuildPackage(files));
    TempFolder client("it-own");
    // The real launcher folder, not a temporary one, so the package and manifest left there are
    // deleted by hand at the end.
    PackageJob job = JobFor(site, "2.0.own", LauncherFolder());
    job.ClientFolder = client.Path();
    int fetches = 0;
    DownloadStatusRecord status;
    std::atomic<bool> stop{false};
    EXPECT_EQ(RunPackageJob(job, CountingIo(fetches), status, stop), 0u);
    EXPECT_EQ(status.State.load(), DownloadState::Done);
    EXPECT_EQ(fetches, 1);
    ExpectClientMatches(job.ClientFolder, files);
    EXPECT_TRUE(Exists(LauncherFolder() + X("Startup2.0.own.pkg")));
    GetFileSystem().DeleteFile(LauncherFolder() + X("Startup2.0.own.pkg"));
    GetFileSystem().DeleteFile(LauncherFolder() + X("Startup2.0.own.crc"));
}

TEST(PackageEngine, PartialDownloadRepairsADamagedClientFolder)
{
    const Site site = MakeSite("partial");
    auto files = ClientFiles();
    // Without this large, undamaged file the damaged files would be most of the package, as in the
    // full test.
    files.push_back({"Data/large.pak", SampleBytes(3000000, 14), false, false});  // keeps the stale share small
    PublishVersion(site, "2.0.part", BuildPackage(files));
    TempFolder launcher("it-part");
    PackageJob job = JobFor(site, "2.0.part", launcher.Path());
    for (const SourceFile& file : files)
        WriteText(job.ClientFolder + X(file.Name.c_str()), file.Content);
    Damage(job.ClientFolder, files);

    int fetches = 0;
    DownloadStatusRecord status;
    std::atomic<bool> stop{false};
    EXPECT_EQ(RunPackageJob(job, CountingIo(fetches), status, stop), 0u);
    EXPECT_EQ(status.State.load(), DownloadState::Done);
    EXPECT_TRUE(status.PartialDownloadDone.load());
    // No whole-package fetch: the stale files come through another path, and all the bytes planned
    // arrive, since `TotalBytes` equals `ReceivedBytes`.
    EXPECT_EQ(fetches, 0);
    EXPECT_EQ(uint64_t(status.TotalBytes.load()), status.ReceivedBytes.load());
    ExpectClientMatches(job.ClientFolder, files);
    // A partial download leaves no package file beside the launcher.
    EXPECT_FALSE(Exists(launcher / "Startup2.0.part.pkg"));
}

TEST(PackageEngine, StoredPackageThatVerifiesIsNotFetchedAgain)
{
    const Site site = MakeSite("stored");
    const auto files = ClientFiles();
    const BuiltPackage built = BuildPackage(files);
    PublishVersion(site, "2.0.stored", built);
    TempFolder launcher("it-stored");
    PackageJob job = JobFor(site, "2.0.stored", launcher.Path());
    // The verifying package is put where the engine keeps its packages before the run; `KeptBytes`
    // then counts all of it and nothing is received.
    WriteText(launcher / "Startup2.0.stored.pkg", built.Package);

    int fetches = 0;
    DownloadStatusRecord status;
    std::atomic<bool> stop{false};
    EXPECT_EQ(RunPackageJob(job, CountingIo(fetches), status, stop), 0u);
    EXPECT_EQ(status.State.load(), DownloadState::Done);
    EXPECT_EQ(status.KeptBytes.load(), uint64_t(built.Package.size()));  // every file from the kept package
    EXPECT_EQ(fetches, 0);
    EXPECT_EQ(status.ReceivedBytes.load(), 0u);
    ExpectClientMatches(job.ClientFolder, files);
}

TEST(PackageEngine, UnsafeAndOutOfPackageEntriesAreRefused)
{
    const Site site = MakeSite("unsafe");
    const auto files = ClientFiles();
    const uint64_t size = BuildPackage(files).Package.size();
    // Eight entries the engine must refuse: paths that climb out or are absolute, a drive path, a
    // backslash path, a device name, and two whose data the checks below expect never to be
    // written.
    const std::string extra = FileElement("../../escaped.txt", 100, 0, 0, 100, 0) +
                              FileElement("/tmp/korvane-absolute.txt", 100, 0, 0, 100, 0) +
                              FileElement("C:/korvane-drive.txt", 100, 0, 0, 100, 0) +
                              FileElement("Data/../../../up.txt", 100, 0, 0, 100, 0) +
                              FileElement("..\\back.txt", 100, 0, 0, 100, 0) + FileElement("CON", 100, 0, 0, 100, 0) +
                              FileElement("tail.bin", 100, 0, size - 10, 100, 0) +
                              FileElement("huge.bin", 100, 0, 4294967000u, 1000, 1);
    PublishVersion(site, "2.0.unsafe", BuildPackage(files, false, extra));
    TempFolder launcher("it-unsafe");
    PackageJob job = JobFor(site, "2.0.unsafe", launcher.Path());
    int fetches = 0;
    DownloadStatusRecord status;
    std::atomic<bool> stop{false};
    // The job still returns 0 when entries are refused; the refusal shows only in the status.
    EXPECT_EQ(RunPackageJob(job, CountingIo(fetches), status, stop), 0u);
    // The state is not Done because the refused entries are missing from the client, but all the
    // legitimate files are still written.
    EXPECT_NE(status.State.load(), DownloadState::Done);  // the client is not complete as the manifest has it
    EXPECT_EQ(status.Failure.load(), DownloadFailure::EntriesRefused);
    // Exactly the eight added entries; none of the genuine files may be counted.
    EXPECT_EQ(status.EntriesRefused.load(), 8u);
    ExpectClientMatches(job.ClientFolder, files);
    EXPECT_FALSE(Exists(launcher / "escaped.txt"));
    EXPECT_FALSE(Exists(launcher / "up.txt"));
    EXPECT_FALSE(Exists(launcher / "back.txt"));
    EXPECT_FALSE(Exists(job.ClientFolder + X("tail.bin")));
    EXPECT_FALSE(Exists(job.ClientFolder + X("huge.bin")));
}

// The set-up step of the korvane-sync tests registered beside this program (PackageEngine.cmake):
// a version file and a package, checked as nginx serves them.
TEST(SyncFixture, Prepare)
{
    // The fixed name "sync" is where the separately registered sync tests look, so this test must
    // run before them.
    const Site site = MakeSite("sync");
    // The line ends in "\r\n", as in the first lookup case, and the version chosen for sid 501 is
    // 3.1.4.
    ASSERT_TRUE(WriteText(site.Folder + X("ClientVersionSID.txt"), "default=1.0,501=3.1.4\r\n"));
    const BuiltPackage built = BuildPackage(ClientFiles(), true);
    PublishVersion(site, "3.1.4", built);
    EXPECT_EQ(N(LookUpClientVersion(site.Url, "501", OneAttempt())), "3.1.4");
    ByteVector served;
    // Fetches the manifest as a range from 0 over its whole length, with no progress counter, to
    // confirm nginx serves it byte for byte.
    DownloadRangeToBuffer(site.Url + "Startup3.1.4.crc", 0, built.Manifest.Size(), served, nullptr);
    EXPECT_TRUE(served.Size() == built.Manifest.Size() &&
                std::equal(served.Data(), served.Data() + served.Size(), built.Manifest.Data()));
}

}  // namespace
