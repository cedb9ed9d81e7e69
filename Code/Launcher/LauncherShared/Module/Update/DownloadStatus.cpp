/*
 * Holds the process's one download status record and reads it consistently. ResetForRun clears a
 * run's outcome, counters and times inside one DownloadStatusChange, so the record's change count
 * stays odd until every field is cleared. Snapshot is the reader side of that sequence lock: it
 * retries until the count was even and unchanged around its loads. The remaining functions turn
 * states, failures and the last fetch problem into text for display.
 */
#include "Launcher/LauncherShared/Module/Update/DownloadStatus.h"

#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"

#include <thread>

DownloadStatusRecord DownloadStatus;

void DownloadStatusRecord::ResetForRun()
{
    // The guard bumps ChangeCount on entry and again when it leaves scope at the closing brace, so
    // a concurrent Snapshot retries instead of mixing cleared and old fields; State, LocalMode,
    // Paused and StartTime are left untouched.
    DownloadStatusChange change(*this);
    Failure = DownloadFailure::NoFailure;
    ManifestFound = false;
    TotalBytes = 0;
    ReceivedBytes = 0;
    ResumedBytes = 0;
    KeptBytes = 0;
    PackageKept = false;
    FullDownloadDone = false;
    PartialDownloadDone = false;
    ChunkUpdateDone = false;
    ReusedBytes = 0;
    PlannedFetchBytes = 0;
    PlannedRequests = 0;
    EndTime = 0.0;
    ManifestStartTime = 0.0;
    ManifestEndTime = 0.0;
    BytesPerSecond = 0.0;
    PackageFetchSeconds = 0.0;
    UnpackSeconds = 0.0;
    EntriesRefused = 0;
    FilesFailed = 0;
    FetchesGaveUp = 0;
    LastFetchProblem = 0;
    LastDiskProblem = "";
    CheckTotalBytes = 0;
    CheckedBytes = 0;
}

DownloadSnapshot DownloadStatusRecord::Snapshot() const
{
    DownloadSnapshot snapshot;
    for (;;) {
        // Trace: count 4 before and 4 after the loads returns the snapshot; 5 before means a
        // change is under way; 4 before and 6 after means a whole change ran in between. Both of
        // the latter loop again.
        const uint32_t before = ChangeCount.load();
        snapshot.State = State.load();
        snapshot.LocalMode = LocalMode.load();
        snapshot.Failure = Failure.load();
        snapshot.ManifestFound = ManifestFound.load();
        snapshot.TotalBytes = TotalBytes.load();
        snapshot.ReceivedBytes = ReceivedBytes.load();
        snapshot.CheckedBytes = CheckedBytes.load();
        snapshot.CheckTotalBytes = CheckTotalBytes.load();
        snapshot.LastFetchProblem = LastFetchProblem.load();
        snapshot.LastDiskProblem = LastDiskProblem.load();
        // Sequentially consistent loads: an unchanged even count means no change overlapped.
        if ((before & 1u) == 0 && ChangeCount.load() == before)
            return snapshot;
        // Gives the writer thread a chance to finish its change before the next attempt.
        std::this_thread::yield();
    }
}

const char* DownloadStateName(DownloadState state)
{
    switch (state) {
    case DownloadState::Idle: return "Idle";
    case DownloadState::Selected: return "Selected";
    case DownloadState::Downloading: return "Downloading";
    case DownloadState::Verifying: return "Verifying";
    case DownloadState::Done: return "Done";
    // Reached only for values outside the enum, such as an integer cast to DownloadState.
    default: return "Unknown";
    }
}

const char* DownloadFailureText(DownloadFailure failure)
{
    switch (failure) {
    case DownloadFailure::NoFailure: return "none";
    case DownloadFailure::ManifestUndecodable: return "the manifest could not be decoded";
    case DownloadFailure::PackageGaveUp: return "the package could not be fetched intact";
    case DownloadFailure::Stopped: return "the check was stopped";
    case DownloadFailure::NoClientFolder: return "no client folder could be locked";
    case DownloadFailure::ManifestMissing: return "no usable manifest could be fetched and none is stored";
    case DownloadFailure::FilesNotWritten: return "some files could not be fetched intact or written";
    case DownloadFailure::EntriesRefused: return "the manifest lists files that may not be written";
    case DownloadFailure::NoDiskSpace: return "not enough free disk space";
    case DownloadFailure::DiskWriteFailed: return "cannot write to the disk";
    case DownloadFailure::RangesGaveUp: return "stale files could not be fetched intact";
    case DownloadFailure::NotVerified: return "the server's files could not be verified as the publisher's";
    default: return "unknown failure";
    }
}

const char* DownloadFailureCause(const DownloadStatusRecord& status)
{
    int32_t problem = status.LastFetchProblem.load();
    // Zero marks that no fetch failed this run; any other value is taken back as the FetchResult
    // it was stored from.
    return problem == 0 ? "" : FetchResultText(static_cast<FetchResult>(problem));
}
