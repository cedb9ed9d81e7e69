#pragma once
// Checks a published client version against its manifest (read with ManifestReading::Strict):
// every package entry, fetched by byte ranges, for its name, bounds, unpacking, sizes, CRC-32C
// and xxHash32, and the checksum of the whole package.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"
#include "Launcher/LauncherShared/Module/Package/PackageManifest.h"

#include <cstdint>
#include <functional>

// Fills `out` with exactly `length` bytes of the package from `start`; false when they did not
// all arrive.
using PackageRangeFetcher = std::function<bool(uint64_t start, uint64_t length, ByteVector& out)>;
using VerifyProgress = std::function<void(uint32_t doneEntries, uint32_t totalEntries)>;

// Appends one line per problem; true when there is none. `packageSize` is the size the server
// reports for the package, or -1 when it is unknown (itself a problem).
bool VerifyPublishedPackage(const PackageManifest& manifest, int64_t packageSize, const PackageRangeFetcher& fetch,
                            xNarrowStringList& problems, const VerifyProgress& progress = VerifyProgress());
