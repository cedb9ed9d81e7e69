#pragma once
// The update of stale files from content-defined chunks, when the signed index lists them: every
// chunk found anywhere on the disk is reused, only the others are fetched from the chunk file
// (coalesced ranged requests, or one read of the whole file when that costs less), each checked
// against its SHA-256 and staged in the launcher folder's "Chunks/" before use; every file is
// assembled beside its old copy, checked whole and renamed into place.
#include "Launcher/LauncherShared/Module/Package/VersionIndex.h"
#include "Launcher/LauncherShared/Module/Update/PackageDownload.h"

#include <atomic>
#include <functional>

struct ChunkUpdateRun
{
    const PackageJob& Job;
    const PackageIo& Io;
    DownloadStatusRecord& Status;
    const std::atomic<bool>& Stop;
    std::function<bool()> TakeRetry;        // one of the run's repeated fetches; false when none is left
    std::atomic<uint32_t>& NotAsSigned;     // files whose bytes the signed index refused
};

// True when the index lists the chunks of every stale entry (then ChunkUpdate can run).
bool CanUpdateFromChunks(const VersionIndex& index, const PackageEntryList& stale);

// Brings the stale entries to the index's bytes. False (with status.Failure set) when the run
// cannot go on: stopped, or the disk refused; a file that could not be put in place is counted in
// status.FilesFailed (and FetchesGaveUp when its chunks never came) and stays stale.
bool ChunkUpdate(ChunkUpdateRun& run, const VersionIndex& index, const PackageEntryList& entries,
                 const PackageEntryList& stale);
