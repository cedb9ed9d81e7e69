// korvane-publish verify: checks a published client version entry by entry over HTTP.
#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"
#include "Launcher/LauncherShared/Module/Package/DetachedSignature.h"
#include "Launcher/LauncherShared/Module/Package/FileSeal.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86.h"
#include "Launcher/LauncherShared/Module/Package/ManifestReader.h"
#include "Launcher/LauncherShared/Module/Package/VersionIndex.h"
#include "Launcher/LauncherShared/Module/Update/SignedIndex.h"
#include "Tools/Common/ProgressText.h"
#include "Tools/Common/ToolConsole.h"
#include "Tools/Publish/PublishCommands.h"
#include "Tools/Publishing/PackageVerifier.h"
#include "Tools/Publishing/SealVerifier.h"
#include "Tools/Publishing/VersionFiles.h"

#include "Launcher/LauncherShared/Module/Http/LauncherDownloadTransport.h"
#include "Launcher/LauncherShared/Module/Package/ServerText.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace {

// Printed by RunCommand for --help, and to standard error after a parse error.
const char kHelp[] =
    "usage: korvane-publish verify --server URL --version V [--publisher SHA256] [--min-speed B/S]\n"
    "                              [--max-manifest N] [--deadline S]\n"
    "\n"
    "Fetches Startup<V>.crc from the resource server, then every entry of Startup<V>.pkg by byte\n"
    "ranges, and checks sizes, unpacking and checksums against the manifest. Prints every problem\n"
    "and exits with 1 when there is any.\n"
    "\n"
    "  --server URL   the resource base address, e.g. http://127.0.0.1:18480/korvane/\n"
    "  --version V    the client version to check\n"
    "  --publisher SHA256   also check what a launcher pinning the certificate of this SHA-256\n"
    "                       takes only from it: the seals of ClientVersionSID.txt, of\n"
    "                       launcher/LauncherVersion.txt and of the font (simhei.fnt unpacked),\n"
    "                       one line each (the last two only when published), and the signed\n"
    "                       index Startup<V>.idx with the SHA-256 of the manifest and of every\n"
    "                       entry it lists\n"
    "  --min-speed B/S      give a request up when under B bytes a second for S seconds (1024/30)\n"
    "  --max-manifest N     refuse a manifest over N bytes, packed or unpacked (16777216)\n"
    "  --deadline S         give the whole check up after S seconds (1800)\n";

// However steadily a server sends, the check ends within this many seconds unless told otherwise.
constexpr uint64_t kDefaultDeadlineSeconds = 1800;

// server and version are required and checked before RunVerify runs. The other options are parsed
// and validated inside RunVerify.
const OptionSpec kOptions[] = {
    RequiredValue("server"),
    RequiredValue("version"),
    OptionalValue("min-speed"),
    OptionalValue("max-manifest"),
    OptionalValue("deadline"),
    OptionalValue("publisher"),
};

// Seconds on the steady clock, so that changes to the wall clock do not move the deadline.
double SteadyNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Exactly `length` bytes from `start`, or false.
bool FetchRange(const xNarrowString& url, uint64_t start, uint64_t length, ByteVector& out)
{
    // out is cleared first, so a false return never leaves bytes from an earlier call. A zero
    // length succeeds without any request.
    out.Clear();
    if (length == 0)
        return true;
    std::atomic<uint64_t> received{0};
    // Both a Complete result and the exact byte count are required, so a short body reported as
    // complete still fails. The progress counter is local and is never read.
    return DownloadRangeToBuffer(url, start, length, out, &received) == FetchResult::Complete && out.Size() == length;
}

// A whole small remote file, or false with the reason.
bool FetchWhole(const xNarrowString& url, uint64_t limit, ByteVector& out, xNarrowString& error)
{
    // The HEAD request's size is bounded by limit before any body is fetched. Anything but status
    // 200, or a missing length (Size -1), is refused. For example, an unreachable server is
    // reported as "HTTP status 0".
    RemoteFileInfo info = QueryRemoteFile(url);
    if (info.Status != 200 || info.Size < 0 || uint64_t(info.Size) > limit) {
        error = url + xNarrowString::Printf(": not available (HTTP status %d)", info.Status);
        return false;
    }
    if (!FetchRange(url, 0, uint64_t(info.Size), out)) {
        error = url + ": did not arrive whole";
        return false;
    }
    return true;
}

// The files a pinning launcher takes only with their seal, where it fetches them below the
// resource base; the font is sealed as installed, so its packed form is unpacked first.
struct SealedPublication
{
    const char* Path;      // below the resource base
    const char* SealedAs;  // the name the seal vouches for, beside Path
    bool Packed;
    bool Required;
};

