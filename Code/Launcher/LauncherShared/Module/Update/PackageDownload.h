#pragma once
// The check/download run: fetch and read the manifest, compare every installed file with it, and
// bring stale files up to date by unpacking the whole package (full download) or by fetching
// only their byte ranges (partial download). Files are written through a temporary name and
// renamed into place, and only ever under the client folder.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"
#include "Launcher/LauncherShared/Module/Package/PackageManifest.h"
#include "Launcher/LauncherShared/Module/Update/DownloadStatus.h"

#include <atomic>
#include <cstdint>
#include <functional>

// What one run works on; fixed when the run starts.
struct PackageJob
{
    xNarrowString ResourceBaseUrl;  // ends with "/"
    xNarrowString PackageBaseName;  // "Startup" + version
    xNarrowString PackageName;      // base + ".pkg"
    xNarrowString ManifestName;     // base + ".crc"
    xString LauncherFolder;         // holds the manifest and the package; ends with "/"
    xString ClientFolder;           // the client files; ends with "/"; empty: nothing may be written
};

// The run's seams: network, clock and pauses (tests use fakes; the launcher the real ones).
struct PackageIo
{
    // Fetches url into folder + its last path component; the final file appears only complete.
    // knownSize is the expected size when the caller knows it, else 0; with a known size the
    // fetch goes in pieces and ends early once `stop` is set.
    std::function<void(const xNarrowString& url, const xString& folder, uint64_t knownSize,
                       std::atomic<uint64_t>* progress, const std::atomic<bool>& stop)> FetchFile;
    // Fills `out` with `length` bytes from `start`; `received` counts the bytes that came.
    std::function<void(const xNarrowString& url, uint64_t start, uint64_t length, ByteVector& out,
                       std::atomic<uint64_t>* received)> FetchRange;
    std::function<double()> Now;
    // Waits between package fetches; false when the run was stopped meanwhile.
    std::function<bool(uint32_t milliseconds, const std::atomic<bool>& stop)> Pause;
    uint32_t MaxPackageFetches = 5;  // a full download gives up after this many fetches
    uint32_t Workers = 0;            // threads for checking and unpacking; 0 picks a few
};

// The whole run: 0, or 0xFFFFFFFF when the manifest cannot be decoded. Outcome in `status`.
uint32_t RunPackageJob(const PackageJob& job, const PackageIo& io, DownloadStatusRecord& status,
                       const std::atomic<bool>& stop);
// Fetches the package until it verifies (bounded and paced), then writes every entry. False when
// it gave up or was stopped (status.Failure says which).
bool FullDownload(const PackageJob& job, const PackageIo& io, DownloadStatusRecord& status,
                  const std::atomic<bool>& stop, const ManifestHeader& header, const PackageEntryList& entries);
// Fetches each stale entry's range and writes it; an entry whose range does not fully arrive is
// skipped (the next check finds it stale again). False only when stopped.
bool PartialDownload(const PackageJob& job, const PackageIo& io, DownloadStatusRecord& status,
                     const std::atomic<bool>& stop, const PackageEntryList& stale);

// Reads a whole file of at most `limit` bytes; false when it is missing, larger or unreadable.
bool ReadWholeFile(const xString& path, ByteVector& out, uint64_t limit);

enum class ManifestLoad { Loaded, Missing, Undecodable };
// Reads, unpacks and parses the stored manifest and refuses the unsafe entries (`refused` counts
// them). A manifest that is not well-formed XML counts as missing.
ManifestLoad LoadStoredManifest(const PackageJob& job, ManifestHeader& header, PackageEntryList& entries,
                                uint32_t& refused);

