#pragma once
// The shared record of the check/download thread. Every field is one atomic value of its own width
// (the 64-bit counters and the times included); a writer that changes several fields that belong
// together (a new phase with its totals) does so inside one `DownloadStatusChange`, and a reader
// that needs them together takes a `DownloadSnapshot`, which is never torn across such a change.
#include <atomic>
#include <cstdint>

enum class DownloadState : int32_t
{
    Idle = 0,         // nothing started
    Selected = 1,     // a version was chosen; the thread is about to start
    Downloading = 2,  // stale files are being fetched
    Verifying = 3,    // installed files are compared, or a fetched package is unpacked
    Done = 4,         // the client folder is as current as this run could make it
};

// Why a run ended without reaching Done. Every run that does not bring the client folder to the
// manifest ends with one of these (and never in Done), so the loading window can say so.
enum class DownloadFailure : int32_t
{
    NoFailure = 0,
    ManifestUndecodable = 1,  // the stored manifest is not an Lzma86 stream
    PackageGaveUp = 2,        // the package never came intact within the allowed attempts
    Stopped = 3,              // the run was asked to stop (new selection, cache cleaning, exit)
    NoClientFolder = 4,       // no client folder could be locked: nothing may be written
    ManifestMissing = 5,      // no manifest: none fetched that parsed, none stored
    FilesNotWritten = 6,      // stale files could not be fetched, checked or written: still stale
    EntriesRefused = 7,       // the manifest lists entries that may not be written
    NoDiskSpace = 8,          // not enough free disk space for the download
    DiskWriteFailed = 9,      // the disk refused a write (full, read-only, ...)
    RangesGaveUp = 10,        // stale files' ranges never came whole within the allowed attempts
    NotVerified = 20,         // the pinned publisher's signature or a signed SHA-256 did not hold
};

// What a reader sees of the record at one moment: the phase, its outcome and its counters.
struct DownloadSnapshot
{
    DownloadState State = DownloadState::Idle;
    bool LocalMode = false;
    DownloadFailure Failure = DownloadFailure::NoFailure;
    bool ManifestFound = false;
    int64_t TotalBytes = 0;
    uint64_t ReceivedBytes = 0;
    uint64_t CheckedBytes = 0;
    uint64_t CheckTotalBytes = 0;
    int32_t LastFetchProblem = 0;
    const char* LastDiskProblem = "";
};

struct DownloadStatusRecord
{
    std::atomic<DownloadState> State{DownloadState::Idle};
    std::atomic<bool> LocalMode{false};         // "localmode": the thread ends at once, nothing checked
    std::atomic<DownloadFailure> Failure{DownloadFailure::NoFailure};  // set before the thread ends
    std::atomic<bool> ManifestFound{false};     // the manifest was read and parsed as XML
    std::atomic<int64_t> TotalBytes{0};         // bytes the download fetches (kept ones not counted)
    std::atomic<uint64_t> ReceivedBytes{0};     // of those, bytes received so far (every piece read)
    std::atomic<uint64_t> ResumedBytes{0};      // package bytes an earlier download left, not fetched again
    std::atomic<uint64_t> KeptBytes{0};         // entry data taken from the package kept on disk, not fetched
    std::atomic<bool> PackageKept{false};       // the full download used the kept package: nothing fetched
    std::atomic<bool> Paused{false};            // the run was paused (PauseDownloadThread); continue resumes it
    std::atomic<bool> FullDownloadDone{false};
    std::atomic<bool> PartialDownloadDone{false};
    std::atomic<bool> ChunkUpdateDone{false};   // stale files were built from chunks (signed index)
    std::atomic<uint64_t> ReusedBytes{0};       // of those files' bytes, taken from the disk, not fetched
    std::atomic<uint64_t> PlannedFetchBytes{0};  // bytes the chunk plan fetches
    std::atomic<uint32_t> PlannedRequests{0};    // requests the chunk plan makes
    std::atomic<double> StartTime{0.0};
    std::atomic<double> EndTime{0.0};
    std::atomic<double> ManifestStartTime{0.0};
    std::atomic<double> ManifestEndTime{0.0};
    std::atomic<double> BytesPerSecond{0.0};
    std::atomic<double> PackageFetchSeconds{0.0};  // time spent fetching the package (full download)
    std::atomic<double> UnpackSeconds{0.0};        // time spent writing its entries into the client folder
    std::atomic<uint32_t> EntriesRefused{0};    // manifest entries refused as unsafe or out of the package
    std::atomic<uint32_t> FilesFailed{0};       // stale files this run could not put in place
    std::atomic<uint32_t> FetchesGaveUp{0};     // of those, files whose data the server never sent whole
    std::atomic<int32_t> LastFetchProblem{0};   // a FetchResult: how the last failed fetch ended
    std::atomic<const char*> LastDiskProblem{""};  // why the disk refused the last write (static text)
    std::atomic<uint64_t> CheckTotalBytes{0};   // installed bytes the check compares with the manifest
    std::atomic<uint64_t> CheckedBytes{0};      // of those, bytes of the entries already compared
    // Odd while a writer changes fields that belong together (a sequence lock over the fields).
    std::atomic<uint32_t> ChangeCount{0};

    // Back to the values of a fresh selection (the start time stays the caller's to set, local
    // mode stays as the command line set it).
    void ResetForRun();
    bool IsDone() const { return State.load() == DownloadState::Done; }
    bool HasFailed() const { return Failure.load() != DownloadFailure::NoFailure; }
    // The fields as one consistent picture: read again while a change was under way.
    DownloadSnapshot Snapshot() const;
};

// Marks a change of several fields of one record; readers of a snapshot wait it out. One writer
// at a time (the check/download thread, or the selection before it starts).
class DownloadStatusChange
{
public:
    explicit DownloadStatusChange(DownloadStatusRecord& status) : Status_(status) { Status_.ChangeCount.fetch_add(1); }
    ~DownloadStatusChange() { Status_.ChangeCount.fetch_add(1); }
    DownloadStatusChange(const DownloadStatusChange&) = delete;
    DownloadStatusChange& operator=(const DownloadStatusChange&) = delete;

private:
    DownloadStatusRecord& Status_;
};

// The process's one record, read by the loading window and the main frame.
extern DownloadStatusRecord DownloadStatus;

const char* DownloadStateName(DownloadState state);
const char* DownloadFailureText(DownloadFailure failure);
// How the last failed fetch of the run ended ("the server sent too slowly"); "" when none failed.
const char* DownloadFailureCause(const DownloadStatusRecord& status);
