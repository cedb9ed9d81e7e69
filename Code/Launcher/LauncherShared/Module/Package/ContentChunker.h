#pragma once
// Content-defined chunks: a file is cut where a rolling gear hash of its last 64 bytes hits a
// pattern, so an insertion or deletion moves only the boundaries next to it and every other
// chunk keeps its bytes (and its SHA-256). The publisher and the launcher cut the same way; the
// sizes are part of the format.
#include "Launcher/LauncherShared/Module/Package/Sha256.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct ChunkSizes
{
    uint32_t Min;
    uint32_t Average;  // a power of two
    uint32_t Max;
};

// 16 KiB / 64 KiB / 256 KiB (see Bench/README.md for the measurement behind them).
inline constexpr ChunkSizes kChunkSizes{16u << 10, 64u << 10, 256u << 10};

// Finds boundaries in a stream fed in pieces of any size; holds no bytes, only the hash.
class ChunkCutter
{
public:
    explicit ChunkCutter(const ChunkSizes& sizes = kChunkSizes);
    // How many bytes of `data` belong to the current chunk: `size` when the chunk goes on past
    // them, fewer when a boundary was found (the chunk then ends after that many bytes and the
    // cutter starts the next one).
    size_t Scan(const uint8_t* data, size_t size, bool& boundary);

private:
    ChunkSizes Sizes_;
    uint64_t Hash_ = 0;
    uint64_t Length_ = 0;  // bytes of the current chunk so far
    uint64_t StrictMask_;  // before the average size: harder to hit
    uint64_t LooseMask_;   // after it: easier
};

struct ContentChunk
{
    uint64_t Offset = 0;  // in the file
    uint32_t Size = 0;
    Sha256Digest Sha256{};
};

// Cuts a stream into chunks and hashes them; memory stays at one chunk (at most Max bytes),
// whatever the file size. `onChunk` gets each chunk with its bytes and returns false to stop.
class ChunkStream
{
public:
    using Sink = std::function<bool(const ContentChunk& chunk, const uint8_t* bytes)>;
    explicit ChunkStream(Sink onChunk, const ChunkSizes& sizes = kChunkSizes);
    bool Feed(const uint8_t* data, size_t size);
    // Hands out the last chunk (a stream of 0 bytes has none).
    bool Finish();

private:
    bool Emit();

    Sink OnChunk_;
    ChunkCutter Cutter_;
    std::vector<uint8_t> Pending_;
    uint64_t Offset_ = 0;
};

// The chunks of a whole buffer (tests and small files).
std::vector<ContentChunk> CutIntoChunks(const uint8_t* data, size_t size, const ChunkSizes& sizes = kChunkSizes);
