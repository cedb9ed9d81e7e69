#pragma once
// The package of a full download: fetched into a temporary file beside the stored package, in a
// few ranged requests at once, and checked against the manifest's size and checksum while its
// bytes stream in (the CRC-32C of each part, combined; xxHash32 over one stream in order). The
// stored package is replaced only by a complete package that matches.
#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"
#include "Launcher/LauncherShared/Module/Update/PackageCheck.h"

#include <atomic>
#include <cstdint>
#include <functional>

// Connections a package fetch opens at most (each fetches one part of at least kMinimumPart).
inline constexpr uint32_t kDefaultPackageConnections = 4;
inline constexpr uint64_t kMinimumPackagePart = 16ull << 20;

// How far a package fetch came, for another thread's display.
struct PackageFetchProgress
{
    // Bytes that came over the network, added with every piece read.
    std::atomic<uint64_t>* Fetched = nullptr;
    // Told, before anything is fetched, how many bytes of the package an earlier fetch left
    // that checked out and will not be fetched again; told 0 when the server sends the whole
    // package anew after all.
    std::function<void(uint64_t keptBytes)> Kept;
};

// A fetch that did not finish keeps its temporary file (destination + ".td") and the record of
// what it holds (PackageResumeRecordPath) for the next fetch of the same package, unless its
// bytes were refused, the disk failed, or the server named no validator to continue it by.
// `diskProblem` says why, when the result is WriteFailed.
FetchResult FetchPackage(const xNarrowString& url, const xString& destination, const FileDigest& digest,
                         const PackageFetchProgress& progress, const std::atomic<bool>& stop, uint32_t connections,
                         const char*& diskProblem);

// destination + ".resume": the record of an unfinished fetch of that package.
xString PackageResumeRecordPath(const xString& destination);

// The parts of a package of `size` bytes for up to `connections` requests: [start, end) pairs of
// nearly equal length, none shorter than kMinimumPackagePart (one part for a small package).
struct PackagePart
{
    uint64_t Start;
    uint64_t End;
};
AlignedVector<PackagePart> PlanPackageParts(uint64_t size, uint32_t connections);
