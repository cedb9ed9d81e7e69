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
//   chunk <size> <sha256> [<packed>] [@<offset>]   (after its file line: the file's chunks in order)
//   chunkfile <size> <sha256>            (Startup<V>.chk, which holds every distinct chunk once)
//
// A reader skips lines of kinds it does not know, so a launcher that predates the chunk records
// reads an index that has them. A chunk's SHA-256 is written in base64url (43 characters, the
// record is mostly its hash and every update fetches the index). It sits in the chunk file at
// <offset> (when left out: right after the file's previous chunk record), <packed> bytes long
// (when left out: <size>): an Lzma86 stream when <packed> is less than <size>, the chunk's
// bytes as they are otherwise.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"
#include "Launcher/LauncherShared/Module/Package/Sha256.h"

#include <cstdint>
#include <vector>

struct IndexedBytes
{
    uint64_t Size = 0;
    Sha256Digest Sha256{};
};

// One chunk of a file (ContentChunker.h) and where its packed bytes lie in the chunk file.
struct IndexedChunk
{
    uint64_t Offset = 0;  // in the chunk file
    uint32_t Packed = 0;  // bytes there
    uint32_t Size = 0;    // unpacked
    Sha256Digest Sha256{};

    bool IsPacked() const { return Packed < Size; }
};

// Chunks larger than this are refused, so a hostile index cannot make the engine hold more.
inline constexpr uint32_t kMaxIndexedChunk = 1u << 20;

struct VersionIndexEntry
{
    xNarrowString Name;  // as the manifest names it, UTF-8
    IndexedBytes Bytes;  // the installed file
    std::vector<IndexedChunk> Chunks;  // empty in an index without chunk records
};

struct VersionIndex
{
    xNarrowString Version;
    IndexedBytes Manifest;
    IndexedBytes Package;
    AlignedVector<VersionIndexEntry> Entries;  // sorted by name (byte order) once read
    bool HasChunkFile = false;  // then every non-empty entry lists its chunks
    IndexedBytes ChunkFile;

    // The entry of that name, or null.
    const VersionIndexEntry* Find(const xNarrowString& name) const;
};

inline constexpr char kVersionIndexSuffix[] = ".idx";
inline constexpr char kSignatureSuffix[] = ".sig";
inline constexpr char kChunkFileSuffix[] = ".chk";

xNarrowString FormatVersionIndex(const VersionIndex& index);
// False with a reason for text that is not an index of this kind: a missing or repeated record,
// a malformed number or hash, a name with control characters, two entries of one name, chunks
// that do not add up to their file or lie outside the chunk file.
bool ParseVersionIndex(const uint8_t* text, size_t size, VersionIndex& out, xNarrowString& error);
