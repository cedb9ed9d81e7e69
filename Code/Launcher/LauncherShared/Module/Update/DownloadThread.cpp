#include "Launcher/LauncherShared/Module/Update/DownloadThread.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/RetryPause.h"
#include "Engine/Common/StagedFile.h"
#include "Engine/Common/xLog.h"
#include "Engine/Common/xPlatformTime.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFolder.h"
#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"

#include <mutex>
#include <thread>

namespace {

// Fetches a file of known size in ranged pieces through a temporary name; the final file appears
// only when every byte came. Between pieces it looks at `stop`, so cache cleaning or a new
// selection never waits for a whole package.
void FetchInPieces(const xNarrowString& url, const xString& destination, uint64_t size, std::atomic<uint64_t>* progress,
                   const std::atomic<bool>& stop)
{
    const uint64_t piece = 8ull << 20;
    StagedFile file(StagedFile::Leftover::Keep);  // an unfinished file stays; the next fetch recreates it
    if (!file.Create(destination, destination + u".td", ShareRead)) {
        KLOG_ERROR("Cannot create %s", Utf16ToUtf8(file.TemporaryPath()).Begin());
        return;
    }
    ByteVector buffer;
    for (uint64_t offset = 0; offset < size; offset += piece) {
        if (stop.load())
            return;
        uint64_t length = size - offset < piece ? size - offset : piece;
        // The counter advances with every chunk, so the progress bar moves within a piece.
        std::atomic<uint64_t> local{0};
        std::atomic<uint64_t>* counter = progress ? progress : &local;
        uint64_t before = counter->load();
        DownloadRangeToBuffer(url, offset, length, buffer, counter);
        if (counter->load() - before != length || !file.File()->Write(buffer.Data(), int64_t(length)))
            return;
    }
    file.Commit();
}

void FetchFileTo(const xNarrowString& url, const xString& folder, uint64_t knownSize, std::atomic<uint64_t>* progress,
                 const std::atomic<bool>& stop)
{
    xNarrowString name = url.Substring(url.FindLast('/') + 1);
    xString destination = folder + Utf8ToUtf16(name);
    if (knownSize) {
        FetchInPieces(url, destination, knownSize, progress, stop);
        return;
    }
    // The manifest: one whole fetch through the downloader's ".td" file in the same folder.
    DownloadFileTo(folder, url, progress, nullptr);
}

// Never destroyed: an exit path that runs static destructors must not meet a joinable thread.
struct DownloadThreadState
{
    std::mutex Mutex;
    std::thread Thread;
    std::atomic<bool> Stop{false};
    std::atomic<bool> Running{false};
    PackageJob Job;
    PackageIo Io;
};

DownloadThreadState& ThreadState()
{
    static DownloadThreadState* state = new DownloadThreadState;
    return *state;
}

}  // namespace

PackageIo DefaultPackageIo()
{
    PackageIo io;
    io.FetchFile = FetchFileTo;
    io.FetchRange = [](const xNarrowString& url, uint64_t start, uint64_t length, ByteVector& out,
                       std::atomic<uint64_t>* received) { DownloadRangeToBuffer(url, start, length, out, received); };
    io.Now = [] { return GetSeconds(); };
    io.Pause = SleepUnlessStopped;
    return io;
}

PackageJob MakePackageJob(const xString& version, const xNarrowString& resourceBaseUrl)
{
    PackageJob job;
    job.ResourceBaseUrl = resourceBaseUrl;
    job.PackageBaseName = "Startup" + Utf16ToUtf8(version);
    job.PackageName = job.PackageBaseName + ".pkg";
    job.ManifestName = job.PackageBaseName + ".crc";
    job.LauncherFolder = PackageLauncherFolder();
    job.ClientFolder = GetPublishFolder();
    return job;
}

uint32_t DownloadThreadMain()
{
    if (DownloadStatus.LocalMode.load())
        return 0;
    DownloadThreadState& state = ThreadState();
    try {
        return RunPackageJob(state.Job, state.Io, DownloadStatus, state.Stop);
    } catch (...) {
        KLOG_ERROR("The package check ended by an unexpected error");
        DownloadStatus.Failure = DownloadFailure::Stopped;
        return 0xFFFFFFFFu;
    }
}

bool StartDownloadThread(const PackageJob& job, const PackageIo& io)
{
    StopDownloadThread();
    DownloadThreadState& state = ThreadState();
    std::lock_guard<std::mutex> guard(state.Mutex);
    state.Job = job;
    state.Io = io;
    state.Stop = false;
    state.Running = true;
    try {
        state.Thread = std::thread([&state] {
            DownloadThreadMain();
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
    state.Stop = true;
    state.Thread.join();
    state.Thread = std::thread();
}

bool IsDownloadThreadHeld()
{
    DownloadThreadState& state = ThreadState();
    std::lock_guard<std::mutex> guard(state.Mutex);
    return state.Thread.joinable();
}
