// Cache cleaning: which files go and which stay, and that a running check/download thread is
// stopped and waited for before anything is deleted.
#include "Engine/Common/FileSystem.h"
#include "Launcher/LauncherShared/Module/ClientFolder/CacheCleaning.h"
#include "Launcher/LauncherShared/Module/Update/DownloadStatus.h"
#include "Launcher/LauncherShared/Module/Update/DownloadThread.h"
#include "Support/FolderLink.h"
#include "Support/PackageFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace fixture;

namespace {

TEST(CacheCleaning, ExtensionRule)
{
    // CacheExtension lowercases the text from the last dot of the final path part. A dot only in a
    // folder name, with either separator, gives empty, and so does a colon after the dot. A
    // trailing dot gives ".".
    struct Case { const char* Path; const char* Extension; };
    const Case cases[] = {{"a/b/Tolvar.EXE", ".exe"}, {"simhei.fnt", ".fnt"}, {"Startup1.0.3.pkg.td", ".td"},
                          {"noext", ""}, {"dir.d/noext", ""}, {"dir.d\\noext", ""}, {"c:.x:y", ""},
                          {"字型.TTC", ".ttc"}, {"trailing.", "."}};
    for (const Case& c : cases)
        EXPECT_EQ(N(CacheExtension(X(c.Path))), c.Extension) << c.Path;
}

// The launcher folder may be the player's Downloads: only what the launcher made there goes.
TEST(CacheCleaning, DeletesOnlyTheLauncherOwnFiles)
{
    // The launcher folder mixes files the launcher made with look-alikes of the player's own
    // files. Publish/ inside it is the client folder.
    TempFolder launcher("clean");
    const xString client = launcher / "Publish/";
    for (const char* name : {"Korvane.EXE", "simhei.fnt", "a.ttf", "b.TTC", "Startup1.0.3.pkg", "startup1.0.3.CRC",
                             "Startup1.0.3.idx", "Startup1.0.3.idx.sig", "Startup1.0.3.chk", "Startup1.0.3.pkg.td",
                             "Startup1.0.3.pkg.resume", "Korvane1000002.exe_2.td",
                             "Launcher.txt", "Launcher0.txt", "noext", "報告.docx", "Startup.docx", "Korvane.log",
                             "Launcher.ini", "notes.resume"})
        WriteText(launcher / name, "x");
    WriteText(launcher / "Chunks/ab/0123.chunk", "x");
    for (const char* name : {"Bin/Win32/ReleaseStatic/Tolvar.exe", "Bin/Win32/ReleaseStatic/data.dll", "資料/深/設定.ini",
                             "top.dat", "PackageLock.ins"})
        WriteText(client + X(name), "x");
    WriteText(launcher / "Other/keep.dat", "x");
    WriteText(launcher / "Publish0/keep.dat", "x");
    // A read-only file in each folder must still be deleted, as the list of gone files below
    // checks.
    GetFileSystem().SetReadOnly(client + X("top.dat"), true);
    GetFileSystem().SetReadOnly(launcher / "Startup1.0.3.pkg", true);

    // With "Launcher" as the third argument, Launcher.txt and Launcher0.txt are deleted while
    // Launcher.ini stays.
    CleanCacheIn(launcher.Path(), client, X("Launcher"));

    // These stay: top-level executables and fonts, documents, unknown files, a .resume that is not
    // part of a package, other folders including Publish0, and, in the client, only the game
    // executable and PackageLock.ins.
    for (const char* kept : {"Korvane.EXE", "simhei.fnt", "a.ttf", "b.TTC", "noext", "報告.docx", "Startup.docx",
                             "Korvane.log", "Launcher.ini", "notes.resume", "Other/keep.dat", "Publish0/keep.dat",
                             "Publish/Bin/Win32/ReleaseStatic/Tolvar.exe", "Publish/PackageLock.ins"})
        EXPECT_TRUE(Exists(launcher / kept)) << kept;
    // These go: every piece of the Startup1.0.3 package in any letter case, the .td download
    // temporaries, the Chunks staging folder, and every other client file however deep.
    for (const char* gone : {"Startup1.0.3.pkg", "startup1.0.3.CRC", "Startup1.0.3.idx", "Startup1.0.3.idx.sig",
                             "Startup1.0.3.chk", "Startup1.0.3.pkg.td", "Startup1.0.3.pkg.resume",
                             "Korvane1000002.exe_2.td", "Launcher.txt", "Launcher0.txt", "Chunks/ab/0123.chunk",
                             "Publish/Bin/Win32/ReleaseStatic/data.dll", "Publish/資料/深/設定.ini", "Publish/top.dat"})
        EXPECT_FALSE(Exists(launcher / gone)) << gone;
    // Folders remain.
    EXPECT_TRUE(GetFileSystem().DirectoryExists(client + X("資料/深")));
    // Cleaning leaves the shared download state idle.
    EXPECT_EQ(DownloadStatus.State.load(), DownloadState::Idle);
}

// Links planted in the client folder, as the staging folder, or as the client folder itself lead
// out of the launcher's tree: nothing behind them is deleted (and a link back up does not loop).
TEST(CacheCleaning, NeverFollowsALink)
{
    TempFolder launcher("cleanlink");
    TempFolder outside("cleanoutside");
    WriteText(outside / "precious.doc", "keep");
    WriteText(launcher / "Publish/data.dat", "x");
    WriteText(launcher / "Publish1/x.dat", "x");
    // Folder links may be unavailable on this system or to this account, so the test is skipped
    // rather than failed.
    if (!MakeFolderLink(launcher / "Publish/Linked", outside.Path()))
        GTEST_SKIP() << "this system makes no folder link here";
    // Up points back to the launcher folder itself, so a walk that followed links would loop.
    ASSERT_TRUE(MakeFolderLink(launcher / "Publish/Up", launcher.Path()));
    ASSERT_TRUE(MakeFolderLink(launcher / "Chunks", outside.Path()));
    ASSERT_TRUE(MakeFolderLink(launcher / "Publish2", outside.Path()));

    // The second clean is handed a client folder that is itself a link to the outside folder.
    CleanCacheIn(launcher.Path(), launcher / "Publish/", xString());
    CleanCacheIn(launcher.Path(), launcher / "Publish2/", xString());

    // The outside file survives both cleans, and the real file in Publish is deleted. Publish1 was
    // never named as a client folder, so it stays, and Linked is still a link afterwards.
    EXPECT_EQ(ReadText(outside / "precious.doc"), "keep");
    EXPECT_FALSE(Exists(launcher / "Publish/data.dat"));
    EXPECT_TRUE(Exists(launcher / "Publish1/x.dat"));
    EXPECT_TRUE(GetFileSystem().IsLink(launcher / "Publish/Linked/"));
    EXPECT_FALSE(GetFileSystem().IsLink(launcher / "Publish/"));
}

TEST(CacheCleaning, RunningDownloadIsStoppedBeforeFilesAreDeleted)
{
    TempFolder launcher("cleanrun");
    const xString client = launcher / "Publish/";
    // The manifest of this package is accepted by the fake fetch, so the thread goes on to fetch
    // the package.
    const BuiltPackage built = BuildPackage({{"game.dat", SampleBytes(5000, 4), true, false}});

    PackageJob job;
    job.ResourceBaseUrl = "http://res/";
    job.PackageName = "Startup9.pkg";
    job.ManifestName = "Startup9.crc";
    job.LauncherFolder = launcher.Path();
    job.ClientFolder = client;

    std::atomic<bool> waiting{false};
    std::atomic<bool> stoppedInPause{false};
    PackageIo io;
    io.FetchManifest = [&](const xNarrowString&, const xString& folder, uint64_t,
                           const std::function<bool(const xString&)>& accept) {
        WriteBytes(folder + X("Startup9.crc"), built.Manifest);
        return accept(folder + X("Startup9.crc")) ? FetchResult::Complete : FetchResult::Rejected;
    };
    io.FetchPackage = [&](const xNarrowString&, const xString& destination, const FileDigest&,
                          const PackageFetchProgress&, const std::atomic<bool>&, const char*&) {
        // Each package fetch writes a wrong file and is rejected, so the thread pauses before its
        // next try.
        WriteText(destination, "not the package");
        return FetchResult::Rejected;
    };
    io.FetchRange = [](const xNarrowString&, uint64_t, uint64_t, ByteVector&, std::atomic<uint64_t>*) {
        return FetchResult::Unreachable;
    };
    io.Now = [] { return 1.0; };
    // The thread waits between package fetches until it is told to stop.
    io.Pause = [&](uint32_t, const std::atomic<bool>& stop) {
        waiting = true;
        // The pause lasts at most 1000 x 10 ms, or 10 seconds, unless the stop flag rises first.
        for (int i = 0; i < 1000 && !stop.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // This records whether the pause ended because of the stop request rather than the
        // timeout.
        stoppedInPause = stop.load();
        return !stop.load();
    };
    ASSERT_TRUE(StartDownloadThread(job, io));
    // The test waits up to 10 seconds for the thread to reach its pause, so cleaning begins while
    // the thread is alive.
    for (int i = 0; i < 1000 && !waiting.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(waiting.load());

    CleanCacheIn(launcher.Path(), client, xString());

    // The stop was seen inside the pause, and the thread is neither running nor held. Its failure
    // reads Stopped, and the package and manifest it wrote were deleted afterwards.
    EXPECT_TRUE(stoppedInPause.load());
    EXPECT_FALSE(IsDownloadThreadRunning());
    EXPECT_FALSE(IsDownloadThreadHeld());
    EXPECT_EQ(DownloadStatus.Failure.load(), DownloadFailure::Stopped);
    EXPECT_EQ(DownloadStatus.State.load(), DownloadState::Idle);
    EXPECT_FALSE(Exists(launcher / "Startup9.pkg"));
    EXPECT_FALSE(Exists(launcher / "Startup9.crc"));
}

}  // namespace
