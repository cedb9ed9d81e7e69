#pragma once
// The check/download run: fetch and read the manifest, compare every installed file with it, and
// bring stale files up to date by unpacking the whole package (full download) or by fetching
// only their byte ranges (partial download). Files are written through a temporary name and
// renamed into place only when they match the manifest, and only ever under the client folder.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"
#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"
#include "Launcher/LauncherShared/Module/Http/RangeAnswer.h"
#include "Launcher/LauncherShared/Module/Package/ManifestFile.h"
#include "Launcher/LauncherShared/Module/Package/PackageManifest.h"
#include "Launcher/LauncherShared/Module/Update/DownloadStatus.h"
#include "Launcher/LauncherShared/Module/Update/MirrorSet.h"
#include "Launcher/LauncherShared/Module/Update/PackageCheck.h"
#include "Launcher/LauncherShared/Module/Update/PackageFetch.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

// What one run works on; fixed when the run starts.
struct PackageJob
{
    xNarrowString ResourceBaseUrl;  // ends with "/"
    // The resource servers in order, shared with the version lookup that came before, so that a
    // mirror left there stays left; null: ResourceBaseUrl alone.
    std::shared_ptr<MirrorSet> Mirrors;
    xNarrowString PackageBaseName;  // "Startup" + version
    xNarrowString PackageName;      // base + ".pkg"
    xNarrowString ManifestName;     // base + ".crc"
    xString LauncherFolder;         // holds the manifest and the package; ends with "/"
    xString ClientFolder;           // the client files; ends with "/"; empty: nothing may be written
    xNarrowString Version;          // the client version, UTF-8
    xNarrowString Sid;              // the game server it was chosen for (the offline-play record)
    // With a pinned publisher the run accepts only what its signed version index vouches for;
    // without one the manifest's checksums are all that is checked.
    bool PublisherPinned = false;
    Sha256Digest Publisher{};       // SHA-256 of the publisher's certificate
};

// The run's seams: network, disk space, clock and pauses (tests use fakes; the launcher the real
// ones), and the run's limits.
struct PackageIo
{
    // Fetches the manifest into `folder` under its URL's last component, through a temporary
    // file that `accept` must like before it replaces the stored manifest; a manifest over
    // maxSize is refused before it is fetched.
    std::function<FetchResult(const xNarrowString& url, const xString& folder, uint64_t maxSize,
                              const std::function<bool(const xString& temporaryPath)>& accept)> FetchManifest;
    // FetchManifest for a large file: every piece is added to `received` as it comes, so the
    // progress moves during the fetch. Unset: FetchManifest, counted when it ends.
    std::function<FetchResult(const xNarrowString& url, const xString& folder, uint64_t maxSize,
                              const std::function<bool(const xString& temporaryPath)>& accept,
                              std::atomic<uint64_t>& received)> FetchFile;
    // Fetches the package into `destination` (PackageFetch.h): only a complete package that
    // matches the digest replaces it; an unfinished fetch is continued by the next one. Ends
    // early once `stop` is set. `diskProblem` says why a write failed.
    std::function<FetchResult(const xNarrowString& url, const xString& destination, const FileDigest& digest,
                              const PackageFetchProgress& progress, const std::atomic<bool>& stop,
                              const char*& diskProblem)> FetchPackage;
    // Fills `out` with `length` bytes from `start`; `received` counts the bytes that came.
    std::function<FetchResult(const xNarrowString& url, uint64_t start, uint64_t length, ByteVector& out,
                              std::atomic<uint64_t>* received)> FetchRange;
    // The size of a remote file from one size request (-1 when unknown), and FetchRange for a
    // file of that known size without a size request of its own (DownloadRangeOfSize; another
    // size in the answer is Refused). Unset: every range comes by FetchRange.
    std::function<int64_t(const xNarrowString& url)> RemoteSize;
    std::function<FetchResult(const xNarrowString& url, uint64_t start, uint64_t length, uint64_t size, ByteVector& out,
                              std::atomic<uint64_t>* received)> FetchSizedRange;
    // Fetches the sink's ranges in one request (DownloadRanges); unset: chunks come by FetchRange.
    std::function<FetchResult(const xNarrowString& url, RangeAnswerSink& sink)> FetchRanges;
    // Free bytes on the disk of a folder (UINT64_MAX when unknown).
    std::function<uint64_t(const xString& folder)> FreeSpace;
    // Whether two folders lie on one disk (then one free-space figure must hold the package and
    // the entries together); unset: taken as two disks.
    std::function<bool(const xString& a, const xString& b)> SameDisk;
    std::function<double()> Now;
    // Waits between fetches; false when the run was stopped meanwhile.
    std::function<bool(uint32_t milliseconds, const std::atomic<bool>& stop)> Pause;
    uint32_t MaxPackageFetches = 5;  // a full download gives up after this many fetches
    uint32_t MaxRetries = 8;         // repeated fetches in one run, all kinds together
    uint32_t RangeAttempts = 3;      // fetches of one stale file's ranges
    uint64_t ManifestLimit = kDefaultManifestLimit;  // bytes of the manifest, packed and unpacked
    uint32_t Workers = 0;            // threads for checking and unpacking; 0: one per core
};

// The whole run: 0, or 0xFFFFFFFF when the stored manifest cannot be decoded. Outcome in
// `status`: Done only when every entry of the manifest matches; every other end sets Failure.
// One run at a time works on a launcher folder (its lock file "DownloadLock.ins"); the
// temporary files a killed run left are removed first, except the unfinished download of this
// run's package with its record, which the full download continues.
uint32_t RunPackageJob(const PackageJob& job, const PackageIo& io, DownloadStatusRecord& status,
                       const std::atomic<bool>& stop);

// Reads, unpacks and parses the stored manifest and refuses the unsafe entries (`refused` counts
// them).
ManifestLoad LoadStoredManifest(const PackageJob& job, uint64_t limit, PackageManifest& manifest, uint32_t& refused);

