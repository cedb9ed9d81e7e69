/*
 * Planning functions for a chunk update that need no I/O. DistinctByOffset drops repeated hashes,
 * CoalesceChunks merges close neighbours into ranged requests, RequestCost and ReadWholeChunkFile
 * weigh those requests against one whole-file read, and GroupRequests batches them into
 * multi-range requests.
 */
#include "Launcher/LauncherShared/Module/Update/ChunkPlan.h"

#include <algorithm>
#include <set>

std::vector<IndexedChunk> DistinctByOffset(std::vector<IndexedChunk> chunks)
{
    // Ties on offset are broken by hash so the order is fully determined; the copy of a hash that
    // is kept is the one at its lowest offset.
    std::sort(chunks.begin(), chunks.end(), [](const IndexedChunk& a, const IndexedChunk& b) {
        return a.Offset != b.Offset ? a.Offset < b.Offset : a.Sha256 < b.Sha256;
    });
    std::set<Sha256Digest> seen;
    std::vector<IndexedChunk> distinct;
    for (const IndexedChunk& chunk : chunks)
        if (seen.insert(chunk.Sha256).second)
            distinct.push_back(chunk);
    return distinct;
}

std::vector<ChunkRequest> CoalesceChunks(const std::vector<IndexedChunk>& wanted, uint64_t overhead, uint64_t maxLength)
{
    std::vector<ChunkRequest> requests;
    for (const IndexedChunk& chunk : wanted) {
        const uint64_t end = chunk.Offset + chunk.Packed;
        if (!requests.empty()) {
            ChunkRequest& last = requests.back();
            const uint64_t lastEnd = last.Start + last.Length;
            // A chunk stored once but wanted at two offsets cannot happen (distinct), but an
            // overlap must never shrink the range.
            const uint64_t gap = chunk.Offset > lastEnd ? chunk.Offset - lastEnd : 0;
            const uint64_t merged = std::max(end, lastEnd) - last.Start;
            // The comparison is strict, so a gap equal to the overhead starts a new request. A
            // single chunk longer than maxLength still gets a request of its own.
            if (gap < overhead && merged <= maxLength) {
                last.Length = merged;
                last.Chunks.push_back(chunk);
                continue;
            }
        }
        ChunkRequest request;
        request.Start = chunk.Offset;
        request.Length = chunk.Packed;
        request.Chunks.push_back(chunk);
        requests.push_back(std::move(request));
    }
    return requests;
}

uint64_t RequestCost(const std::vector<ChunkRequest>& requests, uint64_t overhead)
{
    uint64_t cost = 0;
    for (const ChunkRequest& request : requests)
        cost += request.Length + overhead;
    return cost;
}

bool ReadWholeChunkFile(const std::vector<ChunkRequest>& requests, uint64_t chunkFileSize, uint64_t overhead)
{
    // Example: two requests of 100 bytes with an overhead of 64 cost 328. A 250-byte file costs
    // 314, so it is read whole. An empty plan is never read whole.
    return !requests.empty() && chunkFileSize + overhead <= RequestCost(requests, overhead);
}

std::vector<std::vector<size_t>> GroupRequests(const std::vector<ChunkRequest>& requests, size_t maxRanges,
                                               uint64_t maxBytes)
{
    std::vector<std::vector<size_t>> groups;
    uint64_t groupBytes = 0;
    for (size_t i = 0; i < requests.size(); ++i) {
        // A new group starts when the current one holds maxRanges ranges or the next range would
        // push it past maxBytes; a range longer than maxBytes therefore sits alone.
        if (groups.empty() || groups.back().size() >= maxRanges || groupBytes + requests[i].Length > maxBytes) {
            groups.emplace_back();
            groupBytes = 0;
        }
        groups.back().push_back(i);
        groupBytes += requests[i].Length;
    }
    return groups;
}
