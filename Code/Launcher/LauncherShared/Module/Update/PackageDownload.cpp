#include "Launcher/LauncherShared/Module/Update/PackageDownload.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/RetryPause.h"
#include "Engine/Common/ScopeExit.h"
#include "Engine/Common/WorkerGroup.h"
#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFiles.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFolder.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86.h"
#include "Launcher/LauncherShared/Module/Update/ChunkUpdate.h"
#include "Launcher/LauncherShared/Module/Update/EntryWriter.h"
#include "Launcher/LauncherShared/Module/Update/PackageCheck.h"
#include "Launcher/LauncherShared/Module/Update/PackageResume.h"
#include "Launcher/LauncherShared/Module/Update/SignedIndex.h"

#include <map>
#include <memory>
#include <vector>

namespace {

// Fetches of the manifest in one run (each repeat also takes one of the run's retries).
constexpr uint32_t kManifestAttempts = 3;
// Piece of a ranged fetch during a partial download.
constexpr uint64_t kRangePiece = 4ull << 20;
// How often a run that waits for another run's launcher-folder lock looks again.
constexpr uint32_t kLockPollMilliseconds = 200;

uint32_t WorkersFor(const PackageIo& io, size_t items)
{
    if (io.Workers == 0)
        return DefaultWorkerCount(items);
    return io.Workers;
}

bool MarkStopped(DownloadStatusRecord& status)
{
    status.Failure = DownloadFailure::Stopped;
    KLOG("Package check stopped");
    return false;
}

bool Fail(DownloadStatusRecord& status, DownloadFailure failure)
{
    status.Failure = failure;
    return false;
}

// Repeated fetches of one run, all kinds together.
class RetryBudget
{
public:
    explicit RetryBudget(uint32_t retries) : Left_(retries) {}
    bool Take()
    {
        if (Left_ == 0) {
            if (!Told_)
                KLOG_ERROR("This run has used all its %u repeated fetches; nothing more is tried again", Used_);
            Told_ = true;
            return false;
        }
        --Left_;
        ++Used_;
        return true;
    }
    uint32_t Used() const { return Used_; }

private:
    uint32_t Left_;
    uint32_t Used_ = 0;
    bool Told_ = false;
};

// Everything one run works with.
struct Run
{
    const PackageJob& Job;
    const PackageIo& Io;
    DownloadStatusRecord& Status;
    const std::atomic<bool>& Stop;
    RetryBudget Budget;
    MirrorSet& Mirrors;  // the resource servers; every fetch goes to the current one
    std::atomic<uint32_t> NotAsSigned{0};  // entries whose bytes the signed index refused
    const IndexedBytes* SignedPackage = nullptr;  // with a pinned publisher: the package's size and SHA-256
};

bool EnoughSpace(Run& run, const xString& folder, uint64_t needed)
{
    uint64_t free = run.Io.FreeSpace ? run.Io.FreeSpace(folder) : UINT64_MAX;
    if (free >= needed)
        return true;
    KLOG_ERROR("Not enough free disk space in %s: %llu bytes needed, %llu free", Utf16ToUtf8(folder).Begin(),
               static_cast<unsigned long long>(needed), static_cast<unsigned long long>(free));
    return Fail(run.Status, DownloadFailure::NoDiskSpace);
}

void NoteFileFailed(Run& run, const PackageEntry& entry, const EntryWriter& writer)
{
    ++run.Status.FilesFailed;
    if (writer.FailedStrongHash())
        ++run.NotAsSigned;
    if (writer.FailedLocally())
        run.Status.LastDiskProblem = writer.Problem();
    KLOG_ERROR("Cannot write %s: %s", Utf16ToUtf8(entry.Name).Begin(), writer.Problem());
}

bool WriteEntryFromPackage(const xString& packagePath, const PackageEntry& entry, const std::atomic<bool>& stop,
                           EntryWriter& writer)
{
    return writer.Open() &&
           ReadFileInPieces(packagePath, kAnyFileSize, entry.Start, entry.DataSize, kStreamChunkSize,
                            [&](const uint8_t* data, size_t size) { return !stop.load() && writer.Feed(data, size); }) &&
           writer.Commit();
}

FileDigest PackageDigest(const ManifestHeader& header)
{
    FileDigest digest;
    digest.Size = header.TotalSize;
    digest.HasHash = header.HasHash;
    digest.Hash = header.PackageHash;
    digest.Crc = header.PackageCrc;
    return digest;
}

xString PackagePath(const PackageJob& job)
{
    return job.LauncherFolder + Utf8ToUtf16(job.PackageName);
}

// Room for the package (unless none is fetched) and for the entries, looked at before a byte is
// fetched; on one disk both together.
bool EnoughSpaceForDownload(Run& run, uint64_t packageBytes, const PackageEntryList& stale)
{
    const PackageJob& job = run.Job;
    const uint64_t entryBytes = SpaceForEntries(job.ClientFolder, stale);
    if (run.Io.SameDisk && run.Io.SameDisk(job.LauncherFolder, job.ClientFolder))
        return EnoughSpace(run, job.ClientFolder, packageBytes + entryBytes);
    return (packageBytes == 0 || EnoughSpace(run, job.LauncherFolder, packageBytes)) &&
           EnoughSpace(run, job.ClientFolder, entryBytes);
}

// Writes the stale entries whose data the package kept in the launcher folder by an earlier run
// holds (each checked against the manifest before it lands, so a kept package of other bytes
// writes nothing) and returns those still stale: a repair fetches only what the disk lacks.
PackageEntryList WriteFromKeptPackage(Run& run, const ManifestHeader& header, const PackageEntryList& stale)
{
    const PackageJob& job = run.Job;
    const xString packagePath = PackagePath(job);
    FileInfo kept = GetFileSystem().GetFileInfo(packagePath);
    if (!kept.Exists || kept.IsFolder || kept.Size != header.TotalSize || !EnoughSpaceForDownload(run, 0, stale))
        return stale;
    MakeDirectory(job.ClientFolder, false);
    AlignedVector<uint8_t> written;
    written.Resize(stale.Size());
    RunOnWorkers(stale.Size(), WorkersFor(run.Io, stale.Size()), [&](size_t i) {
        EntryWriter writer(job.ClientFolder, stale[i]);
        written[i] = !run.Stop.load() && WriteEntryFromPackage(packagePath, stale[i], run.Stop, writer) ? 1 : 0;
    });
    PackageEntryList rest;
    uint32_t count = 0;
    for (size_t i = 0; i < stale.Size(); ++i) {
        if (!written[i]) {
            rest.PushBack(stale[i]);
            continue;
        }
        ++count;
        run.Status.KeptBytes = run.Status.KeptBytes.load() + stale[i].DataSize;
    }
    if (count)
        KLOG("%u stale files written from the kept package %s", count, job.PackageName.Begin());
    return rest;
}

// Fetches the package until it came whole and matching (bounded and paced), unless the stored
// one matches already, then writes the stale entries from it.
bool FullDownload(Run& run, const ManifestHeader& header, const PackageEntryList& stale)
{
    const PackageJob& job = run.Job;
    const xString packagePath = PackagePath(job);
    const FileDigest digest = PackageDigest(header);
    // Both disks are looked at before a byte is fetched. With a pinned publisher a stored package
    // counts only with the signed SHA-256, so one poisoned earlier is fetched anew.
    bool stored = IsPackageCurrent(packagePath, header, &run.Stop) &&
                  (!run.SignedPackage || FileMatchesIndexed(packagePath, *run.SignedPackage));
    run.Status.PackageKept = stored;
    // What this download fetches is the whole package, not only the stale entries' data.
    if (!stored) {
        DownloadStatusChange change(run.Status);
        run.Status.TotalBytes = int64_t(header.TotalSize);
        run.Status.ReceivedBytes = 0;
    }
    if (!EnoughSpaceForDownload(run, stored ? 0 : header.TotalSize, stale))
        return false;
    // The counters say what this run really fetches: the package's bytes that no earlier
    // download left on disk. A repeated fetch goes on from what the earlier one kept.
    uint64_t keptAtStart = UINT64_MAX;
    PackageFetchProgress progress;
    progress.Fetched = &run.Status.ReceivedBytes;
    progress.Kept = [&](uint64_t kept) {
        if (keptAtStart == UINT64_MAX || kept < keptAtStart) {
            DownloadStatusChange change(run.Status);  // the three counters change as one
            keptAtStart = kept;
            run.Status.ResumedBytes = kept;
            run.Status.TotalBytes = int64_t(header.TotalSize - kept);
            run.Status.ReceivedBytes = 0;
        } else {
            run.Status.ReceivedBytes = kept - keptAtStart;
        }
    };
    if (!stored) {
        // `fetches` counts the fetches from the current mirror; a mirror that failed is left for
        // the next one, which is asked at once.
        for (uint32_t fetches = 0;; ++fetches) {
            if (run.Stop.load())
                return MarkStopped(run.Status);
            const xNarrowString server = run.Mirrors.Current();
            if (fetches >= run.Io.MaxPackageFetches || (fetches > 0 && !run.Budget.Take())) {
                KLOG_ERROR("Package %s did not come intact in %u fetches; giving up", job.PackageName.Begin(),
                           fetches);
                run.Mirrors.Leave(server, job.PackageName + " did not come intact");
                return Fail(run.Status, DownloadFailure::PackageGaveUp);
            }
            if (fetches > 0) {
                uint32_t pause = RetryPauseMilliseconds(fetches);
                KLOG("Package %s did not come intact; fetching again in %u ms", job.PackageName.Begin(), pause);
                if (!run.Io.Pause(pause, run.Stop))
                    return MarkStopped(run.Status);
            }
            double fetchStart = run.Io.Now();
            const char* diskProblem = "";
            FetchResult result = run.Io.FetchPackage(server + job.PackageName, packagePath, digest,
                                                     progress, run.Stop, diskProblem);
            run.Status.PackageFetchSeconds = run.Status.PackageFetchSeconds.load() + (run.Io.Now() - fetchStart);
            if (result == FetchResult::Complete && run.SignedPackage &&
                !FileMatchesIndexed(packagePath, *run.SignedPackage)) {
                // Bytes that pass the manifest's checksum but not the signed SHA-256: forged.
                DeleteFileChecked(packagePath, false, false);
                KLOG_ERROR("Package %s does not match the SHA-256 of the signed index", job.PackageName.Begin());
                if (run.Mirrors.MoveOn(server, job.PackageName + " (not the signed SHA-256)", FetchResult::Rejected)) {
                    fetches = ~0u;  // the next mirror's first fetch
                    continue;
                }
                ++run.NotAsSigned;
                return Fail(run.Status, DownloadFailure::NotVerified);
            }
            if (result == FetchResult::Complete) {
                run.Mirrors.NoteServed(server, job.PackageName);
                break;
            }
            run.Status.LastFetchProblem = int32_t(result);
            // The disk, not the server, failed: fetching again would fail the same way.
            if (result == FetchResult::NoSpace)
                return Fail(run.Status, DownloadFailure::NoDiskSpace);
            if (result == FetchResult::WriteFailed) {
                run.Status.LastDiskProblem = diskProblem;
                return Fail(run.Status, DownloadFailure::DiskWriteFailed);
            }
            if (result == FetchResult::Stopped)
                return MarkStopped(run.Status);
            if (run.Mirrors.MoveOn(server, job.PackageName, result))
                fetches = ~0u;  // the next mirror's first fetch
        }
    }
    run.Status.EndTime = run.Io.Now();
    run.Status.State = DownloadState::Verifying;
    MakeDirectory(job.ClientFolder, false);

    double unpackStart = run.Io.Now();
    RunOnWorkers(stale.Size(), WorkersFor(run.Io, stale.Size()), [&](size_t i) {
        if (run.Stop.load())
            return;
        EntryWriter writer(job.ClientFolder, stale[i]);
        if (!WriteEntryFromPackage(packagePath, stale[i], run.Stop, writer) && !run.Stop.load())
            NoteFileFailed(run, stale[i], writer);
    });
    run.Status.UnpackSeconds = run.Io.Now() - unpackStart;
    if (run.Stop.load())
        return MarkStopped(run.Status);
    return true;
}

// One attempt at one stale entry's ranges: Complete when the file is in place; Rejected when
// its bytes came but do not match (fetching them again would bring the same bytes).
// The package's size for ranged fetches from `server`: the signed index's, else one size request
// per server and run (kept in `sizes`); -1 when neither is there (every range then asks itself).
int64_t PackageSizeFor(Run& run, const xNarrowString& server, std::map<std::string, int64_t>& sizes)
{
    if (!run.Io.FetchSizedRange)
        return -1;
    if (run.SignedPackage)
        return int64_t(run.SignedPackage->Size);
    const std::string key(server.Begin(), server.End());
    auto known = sizes.find(key);
    if (known != sizes.end())
        return known->second;
    const int64_t size = run.Io.RemoteSize ? run.Io.RemoteSize(server + run.Job.PackageName) : -1;
    if (size >= 0)
        KLOG("file size: %s", std::to_string(size).c_str());
    return sizes[key] = size;
}

FetchResult FetchEntryRanges(Run& run, const xNarrowString& server, const PackageEntry& entry, EntryWriter& writer,
                             ByteVector& piece, uint64_t& entryBytes, int64_t packageSize)
{
    const xNarrowString url = server + run.Job.PackageName;
    if (!writer.Open())
        return FetchResult::WriteFailed;
    FetchResult result = FetchResult::Complete;
    for (uint64_t offset = 0; result == FetchResult::Complete && offset < entry.DataSize;) {
        if (run.Stop.load())
            return FetchResult::Stopped;
        uint64_t length = entry.DataSize - offset < kRangePiece ? entry.DataSize - offset : kRangePiece;
        uint64_t before = run.Status.ReceivedBytes.load();
        const uint64_t start = uint64_t(entry.Start) + offset;
        result = packageSize >= 0
                     ? run.Io.FetchSizedRange(url, start, length, uint64_t(packageSize), piece, &run.Status.ReceivedBytes)
                     : run.Io.FetchRange(url, start, length, piece, &run.Status.ReceivedBytes);
        entryBytes += run.Status.ReceivedBytes.load() - before;
        // A range that did not fully arrive leaves zeros behind: never write it.
        if (result == FetchResult::Complete && piece.Size() != length)
            result = FetchResult::Incomplete;
        if (result == FetchResult::Complete && !writer.Feed(piece.Data(), size_t(length)))
            result = writer.FailedLocally() ? FetchResult::WriteFailed : FetchResult::Rejected;
        offset += length;
    }
    KLOG("num bytes download: %d", int(entryBytes));
    if (result == FetchResult::Complete && !writer.Commit())
        result = writer.FailedLocally() ? FetchResult::WriteFailed : FetchResult::Rejected;
    if (result == FetchResult::Complete)
        run.Mirrors.NoteServed(server, run.Job.PackageName + " ranges");
    return result;
}

// Fetches each stale entry's ranges and writes it; a failed fetch is tried again (paced, within
// the run's retries). An entry that cannot be put in place stays stale and is counted.
bool PartialDownload(Run& run, const PackageEntryList& stale)
{
    MakeDirectory(run.Job.ClientFolder, false);
    if (!EnoughSpaceForDownload(run, 0, stale))
        return false;
    ByteVector piece;
    std::map<std::string, int64_t> sizes;  // the package's size on each server asked
    for (const PackageEntry& entry : stale) {
        for (uint32_t attempt = 1;; ++attempt) {
            if (run.Stop.load())
                return MarkStopped(run.Status);
            const xNarrowString server = run.Mirrors.Current();
            EntryWriter writer(run.Job.ClientFolder, entry);
            uint64_t entryBytes = 0;
            FetchResult result =
                FetchEntryRanges(run, server, entry, writer, piece, entryBytes, PackageSizeFor(run, server, sizes));
            if (result == FetchResult::Complete)
                break;
            // Bytes that will be fetched again, or never land, are not counted as received.
            run.Status.ReceivedBytes = run.Status.ReceivedBytes.load() - entryBytes;
            if (result == FetchResult::Stopped)
                return MarkStopped(run.Status);
            writer.Abandon();
            // Bytes that do not match, or a failed fetch, from a mirror: the next one is asked
            // at once, with attempts of its own.
            if (run.Mirrors.MoveOn(server, "ranges of " + Utf16ToUtf8(entry.Name), result)) {
                attempt = 0;
                continue;
            }
            // Bytes that came whole but do not match, or a disk that refuses the file: trying
            // again would end the same way.
            if (result == FetchResult::Rejected || result == FetchResult::WriteFailed) {
                NoteFileFailed(run, entry, writer);
                break;
            }
            run.Status.LastFetchProblem = int32_t(result);
            if (attempt >= run.Io.RangeAttempts || !run.Budget.Take()) {
                ++run.Status.FilesFailed;
                ++run.Status.FetchesGaveUp;
                KLOG_ERROR("Cannot write %s: its data did not arrive whole (%s)", Utf16ToUtf8(entry.Name).Begin(),
                           FetchResultText(result));
                break;
            }
            uint32_t pause = RetryPauseMilliseconds(run.Budget.Used());
            KLOG("%s did not arrive whole (%s); fetching it again in %u ms", Utf16ToUtf8(entry.Name).Begin(),
                 FetchResultText(result), pause);
            if (!run.Io.Pause(pause, run.Stop))
                return MarkStopped(run.Status);
        }
    }
    run.Status.EndTime = run.Io.Now();
    return true;
}

// A fetch that failed on the way, which a later one may get through.
bool WorthFetchingAgain(FetchResult result)
{
    return result == FetchResult::Unreachable || result == FetchResult::Refused || result == FetchResult::TooSlow ||
           result == FetchResult::Incomplete;
}

// Fetches the manifest; a failure on the way (no answer to the size request, an error status, a
// reset, too slow) is tried again, paced and within the run's retries, as the package is.
FetchResult FetchManifest(Run& run, const std::function<bool(const xString& temporaryPath)>& accept)
{
    const PackageJob& job = run.Job;
    for (uint32_t attempt = 1;; ++attempt) {
        const xNarrowString server = run.Mirrors.Current();
        FetchResult result =
            run.Io.FetchManifest(server + job.ManifestName, job.LauncherFolder, run.Io.ManifestLimit, accept);
        if (result == FetchResult::Complete)
            run.Mirrors.NoteServed(server, job.ManifestName);
        // Another mirror is asked at once; its attempts are its own.
        if (run.Mirrors.MoveOn(server, job.ManifestName, result)) {
            attempt = 0;
            continue;
        }
        if (!WorthFetchingAgain(result) || attempt >= kManifestAttempts || !run.Budget.Take())
            return result;
        uint32_t pause = RetryPauseMilliseconds(attempt);
        KLOG("Manifest %s not fetched (%s); fetching it again in %u ms", job.ManifestName.Begin(),
             FetchResultText(result), pause);
        if (!run.Io.Pause(pause, run.Stop))
            return FetchResult::Stopped;
    }
}

// Takes the launcher folder's lock, waiting (stoppably) while another run holds it.
bool HoldLauncherFolder(Run& run, FolderLock& lock)
{
    bool told = false;
    while (!lock.TryLockFile(run.Job.LauncherFolder, u"DownloadLock.ins")) {
        if (!lock.WasBusy()) {
            KLOG_ERROR("Cannot take the lock of %s: the folder cannot be written",
                       Utf16ToUtf8(run.Job.LauncherFolder).Begin());
            return Fail(run.Status, DownloadFailure::DiskWriteFailed);
        }
        if (!told)
            KLOG("Another run is working on %s; waiting for it to finish", Utf16ToUtf8(run.Job.LauncherFolder).Begin());
        told = true;
        if (!run.Io.Pause(kLockPollMilliseconds, run.Stop))
            return MarkStopped(run.Status);
    }
    return true;
}

// The temporary files of this engine that a killed run may have left: downloads in the launcher
// folder, entries in the client folder. Only a run that holds both folders' locks calls this.
void RemoveTemporaries(const PackageJob& job, bool clientFolderToo)
{
    // The unfinished download of this job's package stays with its record, for the full
    // download to continue; those of other versions go.
    const xString package = PackagePath(job);
    const xString record = PackageResumeRecordPath(package);
    const bool resumable = GetFileSystem().FileExists(record) && GetFileSystem().FileExists(package + u".td");
    const xString keepDownload = resumable ? GetLastPathComponent(package + u".td") : xString();
    const xString keepRecord = resumable ? GetLastPathComponent(record) : xString();
    uint32_t removed = RemoveTemporaryFiles(job.LauncherFolder, u"Startup", u".td", false, keepDownload);
    removed += RemoveTemporaryFiles(job.LauncherFolder, u"Startup", kResumeRecordSuffix, false, keepRecord);
    if (clientFolderToo)
        removed += RemoveTemporaryFiles(job.ClientFolder, u"", EntryWriter::TemporarySuffix(), true);
    if (removed)
        KLOG("Removed %u temporary files left by an earlier run", removed);
}

// Done when every entry is in place and none was refused; otherwise the failure that says why.
void FinishRun(DownloadStatusRecord& status, uint32_t refused)
{
    if (status.FilesFailed.load() != 0) {
        KLOG_ERROR("%u files could not be brought up to date; they stay stale", status.FilesFailed.load());
        // Every failed file was the server's doing: the download gave up, as a full one does.
        status.Failure = status.FetchesGaveUp.load() == status.FilesFailed.load() ? DownloadFailure::RangesGaveUp
                                                                                   : DownloadFailure::FilesNotWritten;
    } else if (refused != 0) {
        KLOG_ERROR("%u manifest entries were refused; the client folder is not complete", refused);
        status.Failure = DownloadFailure::EntriesRefused;
    } else {
        status.State = DownloadState::Done;
    }
}

// A run with a pinned publisher refuses all it cannot verify, and says so.
uint32_t RefuseUnverified(DownloadStatusRecord& status, const xNarrowString& why)
{
    KLOG_ERROR("The files of the resource server could not be verified: %s", why.CStr());
    status.Failure = DownloadFailure::NotVerified;
    return 0;
}

uint32_t RunLocked(Run& run)
{
    const PackageJob& job = run.Job;
    DownloadStatusRecord& status = run.Status;
    PackageManifest manifest;
    const ManifestHeader& header = manifest.Header;
    PackageEntryList& entries = manifest.Entries;

    VersionIndex index;
    if (job.PublisherPinned) {
        xNarrowString why;
        if (!FetchVerifiedIndex(job, run.Io, run.Mirrors, index, why))
            return RefuseUnverified(status, why);
        KLOG("Index %s%s verified: signed by the pinned publisher", job.PackageBaseName.Begin(), kVersionIndexSuffix);
    } else {
        KLOG("Warning: no publisher is pinned; the files of %s are checked by the manifest's checksums only",
             job.PackageBaseName.Begin());
    }

    // The fetched manifest replaces the stored one only when it parses (and, with a pinned
    // publisher, is the one the signed index names); its parse is kept.
    status.ManifestStartTime = run.Io.Now();
    bool fetchedParsed = false;
    FetchResult fetched = FetchManifest(run, [&](const xString& temporaryPath) {
        fetchedParsed = (!job.PublisherPinned || FileMatchesIndexed(temporaryPath, index.Manifest)) &&
                        LoadManifestFile(temporaryPath, run.Io.ManifestLimit, manifest) == ManifestLoad::Loaded;
        return fetchedParsed;
    });
    if (fetched == FetchResult::Stopped) {
        MarkStopped(status);
        return 0;
    }
    status.ManifestEndTime = run.Io.Now();

    ManifestLoad load = ManifestLoad::Loaded;
    uint32_t refused = 0;
    if (fetched == FetchResult::Complete && fetchedParsed) {
        refused = manifest.LeftOut + RefuseUnsafeEntries(manifest.Header, manifest.Entries);
    } else {
        status.LastFetchProblem = int32_t(fetched);
        KLOG("Manifest %s not fetched (%s); the stored copy is used", job.ManifestName.Begin(), FetchResultText(fetched));
        if (job.PublisherPinned && !FileMatchesIndexed(job.LauncherFolder + Utf8ToUtf16(job.ManifestName), index.Manifest))
            return RefuseUnverified(status, "no manifest " + job.ManifestName + " matches the signed index");
        load = LoadStoredManifest(job, run.Io.ManifestLimit, manifest, refused);
    }
    if (load == ManifestLoad::Undecodable) {
        status.Failure = DownloadFailure::ManifestUndecodable;
        KLOG_ERROR("Manifest %s cannot be decoded", job.ManifestName.Begin());
        return 0xFFFFFFFFu;
    }
    if (load != ManifestLoad::Loaded) {
        // No manifest is not an empty client: nothing can be said about the installed files.
        KLOG_ERROR("No usable manifest %s: none could be fetched and none is stored", job.ManifestName.Begin());
        status.Failure = DownloadFailure::ManifestMissing;
        return 0;
    }
    status.ManifestFound = true;
    status.EntriesRefused = refused;
    if (job.PublisherPinned) {
        xNarrowString why;
        if (!BindManifestToIndex(entries, index, why))
            return RefuseUnverified(status, why);
        run.SignedPackage = &index.Package;
    }

    uint64_t packedTotal = 0, installedTotal = 0;
    for (const PackageEntry& entry : entries) {
        packedTotal += entry.DataSize;
        installedTotal += entry.FileSize;
    }
    {
        DownloadStatusChange change(status);
        status.CheckedBytes = 0;
        status.CheckTotalBytes = installedTotal;
        status.State = DownloadState::Verifying;
    }

    AlignedVector<uint8_t> staleFlags;
    FindStaleEntries(job.ClientFolder, entries, staleFlags, WorkersFor(run.Io, entries.Size()), &run.Stop,
                     &status.CheckedBytes);
    if (run.Stop.load()) {
        MarkStopped(status);
        return 0;
    }
    PackageEntryList stale;
    for (size_t i = 0; i < entries.Size(); ++i)
        if (staleFlags[i])
            stale.PushBack(entries[i]);
    if (!stale.IsEmpty())
        stale = WriteFromKeptPackage(run, header, stale);
    if (run.Stop.load()) {
        MarkStopped(status);
        return 0;
    }
    if (status.HasFailed())
        return 0;  // no room on the disk
    uint64_t staleTotal = 0;
    for (const PackageEntry& entry : stale)
        staleTotal += entry.DataSize;
    // Done only when nothing is stale: a missing empty file (data size 0) is still written.
    if (stale.IsEmpty()) {
        FinishRun(status, refused);
        return 0;
    }
    {
        DownloadStatusChange change(status);
        status.TotalBytes = int64_t(staleTotal);
        status.ReceivedBytes = 0;
        status.State = DownloadState::Downloading;
    }
    bool finished;
    if (job.PublisherPinned && CanUpdateFromChunks(index, stale)) {
        // The signed index lists every file's chunks: only the chunks the disk lacks are fetched.
        if (!EnoughSpaceForDownload(run, 0, stale))
            return 0;
        ChunkUpdateRun chunks{job, run.Io, status, run.Stop, [&run] { return run.Budget.Take(); }, run.NotAsSigned};
        finished = ChunkUpdate(chunks, index, entries, stale);
    } else if (double(staleTotal) > double(packedTotal) / 2.0) {
        finished = FullDownload(run, header, stale);
        status.FullDownloadDone = finished;
    } else {
        finished = PartialDownload(run, stale);
        status.PartialDownloadDone = finished;
    }
    if (!finished)
        return 0;  // status.Failure tells why; the state does not claim Done
    FinishRun(status, refused);
    if (run.NotAsSigned.load() != 0)
        RefuseUnverified(status, xNarrowString::Printf("%u files came with bytes other than the signed index's; "
                                                       "none of them was put in place", run.NotAsSigned.load()));
    if (status.State.load() == DownloadState::Done) {
        double elapsed = status.EndTime.load() - status.StartTime.load();
        status.BytesPerSecond = elapsed > 0.0 ? double(status.TotalBytes.load()) / elapsed : 0.0;
    }
    return 0;
}

}  // namespace

