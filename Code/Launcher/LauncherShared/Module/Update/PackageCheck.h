#pragma once
// Compares installed files and the stored package with the manifest. Files are streamed through
// the file system layer's reader in large pieces, so memory does not grow with the file size.
#include "Launcher/LauncherShared/Module/Package/PackageManifest.h"

#include <atomic>
#include <cstdint>

// Size of one read while a file is checksummed or unpacked.
inline constexpr uint32_t kStreamChunkSize = 1u << 20;

struct FileDigest
{
    uint64_t Size = 0;
    bool HasHash = false;  // compare Hash (xxHash32) instead of Crc (CRC-32C, seed 0)
    uint32_t Hash = 0;
    uint32_t Crc = 0;
};

// True when `path` is a file (not a folder) of the digest's size whose checksum matches. Reads
// stop early, giving false, when `stop` becomes true.
bool IsFileCurrent(const xString& path, const FileDigest& digest, const std::atomic<bool>* stop);
bool IsEntryCurrent(const xString& clientFolder, const PackageEntry& entry, const std::atomic<bool>* stop);
bool IsPackageCurrent(const xString& packagePath, const ManifestHeader& header, const std::atomic<bool>* stop);

// Free bytes the client folder needs to write `entries` through temporary files: what they add
// over the files they replace, and room for one temporary file beside the file it replaces (the
// larger of such overlaps; a file written where none stood needs nothing more).
uint64_t SpaceForEntries(const xString& clientFolder, const PackageEntryList& entries);

// Threads for checking or unpacking `items` independent entries: one per core, never more than
// items.
uint32_t DefaultWorkerCount(size_t items);

// stale[i] becomes 1 for every entry that is not current, 0 otherwise. `checkedBytes` (optional)
// grows by each entry's installed size once it was compared, for a progress display.
void FindStaleEntries(const xString& clientFolder, const PackageEntryList& entries, AlignedVector<uint8_t>& stale,
                      uint32_t workers, const std::atomic<bool>* stop, std::atomic<uint64_t>* checkedBytes = nullptr);
