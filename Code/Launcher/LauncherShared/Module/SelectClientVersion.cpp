// The launcher's selection: the profile's server id and resource address, the forced version of
// the command line, the real downloader and the one check/download thread.
#include "Engine/Common/xLog.h"
#include "Engine/Common/xPlatformTime.h"
#include "Launcher/Core/GameProfile.h"
#include "Launcher/Core/RunFlags.h"
#include "Launcher/LauncherShared/Module/DownloadStatus.h"
#include "Launcher/LauncherShared/Module/EventReporting.h"
#include "Launcher/LauncherShared/Module/LauncherDownload.h"
#include "Launcher/LauncherShared/Module/PackageDownload.h"
#include "Launcher/LauncherShared/Module/VersionSelection.h"

#include <atomic>

xString SelectedClientVersion;

namespace {

std::atomic<bool> LookupStopRequested{false};
std::function<bool(uint32_t)> LookupPause;

bool DefaultLookupPause(uint32_t milliseconds)
{
    const uint32_t slice = 50;
    for (uint32_t waited = 0; waited < milliseconds; waited += slice) {
        if (LookupStopRequested.load())
            return false;
        SleepMilliseconds(milliseconds - waited < slice ? milliseconds - waited : slice);
    }
    return !LookupStopRequested.load();
}

}  // namespace

void SelectClientVersion(const xString& requested)
{
    // A thread for another version is stopped and waited for: only one thread may work on the
    // package files at a time.
    if (IsDownloadThreadHeld() && SelectedClientVersion != requested)
        StopDownloadThread();

    LookupStopRequested = false;
    VersionLookupIo io;
    io.FetchText = [](const xNarrowString& url) { return DownloadText(url); };
    io.Pause = LookupPause ? LookupPause : DefaultLookupPause;
    SelectedClientVersion.Clear();
    xString version = DecideClientVersion(requested, ForceVersion, Profile().GetResourceBaseUrl(), Profile().SidString, io);
    if (version.IsEmpty()) {
        KLOG("Version lookup left before a version came");
        return;
    }
    SelectedClientVersion = version;
    KLOG("Download Version: %s", Utf16ToUtf8(SelectedClientVersion).Begin());

    if (IsDownloadThreadHeld())
        return;
    DownloadStatus.ResetForRun();
    DownloadStatus.StartTime = GetSeconds();
    DownloadStatus.State = Selected;
    PackageJob job = MakePackageJob(SelectedClientVersion, Profile().GetResourceBaseUrl());
    ReportEvent("300,DownloadStart=" + job.ResourceBaseUrl + job.PackageBaseName);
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
