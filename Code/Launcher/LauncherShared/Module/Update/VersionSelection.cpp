#include "Launcher/LauncherShared/Module/Update/VersionSelection.h"

#include "Engine/Common/RetryPause.h"
#include "Engine/Common/xLog.h"
#include "Engine/Common/xPlatformTime.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFolder.h"
#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"
#include "Launcher/LauncherShared/Module/Update/DownloadStatus.h"
#include "Launcher/LauncherShared/Module/Update/DownloadThread.h"
#include "Launcher/LauncherShared/Module/Update/MirrorSet.h"
#include "Launcher/LauncherShared/Module/Update/OfflineRecord.h"
#include "Launcher/LauncherShared/Module/Update/SealedFile.h"
#include "Launcher/LauncherShared/Module/Update/VersionLookup.h"

#include <atomic>
#include <memory>

xString SelectedClientVersion;

namespace {

std::atomic<bool> LookupStopRequested{false};
std::function<bool(uint32_t)> LookupPause;

bool DefaultLookupPause(uint32_t milliseconds)
{
    return SleepUnlessStopped(milliseconds, LookupStopRequested);
}

// No answer that says anything about the version file: the server is down, dropped the
// connection, stalled or answered with an error.
bool IsUnreachableFetch(FetchResult result)
{
    return result == FetchResult::Unreachable || result == FetchResult::Refused || result == FetchResult::TooSlow ||
           result == FetchResult::Incomplete;
}

}  // namespace

void SelectClientVersion(const VersionSelectionRequest& request)
{
    // A thread for another version is stopped and waited for: only one thread may work on the
    // package files at a time.
    if (IsDownloadThreadHeld() && SelectedClientVersion != request.Requested)
        StopDownloadThread();

    LookupStopRequested = false;
    ClearOfflineOffer();
    xNarrowStringList servers = request.ResourceBaseUrls;
    if (servers.IsEmpty())
        servers.PushBack(request.ResourceBaseUrl);
    const auto mirrors = std::make_shared<MirrorSet>(servers);
    VersionLookupIo io;
    io.Mirrors = mirrors.get();
    FetchResult fetched = FetchResult::Complete;
    io.FetchText = [&fetched](const xNarrowString& url) { return DownloadText(url, fetched); };
    io.Problem = [&fetched] { return xNarrowString(fetched == FetchResult::Complete ? "" : FetchResultText(fetched)); };
    io.Pause = LookupPause ? LookupPause : DefaultLookupPause;
    xNarrowString refusal;  // why the pinned publisher's version file was refused
    if (request.PublisherPinned) {
        io.FetchText = SealedVersionFetch(mirrors->Primary(), request.Publisher, refusal);
        io.Problem = [&refusal] { return refusal; };
        // A refused version file would be refused again: the wait ends and the player is told.
        io.Pause = [&refusal, pause = io.Pause](uint32_t milliseconds) { return refusal.IsEmpty() && pause(milliseconds); };
    } else {
        KLOG("Warning: no publisher is pinned; ClientVersionSID.txt is taken unsealed");
    }
    // The first attempt the server did not answer decides, once, whether the last verified
    // client may start without it; the lookup goes on meanwhile.
    io.Pause = [&fetched, &refusal, pinned = request.PublisherPinned, sid = request.Sid, offlineChecked = false,
                pause = io.Pause](uint32_t milliseconds) mutable {
        if (!offlineChecked && refusal.IsEmpty() && (pinned || IsUnreachableFetch(fetched))) {
            offlineChecked = true;
            const OfflineCheck check = CheckOfflinePlay(PackageLauncherFolder(), GetPublishFolder(), sid, xNarrowString());
            KLOG("Offline play %s: %s", check.Verdict == OfflineVerdict::Offered ? "offered" : "not offered",
                 OfflineVerdictText(check.Verdict));
            SetOfflineOffer(check);
        }
        return pause(milliseconds);
    };
    SelectedClientVersion.Clear();
    xString version = DecideClientVersion(request.Requested, request.Forced, mirrors->Primary(), request.Sid, io);
    if (version.IsEmpty()) {
        if (!refusal.IsEmpty()) {
            KLOG_ERROR("The files of the resource server could not be verified: %s", refusal.CStr());
            DownloadStatus.ResetForRun();
            DownloadStatus.Failure = DownloadFailure::NotVerified;
        }
        KLOG("Version lookup left before a version came");
        return;
    }
    SelectedClientVersion = version;
    KLOG("Download Version: %s", Utf16ToUtf8(SelectedClientVersion).Begin());

    if (IsDownloadThreadHeld())
        return;
    DownloadStatus.ResetForRun();
    DownloadStatus.StartTime = GetSeconds();
    DownloadStatus.State = DownloadState::Selected;
    PackageJob job = MakePackageJob(SelectedClientVersion, mirrors->Current());
    job.Mirrors = mirrors;
    job.Sid = request.Sid;
    job.PublisherPinned = request.PublisherPinned;
    job.Publisher = request.Publisher;
    if (request.ReportEvent)
        request.ReportEvent("300,DownloadStart=" + job.ResourceBaseUrl + job.PackageBaseName);
    if (!StartDownloadThread(job))
        KLOG_ERROR("Failed to create download thread");
}

void SetVersionLookupPause(std::function<bool(uint32_t milliseconds)> pause)
{
    LookupPause = std::move(pause);
}

void RequestVersionLookupStop()
{
    LookupStopRequested = true;
}
