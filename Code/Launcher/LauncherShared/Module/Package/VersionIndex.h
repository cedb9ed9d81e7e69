#pragma once
// The per-version index published beside Startup<V>.crc and Startup<V>.pkg as Startup<V>.idx,
// with its detached signature Startup<V>.idx.sig: the SHA-256 and size of the manifest, of the
// package and of every entry's unpacked bytes. UTF-8 text, one record a line:
//
//   korvane-index 1
//   version 1.0.3
//   manifest <size> <sha256>
//   package <size> <sha256>
//   file <size> <sha256> <name>          (the name is the rest of the line)
//
// A reader skips lines of kinds it does not know, so later records (an entry's chunks) can be
// added without breaking readers of this one.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"
#include "Launcher/LauncherShared/Module/Package/Sha256.h"

#include <cstdint>

struct IndexedBytes
{
    uint64_t Size = 0;
    Sha256Digest Sha256{};
};

struct VersionIndexEntry
{
    xNarrowString Name;  // as the manifest names it, UTF-8
    IndexedBytes Bytes;  // the installed file
};

struct VersionIndex
{
    xNarrowString Version;
    IndexedBytes Manifest;
    IndexedBytes Package;
    AlignedVector<VersionIndexEntry> Entries;  // sorted by name (byte order) once read

    // The entry of that name, or null.
    const VersionIndexEntry* Find(const xNarrowString& name) const;
};

inline constexpr char kVersionIndexSuffix[] = ".idx";
inline constexpr char kSignatureSuffix[] = ".sig";

xNarrowString FormatVersionIndex(const VersionIndex& index);
// False with a reason for text that is not an index of this kind: a missing or repeated record,
// a malformed number or hash, a name with control characters, two entries of one name.
bool ParseVersionIndex(const uint8_t* text, size_t size, VersionIndex& out, xNarrowString& error);
