#include "Launcher/LauncherShared/Module/Update/PackageCheck.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/WorkerGroup.h"
#include "Launcher/LauncherShared/Module/Package/Checksum.h"

#include <memory>
#include <thread>
#include <vector>

bool IsFileCurrent(const xString& path, const FileDigest& digest, const std::atomic<bool>* stop)
{
    FileSystem& fs = GetFileSystem();
    FileInfo info = fs.GetFileInfo(path);
    if (!info.Exists || info.IsFolder || info.Size != digest.Size)
        return false;
    std::unique_ptr<FileHandle> file(fs.OpenRead(path, true));
    if (!file)
        return false;
    std::vector<uint8_t> buffer(size_t(digest.Size < kStreamChunkSize ? digest.Size : kStreamChunkSize));
    XxHash32Stream hash;
    uint32_t crc = 0;
    for (uint64_t remaining = digest.Size; remaining > 0;) {
        if (stop && stop->load())
            return false;
        uint32_t piece = uint32_t(remaining < kStreamChunkSize ? remaining : kStreamChunkSize);
        if (!file->Read(buffer.data(), piece))
            return false;
        if (digest.HasHash)
            hash.Update(buffer.data(), piece);
        else
            crc = Crc32c(buffer.data(), piece, crc);
        remaining -= piece;
    }
    file->Close();
    return digest.HasHash ? hash.Finish() == digest.Hash : crc == digest.Crc;
}

bool IsEntryCurrent(const xString& clientFolder, const PackageEntry& entry, const std::atomic<bool>* stop)
{
    FileDigest digest;
    digest.Size = entry.FileSize;
    digest.HasHash = entry.HasHash;
    digest.Hash = entry.FileHash;
    digest.Crc = entry.FileCrc;
    return IsFileCurrent(clientFolder + entry.Name, digest, stop);
}

bool IsPackageCurrent(const xString& packagePath, const ManifestHeader& header, const std::atomic<bool>* stop)
{
    FileDigest digest;
    digest.Size = header.TotalSize;
    digest.HasHash = header.HasHash;
    digest.Hash = header.PackageHash;
    digest.Crc = header.PackageCrc;
    return IsFileCurrent(packagePath, digest, stop);
}

uint32_t DefaultWorkerCount(size_t items)
{
    // Checking and unpacking are bound by the disk as much as by the processor; a few threads
    // overlap the two without thrashing a spinning disk.
    uint32_t cores = std::thread::hardware_concurrency();
    uint32_t workers = cores == 0 ? 1 : (cores < 4 ? cores : 4);
    if (items < workers)
        workers = uint32_t(items == 0 ? 1 : items);
    return workers;
}

void FindStaleEntries(const xString& clientFolder, const PackageEntryList& entries, AlignedVector<uint8_t>& stale,
                      uint32_t workers, const std::atomic<bool>* stop)
{
    stale.Clear();
    stale.Resize(entries.Size());
    RunOnWorkers(entries.Size(), workers, [&](size_t i) {
        stale[i] = IsEntryCurrent(clientFolder, entries[i], stop) ? 0 : 1;
    });
}
