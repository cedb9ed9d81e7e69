#pragma once
// The package manifest: an XML document whose root carries the package's size and checksums and
// whose "file" children list every client file with its place in the package.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"

#include <cstddef>
#include <cstdint>

struct ManifestHeader
{
    uint32_t TotalSize = 0;    // "totalSize": size of the package file
    uint32_t PackageCrc = 0;   // "crc32c"
    uint32_t PackageHash = 0;  // "xx"
    bool HasHash = false;      // "xx" present (exact case): verify by PackageHash
};

struct PackageEntry
{
    xString Name;              // "name": path relative to the client folder, "/" separated
    uint32_t FileSize = 0;     // "origSize"
    uint32_t FileCrc = 0;      // "origCRC32C"
    bool HasHash = false;      // "xx" present (exact case): verify by FileHash
    uint32_t FileHash = 0;     // "xx"
    uint32_t Start = 0;        // "startPos": offset of the data in the package
    uint32_t DataSize = 0;     // "dataSize"
    uint32_t Compressed = 0;   // "bCompressed": non-zero for an Lzma86 stream
};

using PackageEntryList = AlignedVector<PackageEntry>;

// Decimal text as unsigned 32-bit: leading blanks and a sign accepted, stops at the first
// non-digit, no digits give 0, values above 4294967295 give 4294967295.
uint32_t ReadManifestNumber(const char* text);

// Parses the unpacked manifest (an optional UTF-8 byte-order mark is skipped). False, which
// callers treat like a missing manifest, when the text is not well-formed XML or has no root
// element carrying "totalSize" and "crc32c". A "file" element that lacks one of its attributes
// is refused with a log line.
bool ParseManifestXml(const uint8_t* bytes, size_t size, ManifestHeader& header, PackageEntryList& entries);
// The same on a zero-terminated text of `size` bytes that the XML reader may change in place
// (no copy is made: a manifest near its size limit is held once).
bool ParseManifestText(char* text, size_t size, ManifestHeader& header, PackageEntryList& entries);

// Null when the name may be written under the client folder; otherwise why it may not (absolute,
// drive or stream, device name, "..", empty or trailing-dot component, control or reserved
// character). Versions and other names taken from a server are held to the same rules.
const char* CheckEntryName(const xString& name);
// Null when the entry's data lies inside a package of packageSize bytes and a stored entry's
// data size equals its file size.
const char* CheckEntryPlacement(const PackageEntry& entry, uint64_t packageSize);

// Removes the entries that may not be written (unsafe names, data outside the package, repeated
// names) with one log line each, keeping the order of the others. Returns how many it removed.
uint32_t RefuseUnsafeEntries(const ManifestHeader& header, PackageEntryList& entries);