// The launcher installs no font over 64 MiB; packed it is smaller still.
constexpr uint64_t kMaxPackedFontSize = 64u << 20;

// Each seal lies in the same folder as Path and is named after SealedAs. So simhei.fnt is checked
// against simhei.ttf.seal beside it, and launcher/LauncherVersion.txt against
// launcher/LauncherVersion.txt.seal. Only ClientVersionSID.txt must be published.
const SealedPublication kSealedPublications[] = {
    {"ClientVersionSID.txt", "ClientVersionSID.txt", false, true},
    {"launcher/LauncherVersion.txt", "LauncherVersion.txt", false, false},
    {"simhei.fnt", "simhei.ttf", true, false},
};

// One line for each sealed file; false when any is missing or would be refused.
bool CheckSeals(const xNarrowString& base, const Sha256Digest& publisher)
{
    bool allGood = true;
    // The time is read once, so every seal is judged against the same now.
    const uint64_t now = uint64_t(std::time(nullptr));
    for (const SealedPublication& file : kSealedPublications) {
        const xNarrowString url = base + file.Path;
        const xNarrowString folder = url.Substring(0, url.FindLast('/') + 1);
        const xNarrowString sealUrl = folder + file.SealedAs + kSealSuffix;
        ByteVector bytes, sealText, signature;
        xNarrowString error;
        const RemoteFileInfo info = QueryRemoteFile(url);
        // Only an optional file may be absent, and only a 404 counts as absent. Any other failing
        // status falls through to FetchWhole and is reported as a problem.
        if (!file.Required && info.Status == 404) {
            PrintTool(ToolStream::Out, "%s: not published\n", url.CStr());
            continue;
        }
        SealVerdict verdict;
        // The packed font is bounded by kMaxPackedFontSize, and the other files by
        // kDefaultManifestLimit, not by --max-manifest.
        if (!FetchWhole(url, file.Packed ? kMaxPackedFontSize : kDefaultManifestLimit, bytes, error)) {
            verdict.Text = "not fetched: " + error;
        } else if (!FetchWhole(sealUrl, kMaxSealSize, sealText, error) ||
                   !FetchWhole(sealUrl + kSignatureSuffix, kMaxSignatureSize, signature, error)) {
            verdict.Text = "not sealed: " + error;
        } else if (ByteVector unpacked; file.Packed && !Lzma86Unpack(bytes.Data(), bytes.Size(), unpacked)) {
            verdict.Text = "refused: it does not unpack";
        } else {
            verdict = CheckPublishedSeal(xNarrowString(file.SealedAs), file.Packed ? unpacked : bytes, sealText,
                                         signature, publisher, now);
        }
        // The verdict can carry server text, so it is escaped before printing. A failing file does
        // not stop the loop, and every file gets its own line.
        PrintTool(ToolStream::Out, "%s%s: %s\n", verdict.Good ? "" : "problem: ", url.CStr(),
                  EscapeServerText(verdict.Text).CStr());
        allGood = allGood && verdict.Good;
    }
    return allGood;
}

