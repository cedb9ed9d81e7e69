#include "Launcher/LauncherShared/Module/Update/PackageCheck.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/WorkerGroup.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFiles.h"
#include "Launcher/LauncherShared/Module/Package/Checksum.h"

#include <memory>
#include <thread>
#include <vector>

// Pieces small enough to stay in the core's own cache between the copy out of the system's cache
// and the checksum that reads them again (a sixth less processor time than 1 MiB pieces).
constexpr uint32_t kCheckChunkSize = 256u << 10;

bool IsFileCurrent(const xString& path, const FileDigest& digest, const std::atomic<bool>* stop)
{
    XxHash32Stream hash;
    uint32_t crc = 0;
    bool read = ReadFileInPieces(path, digest.Size, 0, digest.Size, kCheckChunkSize, [&](const uint8_t* data, size_t size) {
        if (stop && stop->load())
            return false;
        if (digest.HasHash)
            hash.Update(data, size);
        else
            crc = Crc32c(data, size, crc);
        return true;
    });
    return read && (digest.HasHash ? hash.Finish() == digest.Hash : crc == digest.Crc);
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

uint64_t SpaceForEntries(const xString& clientFolder, const PackageEntryList& entries)
{
    FileSystem& fs = GetFileSystem();
    uint64_t growth = 0;
    uint64_t largestReplaced = 0;
    for (const PackageEntry& entry : entries) {
        FileInfo info = fs.GetFileInfo(clientFolder + entry.Name);
        uint64_t old = info.Exists && !info.IsFolder ? info.Size : 0;
        growth += entry.FileSize > old ? entry.FileSize - old : 0;
        // A temporary file stands beside the file it replaces until it is renamed over it: beyond
        // the growth, that costs the smaller of the two.
        uint64_t overlap = entry.FileSize < old ? entry.FileSize : old;
        largestReplaced = overlap > largestReplaced ? overlap : largestReplaced;
    }
    return growth + largestReplaced;
}

uint32_t DefaultWorkerCount(size_t items)
{
    // A client that was checked before is mostly in the system's cache, where checking is bound
    // by the processor: every core takes files.
    uint32_t cores = std::thread::hardware_concurrency();
    uint32_t workers = cores == 0 ? 1 : cores;
    if (items < workers)
        workers = uint32_t(items == 0 ? 1 : items);
    return workers;
}

void FindStaleEntries(const xString& clientFolder, const PackageEntryList& entries, AlignedVector<uint8_t>& stale,
                      uint32_t workers, const std::atomic<bool>* stop, std::atomic<uint64_t>* checkedBytes)
{
    stale.Clear();
    stale.Resize(entries.Size());
    RunOnWorkers(entries.Size(), workers, [&](size_t i) {
        stale[i] = IsEntryCurrent(clientFolder, entries[i], stop) ? 0 : 1;
        if (checkedBytes != nullptr)
            checkedBytes->fetch_add(entries[i].FileSize);
    });
}
