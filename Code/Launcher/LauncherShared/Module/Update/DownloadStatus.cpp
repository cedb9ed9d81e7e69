#include "Launcher/LauncherShared/Module/Update/DownloadStatus.h"

#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"

DownloadStatusRecord DownloadStatus;

void DownloadStatusRecord::ResetForRun()
{
    Failure = NoFailure;
    ManifestFound = false;
    TotalBytes = 0;
    ReceivedBytes = 0;
    FullDownloadDone = false;
    PartialDownloadDone = false;
    EndTime = 0.0;
    ManifestStartTime = 0.0;
    ManifestEndTime = 0.0;
    BytesPerSecond = 0.0;
    PackageFetchSeconds = 0.0;
    UnpackSeconds = 0.0;
    EntriesRefused = 0;
    FilesFailed = 0;
    LastFetchProblem = 0;
    LastDiskProblem = "";
}

const char* DownloadStateName(int32_t state)
{
    switch (state) {
    case Idle: return "Idle";
    case Selected: return "Selected";
    case Downloading: return "Downloading";
    case Verifying: return "Verifying";
    case Done: return "Done";
    default: return "Unknown";
    }
}

const char* DownloadFailureText(int32_t failure)
{
    switch (failure) {
    case NoFailure: return "none";
    case ManifestUndecodable: return "the manifest could not be decoded";
    case PackageGaveUp: return "the package could not be fetched intact";
    case Stopped: return "the check was stopped";
    case NoClientFolder: return "no client folder could be locked";
    case ManifestMissing: return "no usable manifest could be fetched and none is stored";
    case FilesNotWritten: return "some files could not be fetched intact or written";
    case EntriesRefused: return "the manifest lists files that may not be written";
    case NoDiskSpace: return "not enough free disk space";
    case DiskWriteFailed: return "cannot write to the disk";
    default: return "unknown failure";
    }
}

const char* DownloadFailureCause(const DownloadStatusRecord& status)
{
    int32_t problem = status.LastFetchProblem.load();
    return problem == 0 ? "" : FetchResultText(static_cast<FetchResult>(problem));
}
