/*
 * Runs the package check/download on one background thread at a time and lets callers stop, pause
 * and continue it. All thread bookkeeping lives in one heap-allocated DownloadThreadState reached
 * through ThreadState(). Its Mutex serialises start, stop, pause and continue, while the atomics
 * Stop and Running are read by the running thread and by pollers without the lock.
 * StartDownloadThread stores the job and its I/O seams, and the thread then calls
 * DownloadThreadMain, which runs RunPackageJob against the shared DownloadStatus and afterwards
 * records or checks offline play. Pausing is a timed stop that keeps the job, so
 * ContinueDownloadThread can start it again.
 */
#include "Launcher/LauncherShared/Module/Update/DownloadThread.h"
#include "Engine/Common/GuardedCall.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/RetryPause.h"
#include "Engine/Common/xLog.h"
#include "Engine/Common/xPlatformTime.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFiles.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFolder.h"
#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"
#include "Launcher/LauncherShared/Module/Update/FailureReason.h"
#include "Launcher/LauncherShared/Module/Update/OfflineRecord.h"
#include "Launcher/LauncherShared/Module/Update/PackageFetch.h"

#include <mutex>
#include <thread>

namespace {

// Never destroyed: an exit path that runs static destructors must not meet a joinable thread.
struct DownloadThreadState
{
    // Guards Thread, Paused, Job and Io. The stop functions hold it across the join, so a start, a
    // pause query or a continue waits for a stopping thread.
    std::mutex Mutex;
    std::thread Thread;
    // Cooperative stop request, passed to RunPackageJob by reference. It is set under Mutex before
    // joining and cleared only by StartDownloadThread.
    std::atomic<bool> Stop{false};
    // True from just before the thread is created until its body returns. Unlike
    // Thread.joinable(), it turns false without a join, which lets StopDownloadThreadWithin poll
    // it.
    std::atomic<bool> Running{false};
    bool Paused = false;  // the last thread was paused and may be continued (under Mutex)
    // Job and Io hold the last started job and are kept after the thread ends, so
    // ContinueDownloadThread can reuse them.
    PackageJob Job;
    PackageIo Io;
};

DownloadThreadState& ThreadState()
{
    // Created on first use; C++11 makes the initialisation of a function-local static thread-safe.
    static DownloadThreadState* state = new DownloadThreadState;
    return *state;
}

// A run that brought the folder to its manifest is recorded for offline play; one that could not
// reach the server decides whether the last recorded client may start without it.
void NoteRunForOfflinePlay(const PackageJob& job)
{
    // Taken after RunPackageJob returned, so state and failure describe the run that just ended.
    const DownloadSnapshot run = DownloadStatus.Snapshot();
    // Only a clean finish with the manifest found counts as verified. A Done state carrying any
    // other Failure records nothing and falls through to the check below.
    if (run.State == DownloadState::Done && run.Failure == DownloadFailure::NoFailure && run.ManifestFound) {
        RecordVerifiedClient(job.LauncherFolder, job.ClientFolder, job.Sid, job.Version, job.ManifestName);
        return;
    }
    // Any other cause, such as a full disk or a stop, leaves the offline offer as it was.
    if (ReasonForFailure(run.Failure, run.LastFetchProblem, run.LastDiskProblem) != FailureReason::ServerUnreachable)
        return;
    const OfflineCheck check = CheckOfflinePlay(job.LauncherFolder, job.ClientFolder, job.Sid, job.Version);
    KLOG("Offline play %s: %s", check.Verdict == OfflineVerdict::Offered ? "offered" : "not offered",
         OfflineVerdictText(check.Verdict));
    // The check is handed over whether or not offline play was offered.
    SetOfflineOffer(check);
}

}  // namespace

