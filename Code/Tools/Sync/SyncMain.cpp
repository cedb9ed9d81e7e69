// korvane-sync: the launcher's update engine without a window. Selects the client version for a
// server id, checks the client folder under DIR against the manifest and fetches what is stale.
//   korvane-sync --server URL --sid ID --dir DIR [--force-version V] [--local] [limits]
// Exit codes: 0 the client folder matches the manifest; 1 files are still stale (or the manifest
// lists files that may not be written); 2 bad usage; 3 no version (server unreachable or its
// version file unusable); 4 no usable manifest; 5 no client folder could be locked; 6 the
// download gave up (server, disk space or a disk that refuses writes).
#include "Engine/Common/FileSystem.h"
#include "Engine/Common/xPlatformTime.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFolder.h"
#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"
#include "Launcher/LauncherShared/Module/Package/ServerText.h"
#include "Launcher/LauncherShared/Module/Update/DownloadStatus.h"
#include "Launcher/LauncherShared/Module/Update/DownloadThread.h"
#include "Launcher/LauncherShared/Module/Update/PackageCheck.h"
#include "Launcher/LauncherShared/Module/Update/VersionLookup.h"
#include "SyncProgress.h"
#include "Tools/Common/ToolConsole.h"

#include <filesystem>
#include <string>

