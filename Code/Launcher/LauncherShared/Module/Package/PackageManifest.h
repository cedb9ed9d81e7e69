#pragma once
// The package manifest: an XML document whose root carries the package's size and checksums and
// whose "file" children list every client file with its place in the package. One model for the
// launcher that installs a package and the publisher that writes and checks one.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"
#include "Launcher/LauncherShared/Module/Package/Sha256.h"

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
    // Not in the manifest: the SHA-256 of the file's bytes from the signed version index, which
    // a written file must match as well.
    bool HasStrongHash = false;
    Sha256Digest StrongHash{};
};

using PackageEntryList = AlignedVector<PackageEntry>;

struct PackageManifest
{
    ManifestHeader Header;
    PackageEntryList Entries;  // in document order (the publisher writes them in package order)
    uint32_t LeftOut = 0;      // "file" elements the launcher's reading left out (an attribute missing)
};

// Null when the entry's data lies inside a package of packageSize bytes and a stored entry's
// data size equals its file size.
const char* CheckEntryPlacement(const PackageEntry& entry, uint64_t packageSize);

// Removes the entries that may not be written (names CheckEntryName refuses, data outside the
// package, repeated names) with one log line each, keeping the order of the others. Returns how
// many it removed.
uint32_t RefuseUnsafeEntries(const ManifestHeader& header, PackageEntryList& entries);
