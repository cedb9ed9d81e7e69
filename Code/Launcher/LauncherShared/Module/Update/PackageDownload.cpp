#include "Launcher/LauncherShared/Module/Update/PackageDownload.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/RetryPause.h"
#include "Engine/Common/WorkerGroup.h"
#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/Package/ManifestReader.h"
#include "Launcher/LauncherShared/Module/Update/EntryWriter.h"
#include "Launcher/LauncherShared/Module/Update/PackageCheck.h"

#include <memory>
#include <vector>

namespace {

// A compressed manifest larger than this is not one (it would be held whole in memory).
constexpr uint64_t kManifestFileLimit = 256ull << 20;
// Piece of a ranged fetch during a partial download.
constexpr uint64_t kRangePiece = 4ull << 20;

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

bool WriteEntryFromPackage(const xString& packagePath, const xString& clientFolder, const PackageEntry& entry,
                           const std::atomic<bool>& stop)
{
    std::unique_ptr<FileHandle> package(GetFileSystem().OpenRead(packagePath, false));
    if (!package || !package->Seek(entry.Start))
        return false;
    EntryWriter writer(clientFolder, entry);
    if (!writer.Open())
        return false;
    std::vector<uint8_t> buffer(entry.DataSize < kStreamChunkSize ? entry.DataSize : kStreamChunkSize);
    for (uint64_t remaining = entry.DataSize; remaining > 0;) {
        if (stop.load())
            return false;
        uint32_t piece = uint32_t(remaining < kStreamChunkSize ? remaining : kStreamChunkSize);
        if (!package->Read(buffer.data(), piece) || !writer.Feed(buffer.data(), piece))
            return false;
        remaining -= piece;
    }
    return writer.Commit();
}

}  // namespace

ManifestLoad LoadStoredManifest(const PackageJob& job, ManifestHeader& header, PackageEntryList& entries,
                                uint32_t& refused)
{
    refused = 0;
    header = ManifestHeader();
    entries.Clear();
    ByteVector packed;
    if (!ReadWholeFile(job.LauncherFolder + Utf8ToUtf16(job.ManifestName), packed, kManifestFileLimit)) {
        KLOG("No manifest %s", job.ManifestName.Begin());
        return ManifestLoad::Missing;
    }
    PackageManifest manifest;
    xNarrowString error;
    switch (ReadManifestFile(packed.Data(), packed.Size(), ManifestReading::Launcher, manifest, error)) {
    case ManifestFileRead::Undecodable:
        return ManifestLoad::Undecodable;
    case ManifestFileRead::Malformed:
        return ManifestLoad::Missing;  // not well-formed: treated like a missing manifest
    case ManifestFileRead::Read:
        break;
    }
    header = manifest.Header;
    entries = std::move(manifest.Entries);
    refused = RefuseUnsafeEntries(header, entries);
    return ManifestLoad::Loaded;
}

bool ReadWholeFile(const xString& path, ByteVector& out, uint64_t limit)
{
    out.Clear();
    FileSystem& fs = GetFileSystem();
    FileInfo info = fs.GetFileInfo(path);
    if (!info.Exists || info.IsFolder || info.Size > limit)
        return false;
    std::unique_ptr<FileHandle> file(fs.OpenRead(path, true));
    if (!file)
        return false;
    out.Resize(size_t(info.Size));
    bool read = info.Size == 0 || file->Read(out.Data(), int64_t(info.Size));
    file->Close();
    return read;
}

uint32_t RunPackageJob(const PackageJob& job, const PackageIo& io, DownloadStatusRecord& status,
                       const std::atomic<bool>& stop)
{
    status.ManifestStartTime = io.Now();
    io.FetchFile(job.ResourceBaseUrl + job.ManifestName, job.LauncherFolder, 0, nullptr, stop);
    status.ManifestEndTime = io.Now();

    ManifestHeader header;
    PackageEntryList entries;
    uint32_t refused = 0;
    ManifestLoad load = LoadStoredManifest(job, header, entries, refused);
    if (load == ManifestLoad::Undecodable) {
        status.Failure = DownloadFailure::ManifestUndecodable;
        KLOG_ERROR("Manifest %s cannot be decoded", job.ManifestName.Begin());
        return 0xFFFFFFFFu;
    }
    status.ManifestFound = load == ManifestLoad::Loaded;
    status.EntriesRefused = refused;

    status.State = DownloadState::Verifying;
    if (job.ClientFolder.IsEmpty() && !entries.IsEmpty()) {
        status.Failure = DownloadFailure::NoClientFolder;
        KLOG_ERROR("No client folder: the installed files cannot be checked or written");
        return 0;
    }
    uint64_t packedTotal = 0;
    for (const PackageEntry& entry : entries)
        packedTotal += entry.DataSize;

    AlignedVector<uint8_t> staleFlags;
    FindStaleEntries(job.ClientFolder, entries, staleFlags, WorkersFor(io, entries.Size()), &stop);
    if (stop.load()) {
        MarkStopped(status);
        return 0;
    }
    PackageEntryList stale;
    uint64_t staleTotal = 0;
    for (size_t i = 0; i < entries.Size(); ++i) {
        if (staleFlags[i]) {
            stale.PushBack(entries[i]);
            staleTotal += entries[i].DataSize;
        }
    }
    // Done only when nothing is stale: a missing empty file (data size 0) is still written.
    if (stale.IsEmpty()) {
        status.State = DownloadState::Done;
        return 0;
    }
    status.TotalBytes = int64_t(staleTotal);
    status.ReceivedBytes = 0;
    status.State = DownloadState::Downloading;
    bool finished;
    if (double(staleTotal) > double(packedTotal) / 2.0) {
        finished = FullDownload(job, io, status, stop, header, entries);
        status.FullDownloadDone = finished;
    } else {
        finished = PartialDownload(job, io, status, stop, stale);
        status.PartialDownloadDone = finished;
    }
    if (!finished)
        return 0;  // status.Failure tells why; the state does not claim Done
    status.State = DownloadState::Done;
    double elapsed = status.EndTime.load() - status.StartTime.load();
    status.BytesPerSecond = elapsed > 0.0 ? double(status.TotalBytes.load()) / elapsed : 0.0;
    return 0;
}