namespace {

enum ExitCode { ExitMatches = 0, ExitStale = 1, ExitUsage = 2, ExitNoVersion = 3, ExitNoManifest = 4, ExitNoFolder = 5, ExitGaveUp = 6 };

// Attempts at the version file before the tool gives up (the launcher itself keeps trying).
constexpr uint32_t kLookupAttempts = 3;

struct Options
{
    xNarrowString Server;
    xNarrowString Sid;
    xString Dir;
    xString ForceVersion;
    bool Local = false;
    PackageIo Io = DefaultPackageIo();
};

void Say(const xNarrowString& text) { WriteToolText(false, text + "\n"); }
void Complain(const xNarrowString& text) { WriteToolText(true, "korvane-sync: " + text + "\n"); }

const char kUsage[] =
    "usage: korvane-sync --server URL --sid ID --dir DIR [--force-version V] [--local]\n"
    "Brings the client folder DIR/Publish/ up to the manifest of the version the server names for\n"
    "the game server id, as the launcher does. Exit 0 when the folder matches the manifest.\n"
    "  --server URL         resource server base address (http://host:port/path/)\n"
    "  --sid ID             game server id looked up in ClientVersionSID.txt (may be empty)\n"
    "  --dir DIR            launcher folder: manifests and packages; client files go to DIR/Publish/\n"
    "  --force-version V    use version V without looking it up\n"
    "  --local              no network: check DIR against the stored manifest of --force-version\n"
    "Limits (the launcher's settings unless given):\n"
    "  --min-speed B/S      give a request up when under B bytes a second for S seconds (1024/30)\n"
    "  --max-manifest N     refuse a manifest over N bytes, packed or unpacked (16777216)\n"
    "  --retries N          repeated fetches allowed in one run, all together (8)\n"
    "Exit codes: 0 the folder matches the manifest; 1 files are still stale or were refused;\n"
    "2 bad usage; 3 no client version; 4 no usable manifest; 5 no client folder could be locked;\n"
    "6 the download gave up (server, disk space or disk writes).\n";

// A whole decimal number of at most `digits` digits.
bool ParseCount(const xString& text, uint32_t digits, uint64_t& value)
{
    xNarrowString narrow = Utf16ToUtf8(text);
    if (narrow.IsEmpty() || narrow.Length() > digits)
        return false;
    value = 0;
    for (const char* p = narrow.Begin(); p != narrow.End(); ++p) {
        if (*p < '0' || *p > '9')
            return false;
        value = value * 10 + uint64_t(*p - '0');
    }
    return true;
}

bool ParseOptions(const xStringList& arguments, Options& options)
{
    bool haveServer = false, haveDir = false;
    for (size_t i = 0; i < arguments.Size(); ++i) {
        xNarrowString name = Utf16ToUtf8(arguments[i]);
        auto value = [&](xString& out) {
            if (i + 1 >= arguments.Size())
                return false;
            out = arguments[++i];
            return true;
        };
        xString text;
        if (name == xNarrowString("--local")) {
            options.Local = true;
        } else if (name == xNarrowString("--server") && value(text)) {
            options.Server = Utf16ToUtf8(text);
            if (!options.Server.EndsWith(xNarrowString("/")))
                options.Server += "/";
            haveServer = true;
        } else if (name == xNarrowString("--sid") && value(text)) {
            options.Sid = Utf16ToUtf8(text);
        } else if (name == xNarrowString("--dir") && value(text)) {
            options.Dir = text;
            haveDir = true;
        } else if (name == xNarrowString("--force-version") && value(text)) {
            options.ForceVersion = text;
        } else if (name == xNarrowString("--min-speed") && value(text)) {
            DownloadTimeouts timeouts = GetDownloadTimeouts();
            if (!ParseSpeedRule(Utf16ToUtf8(text), timeouts)) {
                Complain("--min-speed needs BYTES/SECONDS, for example 1024/30");
                return false;
            }
            SetDownloadTimeouts(timeouts);
        } else if (name == xNarrowString("--max-manifest") && value(text)) {
            uint64_t bytes = 0;
            if (!ParseCount(text, 10, bytes) || bytes == 0) {
                Complain("--max-manifest needs a number of bytes");
                return false;
            }
            options.Io.ManifestLimit = bytes;
        } else if (name == xNarrowString("--retries") && value(text)) {
            uint64_t retries = 0;
            if (!ParseCount(text, 3, retries)) {
                Complain("--retries needs a number from 0 to 999");
                return false;
            }
            options.Io.MaxRetries = uint32_t(retries);
        } else {
            Complain("unknown or incomplete option " + name);
            return false;
        }
    }
    if (!haveDir || (!haveServer && !options.Local)) {
        Complain("--dir and --server are required");
        return false;
    }
    if (options.Local && options.ForceVersion.IsEmpty()) {
        Complain("--local needs --force-version (the version file is on the server)");
        return false;
    }
    return true;
}

xString AbsoluteFolder(const xString& dir)
{
    std::filesystem::path path(std::u16string(dir.Begin(), dir.End()));
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    std::u16string text = (error ? path : absolute).generic_u16string();
    return ToDirectoryPath(xString(text.c_str()));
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
    ProgressDisplay display(IsOutputTerminal());
    double started = GetSeconds();
    // Short sleeps so the tool ends soon after the thread; the display is redrawn every 100 ms.
    for (uint32_t tick = 0; IsDownloadThreadRunning(); ++tick) {
        if (tick % 10 == 0) {
            ProgressSample sample{DownloadStatus.State.load(), DownloadStatus.ReceivedBytes.load(),
                                  DownloadStatus.TotalBytes.load(), GetSeconds() - started};
            display.Update(sample);
        }
        SleepMilliseconds(10);
    }
    StopDownloadThread();  // joins the finished thread
    display.Update({DownloadStatus.State.load(), DownloadStatus.ReceivedBytes.load(), DownloadStatus.TotalBytes.load(),
                    GetSeconds() - started});
    display.Finish();
    if (DownloadStatus.FullDownloadDone.load()) {
        // The fetch alone is what a plain HTTP client does with the package; checking, verifying
        // and unpacking come on top.
        double fetch = DownloadStatus.PackageFetchSeconds.load();
        double received = double(DownloadStatus.ReceivedBytes.load());
        Say(xNarrowString::Printf("package fetched: %.0f bytes in %.3f s (%.1f MB/s)", received, fetch,
                                  fetch > 0.0 ? received / fetch / 1e6 : 0.0));
        Say(xNarrowString::Printf("entries written in %.3f s", DownloadStatus.UnpackSeconds.load()));
    } else if (DownloadStatus.PartialDownloadDone.load()) {
        Say(xNarrowString::Printf("stale files fetched by ranged requests: %.0f of %.0f bytes",
                                  double(DownloadStatus.ReceivedBytes.load()), double(DownloadStatus.TotalBytes.load())));
    } else if (DownloadStatus.IsDone()) {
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
    case DownloadFailure::FilesNotWritten:
    case DownloadFailure::EntriesRefused:
        Complain(FailureWords());
        return ExitStale;
    default:
        Complain("the download did not finish: " + FailureWords());
        return ExitGaveUp;
    }
}

int Verify(const PackageJob& job, uint64_t manifestLimit)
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
        Complain(xNarrowString::Printf("%u manifest entries were refused (unsafe name or outside the package)", refused));
    if (staleCount) {
        Complain(xNarrowString::Printf("%u of %u files do not match the manifest", staleCount, uint32_t(entries.Size())));
        return ExitStale;
    }
    if (refused)
        return ExitStale;
    Say(xNarrowString::Printf("client folder %s matches %s (%u files)", Utf16ToUtf8(job.ClientFolder).Begin(),
                              job.ManifestName.Begin(), uint32_t(entries.Size())));
    return ExitMatches;
}

