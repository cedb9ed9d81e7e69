#pragma once
// What a chunk update fetches, decided without touching the network or the disk: the chunks no
// local copy holds, grouped into as few ranged requests of the chunk file as pays, or one
// sequential read of the whole chunk file when that costs less.
#include "Launcher/LauncherShared/Module/Package/VersionIndex.h"

#include <cstdint>
#include <vector>

// What one more request costs, counted in bytes that could have been read in its time: a gap
// between two wanted chunks shorter than this is read through rather than paid for with a
// request of its own. Measured against nginx (Bench/README.md).
inline constexpr uint64_t kRequestOverheadBytes = 64u << 10;
// The longest request: its bytes are held in memory until their chunks are checked and staged.
inline constexpr uint64_t kMaxChunkRequest = 4u << 20;

// At most this many ranges share one multi-range request: its Range header then stays under a
// kilobyte, within what servers take in one header line.
inline constexpr size_t kMaxRangesPerRequest = 32;
// Requests in flight at once: enough to hide a round trip, few enough for a server's limits.
inline constexpr uint32_t kParallelRequests = 4;

struct ChunkRequest
{
    uint64_t Start = 0;  // in the chunk file
    uint64_t Length = 0;
    std::vector<IndexedChunk> Chunks;  // wholly inside the range, by offset
};

// The distinct chunks (by SHA-256) in chunk-file order.
std::vector<IndexedChunk> DistinctByOffset(std::vector<IndexedChunk> chunks);

// Requests that cover `wanted` (distinct, by offset): neighbours whose gap is under `overhead`
// share a request, and no request is longer than `maxLength` unless one chunk alone is.
std::vector<ChunkRequest> CoalesceChunks(const std::vector<IndexedChunk>& wanted, uint64_t overhead = kRequestOverheadBytes,
                                         uint64_t maxLength = kMaxChunkRequest);

// Bytes the requests read, plus what their count costs.
uint64_t RequestCost(const std::vector<ChunkRequest>& requests, uint64_t overhead = kRequestOverheadBytes);

// True when reading the whole chunk file of `chunkFileSize` bytes in one go costs less than the
// requests.
bool ReadWholeChunkFile(const std::vector<ChunkRequest>& requests, uint64_t chunkFileSize,
                        uint64_t overhead = kRequestOverheadBytes);

// The requests (in order) in groups that each go out as one multi-range request: at most
// `maxRanges` ranges and `maxBytes` bytes (one range alone may be longer).
std::vector<std::vector<size_t>> GroupRequests(const std::vector<ChunkRequest>& requests,
                                               size_t maxRanges = kMaxRangesPerRequest,
                                               uint64_t maxBytes = kMaxChunkRequest);