// The signed index of the version checked against the pinned publisher and the manifest's bytes;
// the manifest's entries get the SHA-256 the index lists.
bool CheckSignedIndex(const xNarrowString& base, const xNarrowString& version, const Sha256Digest& publisher,
                      const ByteVector& manifestBytes, PackageManifest& manifest, xNarrowString& error)
{
    // For example, version "123" gives base + "Startup123" + kVersionIndexSuffix, and its
    // signature sits at that URL plus kSignatureSuffix.
    const xNarrowString indexUrl = base + "Startup" + version + kVersionIndexSuffix;
    ByteVector text, signature;
    if (!FetchWhole(indexUrl, kDefaultManifestLimit, text, error) ||
        !FetchWhole(indexUrl + kSignatureSuffix, kMaxSignatureSize, signature, error))
        return false;
    xNarrowString detail;
    // The signature is checked against the pinned certificate's SHA-256 before the index text is
    // parsed at all.
    SignatureCheck check =
        VerifyDetachedSignature(text.Data(), text.Size(), signature.Data(), signature.Size(), publisher, detail);
    if (check != SignatureCheck::Valid) {
        error = indexUrl + ": " + SignatureCheckText(check) + (detail.IsEmpty() ? xNarrowString() : " (" + detail + ")");
        return false;
    }
    VersionIndex index;
    if (!ParseVersionIndex(text.Data(), text.Size(), index, error)) {
        error = indexUrl + ": " + error;
        return false;
    }
    // The index must name this version and list this manifest's exact size and SHA-256. An index
    // signed for another version or manifest is refused.
    if (index.Version != version || index.Manifest.Size != manifestBytes.Size() ||
        Sha256(manifestBytes.Data(), manifestBytes.Size()) != index.Manifest.Sha256) {
        error = indexUrl + ": the signed index is not of this version's manifest";
        return false;
    }
    // manifest is changed here in place, and RunVerify later passes the same object to
    // VerifyPublishedPackage.
    if (!BindManifestToIndex(manifest.Entries, index, error))
        return false;
    PrintTool(ToolStream::Out, "%s: signed by the pinned publisher, %u files\n", indexUrl.CStr(),
              unsigned(index.Entries.Size()));
    return true;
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
        // The parsed rule replaces the timeouts that GetDownloadTimeouts returns from here on,
        // QueryRemoteFile's HEAD timeouts included.
        if (!ParseSpeedRule(args.Get("min-speed"), timeouts))
            return ReportError(ExitUsage, "--min-speed needs BYTES/SECONDS, for example 1024/30");
        SetDownloadTimeouts(timeouts);
    }
    // publisher is read only where --publisher is present, at 818 and 819.
    Sha256Digest publisher{};
    if (args.Has("publisher") && !ParseSha256(args.Get("publisher"), publisher))
        return ReportError(ExitUsage, "--publisher needs the certificate's SHA-256: 64 hex digits");
    uint64_t manifestLimit = kDefaultManifestLimit;
    if (args.Has("max-manifest")) {
        uint64_t limit = 0;
        // Accepts 1 to 4294967295 bytes. The same limit bounds both the HEAD size and the manifest
        // reading.
        if (!ParseNumber(args.Get("max-manifest"), 1, 0xFFFFFFFFu, limit))
            return ReportError(ExitUsage, "--max-manifest needs a number of bytes");
        manifestLimit = limit;
    }
    uint64_t deadline = kDefaultDeadlineSeconds;
    if (args.Has("deadline") && !ParseNumber(args.Get("deadline"), 1, 999999, deadline))
        return ReportError(ExitUsage, "--deadline needs a number of seconds");
    // The deadline is an absolute time on the steady clock, handed to the transfer layer before
    // the first request. By default it is 1800 s from now.
    const double deadlineAt = SteadyNow() + double(deadline);
    SetTransferDeadline(deadlineAt);

    xNarrowString manifestUrl = base + "Startup" + version + ".crc";
    xNarrowString packageUrl = base + "Startup" + version + ".pkg";
    // Anything but status 200 with a known length stops with exit 1 before any body is fetched.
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
    // Strict reading is used, and manifestLimit is passed again, because the help text says it
    // bounds the manifest unpacked as well as packed.
    if (ReadManifestFile(manifestBytes.Data(), manifestBytes.Size(), ManifestReading::Strict, manifest, error,
                         manifestLimit) != ManifestFileRead::Read)
        return ReportError(ExitFailure, manifestUrl + ": " + EscapeServerText(error));
    // Seal problems do not stop the run. sealsGood is consulted only after the package check, so
    // the per-entry report is still printed.
    const bool sealsGood = !args.Has("publisher") || CheckSeals(base, publisher);
    // A failing signed index, unlike a bad seal, stops the run with exit 1 before the package is
    // read.
    if (args.Has("publisher") && !CheckSignedIndex(base, version, publisher, manifestBytes, manifest, error))
        return ReportError(ExitFailure, EscapeServerText(error));

    RemoteFileInfo packageInfo = QueryRemoteFile(packageUrl);
    // A package answering anything but 200 is not a stop. Its status is printed to standard error
    // and the verifier is given the size -1.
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
    // Passing the deadline only adds a note; the exit code still comes from ok and sealsGood.
    if (SteadyNow() >= deadlineAt)
        PrintTool(ToolStream::Out, "the check gave up after its deadline of %llu s (--deadline)\n",
                  static_cast<unsigned long long>(deadline));
    // Package problems are reported first. The run exits 1 with their count, and the seal summary
    // line is then not printed.
    if (!ok) {
        PrintTool(ToolStream::Out, "%s: %u problems in %u entries\n", packageUrl.CStr(), unsigned(problems.Size()),
                  unsigned(manifest.Entries.Size()));
        return ExitFailure;
    }
    PrintTool(ToolStream::Out, "%s: all %u entries match the manifest (%s)\n", packageUrl.CStr(),
              unsigned(manifest.Entries.Size()), FormatByteSize(manifest.Header.TotalSize).CStr());
    // A package that matches but has a bad seal still exits 1, after the match line has been
    // printed.
    if (!sealsGood) {
        PrintTool(ToolStream::Out, "a launcher pinning this publisher would refuse the sealed files named above\n");
        return ExitFailure;
    }
    return ExitOk;
}

}  // namespace

const PublishCommand VerifyCommand = {"verify", kHelp, kOptions, std::size(kOptions), RunVerify};
