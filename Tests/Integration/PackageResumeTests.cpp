// Continuing an unfinished package download against nginx (ETag, Range and If-Range as a CDN
// answers them) and the misbehaving stub: a stopped fetch keeps its bytes and the next one asks
// only for the rest, a package republished meanwhile comes whole instead of being spliced, a
// silent server does not hold a stop back, the speed cap holds the fetch back, and a paused
// check/download run continues where it stopped.
#include "Engine/Common/FileSystem.h"
#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"
#include "Launcher/LauncherShared/Module/Package/Checksum.h"
#include "Launcher/LauncherShared/Module/Update/DownloadThread.h"
#include "Launcher/LauncherShared/Module/Update/PackageFetch.h"
#include "Support/PackageFixture.h"
#include "Support/ProgramRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace fixture;

namespace {

struct ServedPackage
{
    xString Path;
    xNarrowString Url;
    std::string Bytes;
    FileDigest Digest;
};

// A package of `size` bytes below the served folder's "resume/" folder.
ServedPackage Serve(const std::string& name, size_t size, uint32_t seed)
{
    ServedPackage served;
    const xString folder = ToDirectoryPath(X((Env("KORVANE_TEST_HTTP_ROOT") + "/resume/").c_str()));
    MakeDirectory(folder, true);
    served.Path = folder + X(name);
    served.Url = xNarrowString((Env("KORVANE_TEST_HTTP_URL") + "/resume/" + name).c_str());
    served.Bytes = RandomBytes(size, seed);
    EXPECT_TRUE(WriteText(served.Path, served.Bytes));
    served.Digest.Size = size;
    served.Digest.Crc = Crc32c(served.Bytes.data(), served.Bytes.size(), 0);
    return served;
}

struct Fetched
{
    FetchResult Result = FetchResult::Unreachable;
    std::vector<uint64_t> KeptTold;  // every Kept report, in order
    uint64_t Bytes = 0;              // bytes that came over the network
    bool MovedBetweenWrites = false; // the count was seen between two 1 MiB file writes
};

// Fetches `url` into `destination`; with `stopAfter` the fetch is asked to stop once that many
// bytes came.
Fetched Fetch(const xNarrowString& url, const FileDigest& digest, const xString& destination, uint64_t stopAfter = 0)
{
    Fetched outcome;
    std::atomic<uint64_t> bytes{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    PackageFetchProgress progress;
    progress.Fetched = &bytes;
    progress.Kept = [&](uint64_t kept) { outcome.KeptTold.push_back(kept); };
    std::thread watcher([&] {
        while (!done.load()) {
            const uint64_t now = bytes.load();
            if (now % (1u << 20) != 0)
                outcome.MovedBetweenWrites = true;
            if (stopAfter && now >= stopAfter)
                stop = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const char* diskProblem = "";
    outcome.Result = FetchPackage(url, destination, digest, progress, stop, kDefaultPackageConnections, diskProblem);
    done = true;
    watcher.join();
    outcome.Bytes = bytes.load();
    return outcome;
}

bool Exists(const xString& path)
{
    return GetFileSystem().FileExists(path);
}

// The cap of one test, lifted again at its end.
struct SpeedCap
{
    explicit SpeedCap(uint64_t rate) { SetDownloadSpeedLimit(rate); }
    ~SpeedCap() { SetDownloadSpeedLimit(0); }
};

constexpr uint64_t MiB = 1u << 20;

TEST(PackageResume, AStoppedFetchIsContinuedFromItsKeptBytes)
{
    // Two parts (over 32 MiB), both stopped midway.
    const ServedPackage served = Serve("continued.pkg", 34 * MiB + 12345, 41);
    TempFolder launcher("it-resume-continued");
    const xString destination = launcher.Path() + u"continued.pkg";

    Fetched first;
    {
        SpeedCap cap(24 * MiB);  // slow enough to stop it halfway
        first = Fetch(served.Url, served.Digest, destination, 12 * MiB);
    }
    ASSERT_EQ(first.Result, FetchResult::Stopped);
    // The count moves with every piece read, not only when a block is written.
    EXPECT_TRUE(first.MovedBetweenWrites);
    EXPECT_EQ(first.KeptTold, std::vector<uint64_t>{0});
    EXPECT_FALSE(Exists(destination));
    EXPECT_TRUE(Exists(destination + u".td"));
    EXPECT_TRUE(Exists(PackageResumeRecordPath(destination)));
    EXPECT_GE(first.Bytes, 12 * MiB);
    EXPECT_LT(first.Bytes, served.Digest.Size);

    const Fetched second = Fetch(served.Url, served.Digest, destination);
    ASSERT_EQ(second.Result, FetchResult::Complete);
    // Every byte that came before is kept (the stop wrote what was gathered), and only the rest
    // is fetched.
    EXPECT_EQ(second.KeptTold, std::vector<uint64_t>{first.Bytes});
    EXPECT_EQ(second.Bytes, served.Digest.Size - first.Bytes);
    EXPECT_EQ(ReadText(destination), served.Bytes);
    EXPECT_FALSE(Exists(destination + u".td"));
    EXPECT_FALSE(Exists(PackageResumeRecordPath(destination)));
}

TEST(PackageResume, KeptBytesThatChangedOnDiskAreFetchedAgain)
{
    const ServedPackage served = Serve("damaged.pkg", 6 * MiB, 42);
    TempFolder launcher("it-resume-damaged");
    const xString destination = launcher.Path() + u"damaged.pkg";
    {
        SpeedCap cap(8 * MiB);
        ASSERT_EQ(Fetch(served.Url, served.Digest, destination, 3 * MiB).Result, FetchResult::Stopped);
    }
    // The kept bytes are damaged behind the record's back.
    std::string kept = ReadText(destination + u".td");
    kept[1000] ^= 0x40;
    ASSERT_TRUE(WriteText(destination + u".td", kept));

    const Fetched second = Fetch(served.Url, served.Digest, destination);
    ASSERT_EQ(second.Result, FetchResult::Complete);
    EXPECT_EQ(second.KeptTold, std::vector<uint64_t>{0});
    EXPECT_EQ(second.Bytes, served.Digest.Size);
    EXPECT_EQ(ReadText(destination), served.Bytes);
}

TEST(PackageResume, APackageRepublishedMeanwhileComesWhole)
{
    const ServedPackage served = Serve("republished.pkg", 6 * MiB, 43);
    TempFolder launcher("it-resume-republished");
    const xString destination = launcher.Path() + u"republished.pkg";
    Fetched first;
    {
        SpeedCap cap(8 * MiB);
        first = Fetch(served.Url, served.Digest, destination, 3 * MiB);
    }
    ASSERT_EQ(first.Result, FetchResult::Stopped);
    // Published again: nginx's ETag and Last-Modified change, so If-Range brings a 200 with the
    // whole file, and the kept bytes no longer count.
    ASSERT_TRUE(GetFileSystem().SetModifiedTime(served.Path, GetFileSystem().GetModifiedTime(served.Path) - 36000000000ll));

    const Fetched second = Fetch(served.Url, served.Digest, destination);
    ASSERT_EQ(second.Result, FetchResult::Complete);
    EXPECT_EQ(second.KeptTold, (std::vector<uint64_t>{first.Bytes, 0}));
    EXPECT_EQ(second.Bytes, served.Digest.Size);
    EXPECT_EQ(ReadText(destination), served.Bytes);
    EXPECT_FALSE(Exists(PackageResumeRecordPath(destination)));
}

TEST(PackageResume, ASilentServerDoesNotHoldAStopBack)
{
    // The stub sends the headers and 100 bytes, then nothing: without the stop the fetch would
    // end only by the minimum-speed rule (30 s) as too slow.
#ifdef _WIN32
    GTEST_SKIP() << "WinINet's client waits for a silent server until the minimum-speed rule ends it";
#endif
    FileDigest digest;
    digest.Size = 100000;
    TempFolder launcher("it-resume-stall");
    const xNarrowString url((Env("KORVANE_TEST_STUB_URL") + "/stall/stalled.pkg").c_str());
    const Fetched fetched = Fetch(url, digest, launcher.Path() + u"stalled.pkg", 100);
    EXPECT_EQ(fetched.Result, FetchResult::Stopped);
    // The stub names no validator: nothing could be continued, so nothing is kept.
    EXPECT_FALSE(Exists(launcher.Path() + u"stalled.pkg.td"));
}

TEST(PackageResume, APausedRunContinuesWhereItStopped)
{
    const std::vector<SourceFile> files = {{"Data/大地圖.dat", RandomBytes(5 * MiB, 44), false, false},
                                           {"Data/音效.bank", RandomBytes(3 * MiB, 45), false, false}};
    const BuiltPackage built = BuildPackage(files);
    const xString folder = ToDirectoryPath(X((Env("KORVANE_TEST_HTTP_ROOT") + "/resume/").c_str()));
    MakeDirectory(folder, true);
    ASSERT_TRUE(WriteText(folder + X("Startup7.7.pkg"), built.Package));
    ASSERT_TRUE(WriteBytes(folder + X("Startup7.7.crc"), built.Manifest));
    TempFolder launcher("it-resume-pause");
    PackageJob job;
    job.ResourceBaseUrl = xNarrowString((Env("KORVANE_TEST_HTTP_URL") + "/resume/").c_str());
    job.PackageBaseName = "Startup7.7";
    job.PackageName = "Startup7.7.pkg";
    job.ManifestName = "Startup7.7.crc";
    job.LauncherFolder = launcher.Path();
    job.ClientFolder = launcher.Path() + u"Publish/";

    SpeedCap cap(2 * MiB);
    DownloadStatus.ResetForRun();
    ASSERT_TRUE(StartDownloadThread(job));
    while (DownloadStatus.ReceivedBytes.load() < 1 * MiB && IsDownloadThreadRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(PauseDownloadThread());
    EXPECT_TRUE(IsDownloadPaused());
    EXPECT_TRUE(DownloadStatus.Paused.load());
    EXPECT_EQ(DownloadStatus.Failure.load(), DownloadFailure::Stopped);
    const uint64_t before = DownloadStatus.ReceivedBytes.load();
    EXPECT_GE(before, 1 * MiB);
    EXPECT_TRUE(Exists(launcher.Path() + u"Startup7.7.pkg.td"));
    EXPECT_TRUE(Exists(launcher.Path() + u"Startup7.7.pkg.resume"));

    SetDownloadSpeedLimit(0);
    ASSERT_TRUE(ContinueDownloadThread());
    EXPECT_FALSE(IsDownloadPaused());
    while (IsDownloadThreadRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    StopDownloadThread();
    EXPECT_EQ(DownloadStatus.State.load(), DownloadState::Done);
    // The continued run fetched only what the paused one had not.
    EXPECT_EQ(DownloadStatus.ResumedBytes.load(), before);
    EXPECT_EQ(DownloadStatus.ReceivedBytes.load() + before, uint64_t(built.Package.size()));
    EXPECT_EQ(DownloadStatus.TotalBytes.load(), int64_t(built.Package.size() - before));
    for (const SourceFile& file : files)
        EXPECT_EQ(ReadText(job.ClientFolder + X(file.Name)), file.Content) << file.Name;
    EXPECT_FALSE(Exists(launcher.Path() + u"Startup7.7.pkg.resume"));
}

}  // namespace
