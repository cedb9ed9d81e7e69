// korvane-sync: the launcher's update engine without a window. Selects the client version for a
// server id, checks the client folder under DIR against the manifest and fetches what is stale.
//   korvane-sync --server URL [--server URL ...] --sid ID --dir DIR [--force-version V] [--local] [limits] [--limit-rate RATE]
// Exit codes: 0 the client folder matches the manifest; 1 files are still stale (or the manifest
// lists files that may not be written); 2 bad usage; 3 no version (server unreachable or its
// version file unusable); 4 no usable manifest; 5 no client folder could be locked; 6 the
// download gave up (the server never sent the package or a stale file's ranges whole, disk space
// or a disk that refuses writes); 7 the server's files are not the pinned publisher's
// (--publisher): nothing unverified was written.
#include "Engine/Common/FileSystem.h"
#include "Engine/Common/xPlatformTime.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFolder.h"
#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"
#include "Launcher/LauncherShared/Module/Package/ServerText.h"
#include "Launcher/LauncherShared/Module/Package/Sha256.h"
#include "Launcher/LauncherShared/Module/Update/DownloadStatus.h"
#include "Launcher/LauncherShared/Module/Update/DownloadThread.h"
#include "Launcher/LauncherShared/Module/Update/MirrorSet.h"
#include "Launcher/LauncherShared/Module/Update/PackageCheck.h"
#include "Launcher/LauncherShared/Module/Update/SealedFile.h"
#include "Launcher/LauncherShared/Module/Update/VersionLookup.h"
#include "Tools/Common/ProgressText.h"
#include "Tools/Common/ToolConsole.h"
#include "Tools/Common/ToolFiles.h"
#include "Tools/Common/ToolOptions.h"