bool FullDownload(const PackageJob& job, const PackageIo& io, DownloadStatusRecord& status,
                  const std::atomic<bool>& stop, const ManifestHeader& header, const PackageEntryList& entries)
{
    const xString packagePath = job.LauncherFolder + Utf8ToUtf16(job.PackageName);
    for (uint32_t fetches = 0;; ++fetches) {
        if (IsPackageCurrent(packagePath, header, &stop))
            break;
        if (stop.load())
            return MarkStopped(status);
        if (fetches >= io.MaxPackageFetches) {
            status.Failure = DownloadFailure::PackageGaveUp;
            KLOG_ERROR("Package %s did not verify after %u fetches; giving up", job.PackageName.Begin(), fetches);
            return false;
        }
        if (fetches > 0) {
            uint32_t pause = RetryPauseMilliseconds(fetches);
            KLOG("Package %s did not verify; fetching again in %u ms", job.PackageName.Begin(), pause);
            if (!io.Pause(pause, stop))
                return MarkStopped(status);
        }
        // Reset only now, so once the package verifies the counter still shows what was fetched.
        status.ReceivedBytes = 0;
        double fetchStart = io.Now();
        io.FetchFile(job.ResourceBaseUrl + job.PackageName, job.LauncherFolder, header.TotalSize, &status.ReceivedBytes,
                     stop);
        status.PackageFetchSeconds = status.PackageFetchSeconds.load() + (io.Now() - fetchStart);
    }
    status.EndTime = io.Now();
    status.State = DownloadState::Verifying;
    MakeDirectory(job.ClientFolder, false);

    double unpackStart = io.Now();
    RunOnWorkers(entries.Size(), WorkersFor(io, entries.Size()), [&](size_t i) {
        if (!stop.load() && !WriteEntryFromPackage(packagePath, job.ClientFolder, entries[i], stop) && !stop.load())
            KLOG_ERROR("Cannot write %s from the package", Utf16ToUtf8(entries[i].Name).Begin());
    });
    status.UnpackSeconds = io.Now() - unpackStart;
    if (stop.load())
        return MarkStopped(status);
    return true;
}

bool PartialDownload(const PackageJob& job, const PackageIo& io, DownloadStatusRecord& status,
                     const std::atomic<bool>& stop, const PackageEntryList& stale)
{
    const xNarrowString url = job.ResourceBaseUrl + job.PackageName;
    ByteVector piece;
    for (const PackageEntry& entry : stale) {
        if (stop.load())
            return MarkStopped(status);
        EntryWriter writer(job.ClientFolder, entry);
        bool complete = writer.Open();
        uint64_t entryBytes = 0;
        for (uint64_t offset = 0; complete && offset < entry.DataSize;) {
            if (stop.load())
                return MarkStopped(status);
            uint64_t length = entry.DataSize - offset < kRangePiece ? entry.DataSize - offset : kRangePiece;
            uint64_t before = status.ReceivedBytes.load();
            io.FetchRange(url, uint64_t(entry.Start) + offset, length, piece, &status.ReceivedBytes);
            uint64_t received = status.ReceivedBytes.load() - before;
            entryBytes += received;
            // A range that did not fully arrive leaves zeros behind: never write it.
            complete = received == length && piece.Size() == length && writer.Feed(piece.Data(), size_t(length));
            offset += length;
        }
        KLOG("num bytes download: %d", int(entryBytes));
        if (!complete || !writer.Commit()) {
            writer.Abandon();
            KLOG_ERROR("Skipped %s: its data did not arrive whole", Utf16ToUtf8(entry.Name).Begin());
        }
    }
    status.EndTime = io.Now();
    return true;
}
