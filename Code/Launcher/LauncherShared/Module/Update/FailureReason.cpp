/*
 * Maps a run's DownloadFailure, the FetchResult of its last failed fetch and its last disk problem
 * to a single FailureReason, and names each reason for logs. The failure kind decides first, and
 * the fetch result refines the kinds that do not themselves say where the fault lay.
 */
#include "Launcher/LauncherShared/Module/Update/FailureReason.h"

#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"

namespace {

// How the last failed fetch ended, as a reason; None when it says nothing of the cause.
FailureReason ReasonOfFetch(int32_t lastFetchProblem)
{
    // Complete and any value not listed fall to None.
    switch (static_cast<FetchResult>(lastFetchProblem)) {
    case FetchResult::Unreachable:
    case FetchResult::Refused:
    case FetchResult::TooSlow:
    case FetchResult::Incomplete: return FailureReason::ServerUnreachable;
    case FetchResult::TooLarge:
    case FetchResult::Rejected: return FailureReason::NotVerified;
    case FetchResult::NoSpace: return FailureReason::DiskFull;
    case FetchResult::WriteFailed: return FailureReason::FolderNotWritable;
    case FetchResult::Stopped: return FailureReason::Stopped;
    case FetchResult::NotFound: return FailureReason::GameDataMissing;
    default: return FailureReason::None;
    }
}

}  // namespace

FailureReason ReasonForFailure(DownloadFailure failure, int32_t lastFetchProblem, const char* diskProblem)
{
    const FailureReason fetch = ReasonOfFetch(lastFetchProblem);
    // Null and "" both mean that no write was refused.
    const bool diskRefused = diskProblem != nullptr && diskProblem[0] != '\0';
    switch (failure) {
    case DownloadFailure::NoFailure: return FailureReason::None;
    case DownloadFailure::NotVerified:
    case DownloadFailure::ManifestUndecodable: return FailureReason::NotVerified;
    case DownloadFailure::NoDiskSpace: return FailureReason::DiskFull;
    case DownloadFailure::NoClientFolder:
    // Example: DiskWriteFailed when the last fetch ended with NoSpace gives DiskFull rather than
    // FolderNotWritable.
    case DownloadFailure::DiskWriteFailed: return fetch == FailureReason::DiskFull ? fetch : FailureReason::FolderNotWritable;
    case DownloadFailure::Stopped: return FailureReason::Stopped;
    case DownloadFailure::EntriesRefused: return FailureReason::GameDataFaulty;
    case DownloadFailure::FilesNotWritten:
        // Some files failed on the disk, others perhaps on the way: the disk is the player's to fix.
        if (diskRefused)
            return FailureReason::FolderNotWritable;
        // Without a disk problem, the last fetch's cause is used; a TooSlow fetch, for example,
        // gives ServerUnreachable. With no known cause, the files count as not verified.
        return fetch != FailureReason::None ? fetch : FailureReason::NotVerified;
    case DownloadFailure::PackageGaveUp:
    case DownloadFailure::RangesGaveUp:
    case DownloadFailure::ManifestMissing:
    // Also catches failure values not listed. ManifestMissing with no fetch cause gives
    // ServerUnreachable; PackageGaveUp whose last fetch was Rejected gives NotVerified.
    default:
        // The package failed its checksum every time: the bytes came, but were not the right ones.
        return fetch != FailureReason::None ? fetch
               : failure == DownloadFailure::ManifestMissing ? FailureReason::ServerUnreachable
                                                              : FailureReason::NotVerified;
    }
}

const char* FailureReasonName(FailureReason reason)
{
    switch (reason) {
    case FailureReason::None: return "none";
    case FailureReason::ServerUnreachable: return "server unreachable";
    case FailureReason::NotVerified: return "files not verified";
    case FailureReason::DiskFull: return "disk full";
    case FailureReason::FolderNotWritable: return "folder not writable";
    case FailureReason::Stopped: return "stopped";
    case FailureReason::GameDataFaulty: return "game data faulty";
    case FailureReason::GameDataMissing: return "game data missing";
    // Values not listed give "unknown".
    default: return "unknown";
    }
}
