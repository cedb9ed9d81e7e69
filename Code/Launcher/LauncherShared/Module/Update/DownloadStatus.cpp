#include "Launcher/LauncherShared/Module/Update/DownloadStatus.h"

DownloadStatusRecord DownloadStatus;

void DownloadStatusRecord::ResetForRun()
{
    Failure = DownloadFailure::NoFailure;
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
}

const char* DownloadStateName(DownloadState state)
{
    switch (state) {
    case DownloadState::Idle: return "Idle";
    case DownloadState::Selected: return "Selected";
    case DownloadState::Downloading: return "Downloading";
    case DownloadState::Verifying: return "Verifying";
    case DownloadState::Done: return "Done";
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
    default: return "unknown failure";
    }
}