int Run(const Options& options)
{
    SetPackageLauncherFolder(AbsoluteFolder(options.Dir));
    MakeDirectory(PackageLauncherFolder(), true);

    xString version;
    xNarrowString versionLine;  // what the server sent, for the message when it names no version
    if (options.Local) {
        version = options.ForceVersion;
    } else {
        VersionLookupIo io;
        io.FetchText = [&versionLine](const xNarrowString& url) { return versionLine = DownloadText(url); };
        io.Pause = TerminalPause;
        io.MaxAttempts = kLookupAttempts;
        version = DecideClientVersion(xString(), options.ForceVersion, options.Server, options.Sid, io);
    }
    if (version.IsEmpty() || !IsUsableVersion(version)) {
        // Shown escaped: a hostile server's line could move the cursor or retitle the window.
        Complain("no client version for server id \"" + EscapeServerText(options.Sid) + "\": " + options.Server +
                 "ClientVersionSID.txt could not be fetched or names no usable version" +
                 (versionLine.IsEmpty() ? xNarrowString() : " (its line: \"" + EscapeServerText(versionLine) + "\")"));
        return ExitNoVersion;
    }
    Say("version " + Utf16ToUtf8(version));

    PackageJob job = MakePackageJob(version, options.Server);
    if (job.ClientFolder.IsEmpty()) {
        Complain("no client folder could be locked under " + Utf16ToUtf8(job.LauncherFolder));
        return ExitNoFolder;
    }
    if (!options.Local) {
        int result = RunDownload(job, options.Io);
        if (result == ExitNoManifest || result == ExitNoFolder)
            return result;
        // The folder as it now stands: which files are still stale.
        int verified = Verify(job, options.Io.ManifestLimit);
        return result == ExitMatches ? verified : result;
    }
    return Verify(job, options.Io.ManifestLimit);
}

}  // namespace

int main(int argc, char** argv)
{
    InitializeClock();  // the tool skips the platform start-up; without it every time reads 0
    Options options;
    xStringList arguments = GetToolArguments(argc, argv);
    for (const xString& argument : arguments) {
        if (argument == xString(u"--help") || argument == xString(u"-h")) {
            WriteToolText(false, kUsage);
            return 0;
        }
    }
    if (!ParseOptions(arguments, options)) {
        WriteToolText(true, kUsage);
        return ExitUsage;
    }
    int code = Run(options);
    ClosePublishLock();
    return code;
}