ManifestLoad LoadStoredManifest(const PackageJob& job, uint64_t limit, PackageManifest& manifest, uint32_t& refused)
{
    refused = 0;
    ManifestLoad load = LoadManifestFile(job.LauncherFolder + Utf8ToUtf16(job.ManifestName), limit, manifest);
    if (load == ManifestLoad::Missing)
        KLOG("No manifest %s", job.ManifestName.Begin());
    if (load == ManifestLoad::Loaded)
        refused = manifest.LeftOut + RefuseUnsafeEntries(manifest.Header, manifest.Entries);
    return load;
}

uint32_t RunPackageJob(const PackageJob& job, const PackageIo& io, DownloadStatusRecord& status,
                       const std::atomic<bool>& stop)
{
    if (job.ClientFolder.IsEmpty()) {
        status.Failure = DownloadFailure::NoClientFolder;
        KLOG_ERROR("No client folder: the installed files cannot be checked or written");
        return 0;
    }
    xNarrowStringList single;
    single.PushBack(job.ResourceBaseUrl);
    const std::shared_ptr<MirrorSet> mirrors = job.Mirrors ? job.Mirrors : std::make_shared<MirrorSet>(single);
    Run run{job, io, status, stop, RetryBudget(io.MaxRetries), *mirrors};
    // Every transfer of this thread ends as soon as the run is asked to stop (pause, exit).
    SetThreadTransferStop(&stop);
    ScopeExit clearStop([] { SetThreadTransferStop(nullptr); });
    // One run at a time works on the manifests and packages of a launcher folder; another run
    // (a second launcher with its own client folder) waits here.
    FolderLock launcherFolder;
    if (!HoldLauncherFolder(run, launcherFolder))
        return 0;
    RemoveTemporaries(job, true);
    uint32_t code = RunLocked(run);
    RemoveTemporaries(job, false);
    return code;
}
