// korvane-publish verify: checks a published client version entry by entry over HTTP.
#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"
#include "Launcher/LauncherShared/Module/Package/ManifestReader.h"
#include "Tools/Common/ProgressText.h"
#include "Tools/Common/ToolConsole.h"
#include "Tools/Publish/PublishCommands.h"
#include "Tools/Publishing/PackageVerifier.h"
#include "Tools/Publishing/VersionFiles.h"

#include "Launcher/LauncherShared/Module/Http/LauncherDownloadTransport.h"
#include "Launcher/LauncherShared/Module/Package/ServerText.h"

#include <atomic>
#include <chrono>

namespace {

const char kHelp[] =
    "usage: korvane-publish verify --server URL --version V [--min-speed B/S] [--max-manifest N]\n"
    "                              [--deadline S]\n"
    "\n"
    "Fetches Startup<V>.crc from the resource server, then every entry of Startup<V>.pkg by byte\n"
    "ranges, and checks sizes, unpacking and checksums against the manifest. Prints every problem\n"
    "and exits with 1 when there is any.\n"
    "\n"
    "  --server URL   the resource base address, e.g. http://127.0.0.1:18480/korvane/\n"
    "  --version V    the client version to check\n"
    "  --min-speed B/S      give a request up when under B bytes a second for S seconds (1024/30)\n"
    "  --max-manifest N     refuse a manifest over N bytes, packed or unpacked (16777216)\n"
    "  --deadline S         give the whole check up after S seconds (1800)\n";

// However steadily a server sends, the check ends within this many seconds unless told otherwise.
constexpr uint64_t kDefaultDeadlineSeconds = 1800;

const OptionSpec kOptions[] = {
    RequiredValue("server"),
    RequiredValue("version"),
    OptionalValue("min-speed"),
    OptionalValue("max-manifest"),
    OptionalValue("deadline"),
};

double SteadyNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Exactly `length` bytes from `start`, or false.
bool FetchRange(const xNarrowString& url, uint64_t start, uint64_t length, ByteVector& out)
{
    out.Clear();
    if (length == 0)
        return true;
    std::atomic<uint64_t> received{0};
    return DownloadRangeToBuffer(url, start, length, out, &received) == FetchResult::Complete && out.Size() == length;
}

int RunVerify(const ToolOptions& args)
{
    xNarrowString base = args.Get("server"), version = args.Get("version"), error;
    if (!base.StartsWith(xNarrowString("http://")))
        return ReportError(ExitUsage, "--server must be an http:// address (the launcher fetches over plain HTTP)");
    if (!IsUsableClientVersion(version, error))
        return ReportError(ExitUsage, error);
    if (!base.EndsWith(xNarrowString("/")))
        base += "/";
    if (args.Has("min-speed")) {
        DownloadTimeouts timeouts = GetDownloadTimeouts();
        if (!ParseSpeedRule(args.Get("min-speed"), timeouts))
            return ReportError(ExitUsage, "--min-speed needs BYTES/SECONDS, for example 1024/30");
        SetDownloadTimeouts(timeouts);
    }
    uint64_t manifestLimit = kDefaultManifestLimit;
    if (args.Has("max-manifest")) {
        uint64_t limit = 0;
        if (!ParseNumber(args.Get("max-manifest"), 1, 0xFFFFFFFFu, limit))
            return ReportError(ExitUsage, "--max-manifest needs a number of bytes");
        manifestLimit = limit;
    }
    uint64_t deadline = kDefaultDeadlineSeconds;
    if (args.Has("deadline") && !ParseNumber(args.Get("deadline"), 1, 999999, deadline))
        return ReportError(ExitUsage, "--deadline needs a number of seconds");
    const double deadlineAt = SteadyNow() + double(deadline);
    SetTransferDeadline(deadlineAt);

    xNarrowString manifestUrl = base + "Startup" + version + ".crc";
    xNarrowString packageUrl = base + "Startup" + version + ".pkg";
    RemoteFileInfo manifestInfo = QueryRemoteFile(manifestUrl);
    if (manifestInfo.Status != 200 || manifestInfo.Size < 0)
        return ReportError(ExitFailure,
                           manifestUrl + xNarrowString::Printf(": not available (HTTP status %d%s)", manifestInfo.Status,
                                                               manifestInfo.Size < 0 ? ", no length" : ""));
    // The size the server claims is not believed before it is bounded.
    if (uint64_t(manifestInfo.Size) > manifestLimit)
        return ReportError(ExitFailure, manifestUrl + xNarrowString::Printf(": %lld bytes, larger than the limit of %llu",
                                                                            static_cast<long long>(manifestInfo.Size),
                                                                            static_cast<unsigned long long>(manifestLimit)));
    ByteVector manifestBytes;
    if (!FetchRange(manifestUrl, 0, uint64_t(manifestInfo.Size), manifestBytes))
        return ReportError(ExitFailure, manifestUrl + ": the manifest did not arrive whole");
    PackageManifest manifest;
    if (ReadManifestFile(manifestBytes.Data(), manifestBytes.Size(), ManifestReading::Strict, manifest, error,
                         manifestLimit) != ManifestFileRead::Read)
        return ReportError(ExitFailure, manifestUrl + ": " + EscapeServerText(error));

    RemoteFileInfo packageInfo = QueryRemoteFile(packageUrl);
    int64_t packageSize = packageInfo.Status == 200 ? packageInfo.Size : -1;
    if (packageInfo.Status != 200)
        PrintTool(ToolStream::Error, "%s: HTTP status %d\n", packageUrl.CStr(), packageInfo.Status);

    xNarrowStringList problems;
    bool ok = VerifyPublishedPackage(
        manifest, packageSize,
        [&packageUrl](uint64_t start, uint64_t length, ByteVector& out) {
            return FetchRange(packageUrl, start, length, out);
        },
        problems);
    // Entry names are the server's text: shown escaped, never as terminal commands.
    for (const xNarrowString& problem : problems)
        PrintTool(ToolStream::Out, "problem: %s\n", EscapeServerText(problem).CStr());
    if (SteadyNow() >= deadlineAt)
        PrintTool(ToolStream::Out, "the check gave up after its deadline of %llu s (--deadline)\n",
                  static_cast<unsigned long long>(deadline));
    if (!ok) {
        PrintTool(ToolStream::Out, "%s: %u problems in %u entries\n", packageUrl.CStr(), unsigned(problems.Size()),
                  unsigned(manifest.Entries.Size()));
        return ExitFailure;
    }
    PrintTool(ToolStream::Out, "%s: all %u entries match the manifest (%s)\n", packageUrl.CStr(),
              unsigned(manifest.Entries.Size()), FormatByteSize(manifest.Header.TotalSize).CStr());
    return ExitOk;
}

}  // namespace

const PublishCommand VerifyCommand = {"verify", kHelp, kOptions, std::size(kOptions), RunVerify};