// Binds each PackageIo seam to the launcher's HTTP download, disk and clock functions. A caller
// may pass a different PackageIo to StartDownloadThread instead.
PackageIo DefaultPackageIo()
{
    PackageIo io;
    io.FetchManifest = [](const xNarrowString& url, const xString& folder, uint64_t maxSize,
                          const std::function<bool(const xString&)>& accept) {
        FileFetchRules rules;
        rules.MaxSize = maxSize;
        rules.Accept = accept;
        return DownloadFileChecked(folder, url, rules, nullptr, nullptr);
    };
    // Differs from FetchManifest only in setting KeepCount and passing the caller's `received`
    // counter.
    io.FetchFile = [](const xNarrowString& url, const xString& folder, uint64_t maxSize,
                      const std::function<bool(const xString&)>& accept, std::atomic<uint64_t>& received) {
        FileFetchRules rules;
        rules.MaxSize = maxSize;
        rules.Accept = accept;
        rules.KeepCount = true;
        return DownloadFileChecked(folder, url, rules, &received, nullptr);
    };
    io.FetchPackage = [](const xNarrowString& url, const xString& destination, const FileDigest& digest,
                         const PackageFetchProgress& progress, const std::atomic<bool>& stop,
                         const char*& diskProblem) {
        return FetchPackage(url, destination, digest, progress, stop, kDefaultPackageConnections, diskProblem);
    };
    io.FetchRange = DownloadRangeToBuffer;
    io.RemoteSize = [](const xNarrowString& url) {
        const RemoteFileInfo info = QueryRemoteFile(url);
        // Any status outside 200..299, such as 404, becomes -1, so a size is given only for a
        // successful answer.
        return info.Status >= 200 && info.Status <= 299 ? info.Size : int64_t(-1);
    };
    io.FetchSizedRange = DownloadRangeOfSize;
    io.FetchRanges = DownloadRanges;
    io.FreeSpace = FreeDiskBytes;
    io.SameDisk = OnSameDisk;
    io.Now = [] { return GetSeconds(); };
    io.Pause = SleepUnlessStopped;
    return io;
}

// Example: version u"1.2.3" gives PackageBaseName "Startup1.2.3", PackageName "Startup1.2.3.pkg"
// and ManifestName "Startup1.2.3.crc".
PackageJob MakePackageJob(const xString& version, const xNarrowString& resourceBaseUrl)
{
    PackageJob job;
    job.ResourceBaseUrl = resourceBaseUrl;
    job.Version = Utf16ToUtf8(version);
    job.PackageBaseName = "Startup" + job.Version;
    job.PackageName = job.PackageBaseName + ".pkg";
    job.ManifestName = job.PackageBaseName + ".crc";
    job.LauncherFolder = PackageLauncherFolder();
    job.ClientFolder = GetPublishFolder();
    return job;
}

uint32_t DownloadThreadMain()
{
    // In local mode the body returns 0 at once, touching neither DownloadStatus nor the offline
    // records.
    if (DownloadStatus.LocalMode.load())
        return 0;
    DownloadThreadState& state = ThreadState();
    try {
        const uint32_t result = RunPackageJob(state.Job, state.Io, DownloadStatus, state.Stop);
        NoteRunForOfflinePlay(state.Job);
        return result;
    } catch (...) {
        KLOG_ERROR("The package check ended by an unexpected error");
        DownloadStatus.Failure = DownloadFailure::Stopped;
        return 0xFFFFFFFFu;
    }
}

