#pragma once
// Checks a published client version: reads its manifest strictly (every attribute present and a
// plain 32-bit decimal number) and checks every package entry, fetched by byte ranges, against
// it: bounds, unpacking, sizes, CRC-32C and xxHash32, and the checksum of the whole package.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"
#include "Launcher/LauncherShared/Module/Package/ManifestFile.h"
#include "Tools/Publishing/PackageBuilder.h"

#include <cstdint>
#include <functional>

// The XML text of a manifest (an optional UTF-8 byte-order mark is skipped); names of elements
// and attributes ignore ASCII case except "xx", as the launcher reads them.
bool ParseManifestXml(const char* text, size_t length, PackageSummary& summary, xNarrowString& error);
// The manifest file as published: an Lzma86 stream holding the XML, unpacked in bounded steps
// to at most `limit` bytes.
bool ReadManifestFile(const ByteVector& file, PackageSummary& summary, xNarrowString& error,
                      uint64_t limit = kDefaultManifestLimit);

// Fills `out` with exactly `length` bytes of the package from `start`; false when they did not
// all arrive.
using PackageRangeFetcher = std::function<bool(uint64_t start, uint64_t length, ByteVector& out)>;
using VerifyProgress = std::function<void(uint32_t doneEntries, uint32_t totalEntries)>;

// Appends one line per problem; true when there is none. `packageSize` is the size the server
// reports for the package, or -1 when it is unknown (itself a problem).
bool VerifyPublishedPackage(const PackageSummary& manifest, int64_t packageSize, const PackageRangeFetcher& fetch,
                            xNarrowStringList& problems, const VerifyProgress& progress = VerifyProgress());