namespace {

enum ExitCode { ExitMatches = 0, ExitStale = 1, ExitUsage = 2, ExitNoVersion = 3, ExitNoManifest = 4, ExitNoFolder = 5, ExitGaveUp = 6,
                ExitNotVerified = 7 };

// Attempts at the version file before the tool gives up (the launcher itself keeps trying).
constexpr uint32_t kLookupAttempts = 3;

struct Options
{
    xNarrowStringList Servers;  // in the order given, each ending with "/"
    xNarrowString Sid;
    xString Dir;
    xString ForceVersion;
    bool Local = false;
    bool PublisherPinned = false;
    Sha256Digest Publisher{};
    PackageIo Io = DefaultPackageIo();
};

void Say(const xNarrowString& text) { WriteToolText(ToolStream::Out, text + "\n"); }
void Complain(const xNarrowString& text) { WriteToolText(ToolStream::Error, "korvane-sync: " + text + "\n"); }

const char kUsage[] =
    "usage: korvane-sync --server URL [--server URL ...] --sid ID --dir DIR [--force-version V] [--local]\n"
    "                    [--publisher SHA256]\n"
    "Brings the client folder DIR/Publish/ up to the manifest of the version the server names for\n"
    "the game server id, as the launcher does. Exit 0 when the folder matches the manifest.\n"
    "  --server URL         resource server base address (http://host:port/path/); given more than\n"
    "                       once, mirrors tried in that order: one that refuses the connection,\n"
    "                       answers an error, stalls (--min-speed), breaks off or sends bytes that\n"
    "                       fail their checksum is left for the rest of the run and the next one\n"
    "                       serves every later request\n"
    "  --sid ID             game server id looked up in ClientVersionSID.txt (may be empty)\n"
    "  --dir DIR            launcher folder: manifests and packages; client files go to DIR/Publish/\n"
    "  --force-version V    use version V without looking it up\n"
    "  --local              no network: check DIR against the stored manifest of --force-version\n"
    "  --publisher SHA256   the SHA-256 of the publisher's certificate: accept only a version file\n"
    "                       it sealed (not expired, not older than one accepted before) and a\n"
    "                       version index it signed, and write only files whose SHA-256 that index\n"
    "                       lists\n"
    "Limits (the launcher's settings unless given):\n"
    "  --min-speed B/S      give a request up when under B bytes a second for S seconds (1024/30)\n"
    "  --max-manifest N     refuse a manifest over N bytes, packed or unpacked, and a version\n"
    "                       line over N bytes (16777216)\n"
    "  --retries N          repeated fetches allowed in one run, all together (8)\n"
    "  --limit-rate RATE    at most RATE bytes a second for all downloads together; RATE is a\n"
    "                       number of bytes, or of KiB or MiB with the suffix K or M (500K, 2M);\n"
    "                       0 for no cap (the default)\n"
    "Exit codes: 0 the folder matches the manifest; 1 files are still stale or were refused;\n"
    "2 bad usage; 3 no client version; 4 no usable manifest; 5 no client folder could be locked;\n"
    "6 the download gave up (the server never sent the package or a file's ranges whole, disk\n"
    "space or disk writes); 7 the server's files could not be verified as the pinned publisher's\n"
    "(nothing unverified was written).\n";

// A repeated option keeps its last value; --server keeps them all.
const OptionSpec kOptions[] = {
    RepeatableValue("server"),        RepeatableValue("sid"),          RepeatableValue("dir"),
    RepeatableValue("force-version"), OptionSpec{"local", false, true, false},
    RepeatableValue("min-speed"),     RepeatableValue("max-manifest"), RepeatableValue("retries"),
    RepeatableValue("publisher"),     RepeatableValue("limit-rate"),
};

bool TakeOptions(const ToolOptions& parsed, Options& options)
{
    options.Local = parsed.Has("local");
    for (const xNarrowString& server : parsed.GetAll("server")) {
        if (server.IsEmpty()) {
            Complain("--server needs an address");
            return false;
        }
        options.Servers.PushBack(server.EndsWith(xNarrowString("/")) ? server : server + "/");
    }
    options.Sid = parsed.Get("sid");
    options.Dir = Utf8ToUtf16(parsed.Get("dir"));
    options.ForceVersion = Utf8ToUtf16(parsed.Get("force-version"));
    if (parsed.Has("min-speed")) {
        DownloadTimeouts timeouts = GetDownloadTimeouts();
        if (!ParseSpeedRule(parsed.Get("min-speed"), timeouts)) {
            Complain("--min-speed needs BYTES/SECONDS, for example 1024/30");
            return false;
        }
        SetDownloadTimeouts(timeouts);
    }
    if (parsed.Has("limit-rate")) {
        uint64_t rate = 0;
        if (!ParseRateText(parsed.Get("limit-rate"), rate)) {
            Complain("--limit-rate needs bytes a second, for example 500K, 2M or 65536");
            return false;
        }
        SetDownloadSpeedLimit(rate);
    }
    if (parsed.Has("publisher")) {
        if (!ParseSha256(parsed.Get("publisher"), options.Publisher)) {
            Complain("--publisher needs the certificate's SHA-256: 64 hex digits (\":\" between pairs allowed)");
            return false;
        }
        options.PublisherPinned = true;
    }
    uint64_t number = 0;
    if (parsed.Has("max-manifest")) {
        if (!ParseNumber(parsed.Get("max-manifest"), 1, 9999999999ull, number)) {
            Complain("--max-manifest needs a number of bytes");
            return false;
        }
        options.Io.ManifestLimit = number;
        SetDownloadTextLimit(number);
    }
    if (parsed.Has("retries")) {
        if (!ParseNumber(parsed.Get("retries"), 0, 999, number)) {
            Complain("--retries needs a number from 0 to 999");
            return false;
        }
        options.Io.MaxRetries = uint32_t(number);
    }
    if (!parsed.Has("dir") || (!parsed.Has("server") && !options.Local)) {
        Complain("--dir and --server are required");
        return false;
    }
    // A version that would lead file names out of DIR is refused, never quietly replaced by a
    // lookup.
    if (!options.ForceVersion.IsEmpty() && !IsUsableVersion(options.ForceVersion)) {
        Complain("--force-version \"" + EscapeServerText(parsed.Get("force-version")) +
                 "\" is not a usable version (no \"/\", \"\\\", \"..\" or characters a file name cannot hold)");
        return false;
    }
    if (options.Local && options.ForceVersion.IsEmpty()) {
        Complain("--local needs --force-version (the version file is on the server)");
        return false;
    }
    return true;
}

// "; resource servers left: ..." when the run left any (for the message of a failed run).
xNarrowString LeftMirrorsText(const MirrorSet& mirrors)
{
    const xNarrowString left = mirrors.LeftSummary();
    if (left.IsEmpty())
        return xNarrowString();
    return xNarrowString(mirrors.Exhausted() ? "; every resource server was left: " : "; resource servers left: ") + left;
}

bool TerminalPause(uint32_t milliseconds)
{
    SleepMilliseconds(milliseconds);
    return true;
}

// What went wrong in words, with the last failed fetch's cause when there is one.
xNarrowString FailureWords()
{
    xNarrowString words(DownloadFailureText(DownloadStatus.Failure.load()));
    const char* cause = DownloadFailureCause(DownloadStatus);
    const char* disk = DownloadStatus.LastDiskProblem.load();
    if (*disk)
        words += xNarrowString(" (") + disk + ")";
    else if (*cause)
        words += xNarrowString(" (last problem: ") + cause + ")";
    return words;
}

int RunDownload(const PackageJob& job, const PackageIo& io)
{
    DownloadStatus.ResetForRun();
    DownloadStatus.StartTime = GetSeconds();
    DownloadStatus.State = DownloadState::Selected;
    if (!StartDownloadThread(job, io)) {
        Complain("cannot start the download thread");
        return ExitGaveUp;
    }
    ProgressDisplay display(ToolStream::Out, IsTerminal(ToolStream::Out));
    const double started = GetSeconds();
    // Bytes are shown while files are fetched; the other states show their name alone.
    auto sample = [started] {
        const DownloadState state = DownloadStatus.State.load();
        const int64_t total = DownloadStatus.TotalBytes.load();
        const bool measured = state == DownloadState::Downloading && total > 0;
        return ProgressSample{DownloadStateName(state), measured ? DownloadStatus.ReceivedBytes.load() : 0,
                              measured ? uint64_t(total) : 0, GetSeconds() - started, xNarrowString()};
    };
    // Short sleeps so the tool ends soon after the thread; the display is updated every 100 ms.
    for (uint32_t tick = 0; IsDownloadThreadRunning(); ++tick) {
        if (tick % 10 == 0)
            display.Update(sample());
        SleepMilliseconds(10);
    }
    StopDownloadThread();  // joins the finished thread
    display.Update(sample());
    display.Finish();
    const uint64_t kept = DownloadStatus.KeptBytes.load();
    if (kept)
        Say(xNarrowString::Printf("stale files written from the package kept on disk: %.0f bytes of package data",
                                  double(kept)));
    const uint64_t resumed = DownloadStatus.ResumedBytes.load();
    if (resumed)
        Say(xNarrowString::Printf("package continued: %.0f bytes kept from an earlier download, not fetched again",
                                  double(resumed)));
    if (DownloadStatus.FullDownloadDone.load() && DownloadStatus.PackageKept.load()) {
        Say("the package kept on disk matches the manifest: none of it fetched");
        Say(xNarrowString::Printf("entries written in %.3f s", DownloadStatus.UnpackSeconds.load()));
    } else if (DownloadStatus.FullDownloadDone.load()) {
        // The fetch alone is what a plain HTTP client does with the package; checking, verifying
        // and unpacking come on top.
        double fetch = DownloadStatus.PackageFetchSeconds.load();
        double received = double(DownloadStatus.ReceivedBytes.load());
        Say(xNarrowString::Printf("package fetched: %.0f bytes in %.3f s (%.1f MB/s)", received, fetch,
                                  fetch > 0.0 ? received / fetch / 1e6 : 0.0));
        Say(xNarrowString::Printf("entries written in %.3f s", DownloadStatus.UnpackSeconds.load()));
    } else if (DownloadStatus.ChunkUpdateDone.load() || DownloadStatus.PlannedRequests.load() != 0 ||
               DownloadStatus.ReusedBytes.load() != 0) {
        Say(xNarrowString::Printf("chunk plan: %.0f bytes reused from disk, %.0f bytes to fetch in %u requests",
                                  double(DownloadStatus.ReusedBytes.load()),
                                  double(DownloadStatus.PlannedFetchBytes.load()), DownloadStatus.PlannedRequests.load()));
        Say(xNarrowString::Printf("chunks fetched: %.0f bytes in %u requests", double(DownloadStatus.ReceivedBytes.load()),
                                  DownloadStatus.RequestsMade.load()));
    } else if (DownloadStatus.PartialDownloadDone.load()) {
        Say(xNarrowString::Printf("stale files fetched by ranged requests: %.0f of %.0f bytes",
                                  double(DownloadStatus.ReceivedBytes.load()), double(DownloadStatus.TotalBytes.load())));
    } else if (DownloadStatus.IsDone() && kept == 0) {
        Say("every installed file matched the manifest: nothing fetched");
    }
    switch (DownloadStatus.Failure.load()) {
    case DownloadFailure::NoFailure:
        return ExitMatches;
    case DownloadFailure::ManifestUndecodable:
        Complain("the manifest " + job.ManifestName + " cannot be decoded");
        return ExitNoManifest;
    case DownloadFailure::ManifestMissing:
        Complain("no usable manifest " + job.ManifestName + ": " + FailureWords());
        return ExitNoManifest;
    case DownloadFailure::NoClientFolder:
        Complain(FailureWords());
        return ExitNoFolder;
    case DownloadFailure::NotVerified:
        Complain(FailureWords());
        return ExitNotVerified;
    case DownloadFailure::FilesNotWritten:
    case DownloadFailure::EntriesRefused:
        Complain(FailureWords());
        return ExitStale;
    default:
        Complain("the download did not finish: " + FailureWords());
        return ExitGaveUp;
    }
}

// `sayMatch`: whether a folder that matches is announced (not after a download that failed).
int Verify(const PackageJob& job, uint64_t manifestLimit, bool sayMatch = true)
{
    PackageManifest manifest;
    const PackageEntryList& entries = manifest.Entries;
    uint32_t refused = 0;
    ManifestLoad load = LoadStoredManifest(job, manifestLimit, manifest, refused);
    if (load != ManifestLoad::Loaded) {
        Complain("no usable manifest " + job.ManifestName + " in " + Utf16ToUtf8(job.LauncherFolder) +
                 (load == ManifestLoad::Undecodable ? " (it cannot be decoded)" : " (missing, unreachable or not a manifest)"));
        return ExitNoManifest;
    }
    AlignedVector<uint8_t> stale;
    FindStaleEntries(job.ClientFolder, entries, stale, DefaultWorkerCount(entries.Size()), nullptr);
    uint32_t staleCount = 0;
    for (size_t i = 0; i < entries.Size(); ++i) {
        if (!stale[i])
            continue;
        if (++staleCount <= 20)
            Complain("stale: " + Utf16ToUtf8(entries[i].Name));
    }
    if (refused)
        Complain(xNarrowString::Printf("%u manifest entries were refused (unsafe name, data outside the package or an attribute missing)", refused));
    if (staleCount) {
        Complain(xNarrowString::Printf("%u of %u files do not match the manifest", staleCount, uint32_t(entries.Size())));
        return ExitStale;
    }
    if (refused)
        return ExitStale;
    if (!sayMatch)
        return ExitMatches;
    Say(xNarrowString::Printf("client folder %s matches %s (%u files)", Utf16ToUtf8(job.ClientFolder).Begin(),
                              job.ManifestName.Begin(), uint32_t(entries.Size())));
    return ExitMatches;
}

int Run(const Options& options)
{
    SetPackageLauncherFolder(ToDirectoryPath(AbsolutePath(options.Dir)));
    MakeDirectory(PackageLauncherFolder(), true);

    // One set of mirrors for the whole run: one left during the lookup stays left for the files.
    const auto mirrors = std::make_shared<MirrorSet>(options.Servers);
    if (mirrors->Count() > 1)
        mirrors->ReportTo([](const xNarrowString& line) { Say(line); });
    xString version;
    xNarrowString versionLine;  // what the server sent, for the message when it names no version
    xNarrowString refusal;      // why a pinned publisher's version file was refused
    if (options.Local) {
        version = options.ForceVersion;
    } else {
        VersionLookupIo io;
        FetchResult fetched = FetchResult::Complete;
        io.FetchText = [&versionLine, &fetched](const xNarrowString& url) { return versionLine = DownloadText(url, fetched); };
        io.Problem = [&fetched] { return xNarrowString(fetched == FetchResult::Complete ? "" : FetchResultText(fetched)); };
        if (options.PublisherPinned) {
            auto sealed = SealedVersionFetch(mirrors->Primary(), options.Publisher, refusal);
            io.FetchText = [&versionLine, sealed](const xNarrowString& url) { return versionLine = sealed(url); };
            io.Problem = [&refusal] { return refusal; };
        }
        io.Mirrors = mirrors.get();
        // A refused version file would be refused again: the lookup ends there.
        io.Pause = [&refusal](uint32_t milliseconds) { return refusal.IsEmpty() && TerminalPause(milliseconds); };
        io.MaxAttempts = kLookupAttempts;
        version = DecideClientVersion(xString(), options.ForceVersion, mirrors->Primary(), options.Sid, io);
    }
    if (!refusal.IsEmpty()) {
        Complain("the version file was refused: " + refusal + LeftMirrorsText(*mirrors));
        return ExitNotVerified;
    }
    if (version.IsEmpty() || !IsUsableVersion(version)) {
        // Shown escaped: a hostile server's line could move the cursor or retitle the window.
        Complain("no client version for server id \"" + EscapeServerText(options.Sid) + "\": " +
                 (mirrors->Count() > 1 ? xNarrowString() : mirrors->Primary()) + "ClientVersionSID.txt could not be fetched" +
                 (mirrors->Count() > 1 ? " from any resource server" : "") + " or names no usable version" +
                 (versionLine.IsEmpty() ? xNarrowString() : " (its line: \"" + EscapeServerText(versionLine) + "\")") +
                 LeftMirrorsText(*mirrors));
        return ExitNoVersion;
    }
    Say("version " + Utf16ToUtf8(version));

    PackageJob job = MakePackageJob(version, mirrors->Current());
    job.Mirrors = mirrors;
    job.PublisherPinned = options.PublisherPinned;
    job.Publisher = options.Publisher;
    if (job.ClientFolder.IsEmpty()) {
        Complain("no client folder could be locked under " + Utf16ToUtf8(job.LauncherFolder));
        return ExitNoFolder;
    }
    if (!options.Local) {
        int result = RunDownload(job, options.Io);
        if (result != ExitMatches && !mirrors->LeftSummary().IsEmpty())
            Complain(LeftMirrorsText(*mirrors).Substring(2));
        if (result == ExitNoManifest || result == ExitNoFolder || result == ExitNotVerified)
            return result;
        // The folder as it now stands: which files are still stale.
        int verified = Verify(job, options.Io.ManifestLimit, result == ExitMatches);
        return result == ExitMatches ? verified : result;
    }
    return Verify(job, options.Io.ManifestLimit);
}

}  // namespace

int main(int argc, char** argv)
{
    InitializeClock();  // the tool skips the platform start-up; without it every time reads 0
    ToolOptions parsed;
    Options options;
    xNarrowString error;
    if (!parsed.Parse(GetToolArguments(argc, argv), kOptions, std::size(kOptions), error)) {
        Complain(error);
        WriteToolText(ToolStream::Error, kUsage);
        return ExitUsage;
    }
    if (parsed.WantsHelp()) {
        WriteToolText(ToolStream::Out, kUsage);
        return 0;
    }
    if (!TakeOptions(parsed, options)) {
        WriteToolText(ToolStream::Error, kUsage);
        return ExitUsage;
    }
    int code = Run(options);
    ClosePublishLock();
    return code;
}