bool StartDownloadThread(const PackageJob& job, const PackageIo& io)
{
    // Joining any earlier thread first keeps at most one thread. It also makes the assignment to
    // state.Thread below legal, because assigning to a joinable std::thread calls std::terminate.
    StopDownloadThread();
    DownloadThreadState& state = ThreadState();
    std::lock_guard<std::mutex> guard(state.Mutex);
    state.Job = job;
    state.Io = io;
    // A new start clears any pause, so ContinueDownloadThread returns false until the next
    // PauseDownloadThread.
    state.Paused = false;
    DownloadStatus.Paused = false;
    state.Stop = false;
    // Set before the thread exists, so IsDownloadThreadRunning never reads false between a
    // successful start and the thread's first instruction.
    state.Running = true;
    try {
        // Capturing state by reference holds because the state is never destroyed. Running is
        // cleared after GuardedCall returns, however the body ended.
        state.Thread = std::thread([&state] {
            GuardedCall("The check/download thread", 0, [] { DownloadThreadMain(); }, [] {});
            state.Running = false;
        });
    } catch (...) {
        state.Running = false;
        return false;
    }
    return true;
}

bool IsDownloadThreadRunning()
{
    return ThreadState().Running.load();
}

void StopDownloadThread()
{
    DownloadThreadState& state = ThreadState();
    std::lock_guard<std::mutex> guard(state.Mutex);
    if (!state.Thread.joinable())
        return;
    // Blocks until the body returns. Stop stays true afterwards until the next start.
    state.Stop = true;
    state.Thread.join();
    // Resetting to an empty thread marks it as waited for, which IsDownloadThreadHeld reports.
    state.Thread = std::thread();
}

bool StopDownloadThreadWithin(uint32_t milliseconds)
{
    DownloadThreadState& state = ThreadState();
    std::lock_guard<std::mutex> guard(state.Mutex);
    if (!state.Thread.joinable())
        return true;
    state.Stop = true;
    // Example: 1500 ms puts the deadline 1.5 s ahead, and Running is polled every 10 ms until
    // then.
    const double deadline = GetSeconds() + milliseconds / 1000.0;
    while (state.Running.load() && GetSeconds() < deadline)
        SleepMilliseconds(10);
    // On timeout the thread stays joinable with Stop set, so a later stop or start joins it.
    if (state.Running.load())
        return false;
    state.Thread.join();  // its body has returned: at most the thread's last instructions
    state.Thread = std::thread();
    return true;
}

bool PauseDownloadThread()
{
    // A transfer looks at the stop request at least once a second (PackageFetch's sinks), and
    // the thread then leaves between two steps; a little more is allowed for that.
    constexpr uint32_t kPauseMilliseconds = 1500;
    {
        DownloadThreadState& state = ThreadState();
        std::lock_guard<std::mutex> guard(state.Mutex);
        // Only a thread whose body is still running can be paused. One that has returned but was
        // not yet joined gives false.
        if (!state.Thread.joinable() || !state.Running.load())
            return false;
        state.Paused = true;
    }
    KLOG("Download paused");
    bool ended = StopDownloadThreadWithin(kPauseMilliseconds);
    // Set even when the thread did not end in time.
    DownloadStatus.Paused = true;
    return ended;
}

bool ContinueDownloadThread()
{
    DownloadThreadState& state = ThreadState();
    PackageJob job;
    PackageIo io;
    {
        // Job and io are copied out and the lock is released before StartDownloadThread, which
        // takes the same non-recursive mutex itself.
        std::lock_guard<std::mutex> guard(state.Mutex);
        if (!state.Paused)
            return false;
        job = state.Job;
        io = state.Io;
    }
    KLOG("Download continued");
    // The status is reset and set to Selected before the thread starts, so observers see a fresh
    // run rather than the paused run's Stopped failure.
    DownloadStatus.ResetForRun();
    DownloadStatus.StartTime = GetSeconds();
    DownloadStatus.State = DownloadState::Selected;
    return StartDownloadThread(job, io);
}

bool IsDownloadPaused()
{
    DownloadThreadState& state = ThreadState();
    std::lock_guard<std::mutex> guard(state.Mutex);
    return state.Paused;
}

bool IsDownloadThreadHeld()
{
    DownloadThreadState& state = ThreadState();
    std::lock_guard<std::mutex> guard(state.Mutex);
    // Still true after the body returned, until a stop call joins the thread.
    return state.Thread.joinable();
}
