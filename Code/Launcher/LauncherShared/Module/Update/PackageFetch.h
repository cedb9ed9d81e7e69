#pragma once
// The package of a full download: fetched into a temporary file beside the stored package, in a
// few ranged requests at once, and checked against the manifest's size and checksum while its
// bytes stream in (the CRC-32C of each part, combined; xxHash32 over one stream in order). The
// stored package is replaced only by a complete package that matches; every other outcome
// deletes the temporary file.
#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"
#include "Launcher/LauncherShared/Module/Update/PackageCheck.h"

#include <atomic>
#include <cstdint>

// Connections a package fetch opens at most (each fetches one part of at least kMinimumPart).
inline constexpr uint32_t kDefaultPackageConnections = 4;
inline constexpr uint64_t kMinimumPackagePart = 16ull << 20;

// `diskProblem` says why, when the result is WriteFailed.
FetchResult FetchPackage(const xNarrowString& url, const xString& destination, const FileDigest& digest,
                         std::atomic<uint64_t>* progress, const std::atomic<bool>& stop, uint32_t connections,
                         const char*& diskProblem);

// The parts of a package of `size` bytes for up to `connections` requests: [start, end) pairs of
// nearly equal length, none shorter than kMinimumPackagePart (one part for a small package).
struct PackagePart
{
    uint64_t Start;
    uint64_t End;
};
AlignedVector<PackagePart> PlanPackageParts(uint64_t size, uint32_t connections);
