// Content-defined chunks: the same bytes cut the same way however they are fed, sizes within
// their bounds, and an edit moves only the chunks around it.
#include "Launcher/LauncherShared/Module/Package/ContentChunker.h"
#include "Support/PackageFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace fixture;

namespace {

std::vector<ContentChunk> Cut(const std::string& bytes)
{
    return CutIntoChunks(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::set<Sha256Digest> Hashes(const std::vector<ContentChunk>& chunks)
{
    std::set<Sha256Digest> hashes;
    for (const ContentChunk& chunk : chunks)
        hashes.insert(chunk.Sha256);
    return hashes;
}

// Chunks of `after` that `before` does not have, in bytes.
uint64_t NewBytes(const std::string& before, const std::string& after)
{
    std::set<Sha256Digest> old = Hashes(Cut(before));
    uint64_t bytes = 0;
    for (const ContentChunk& chunk : Cut(after))
        bytes += old.count(chunk.Sha256) ? 0 : chunk.Size;
    return bytes;
}

}  // namespace

TEST(ContentChunkerTest, ChunksTileTheFileWithinTheirSizes)
{
    const std::string bytes = RandomBytes(8u << 20, 1);
    std::vector<ContentChunk> chunks = Cut(bytes);
    uint64_t offset = 0;
    for (size_t i = 0; i < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i].Offset, offset);
        EXPECT_LE(chunks[i].Size, kChunkSizes.Max);
        if (i + 1 < chunks.size()) {
            EXPECT_GE(chunks[i].Size, kChunkSizes.Min);
        }
        EXPECT_EQ(chunks[i].Sha256, Sha256(bytes.data() + offset, chunks[i].Size));
        offset += chunks[i].Size;
    }
    EXPECT_EQ(offset, bytes.size());
    // Random bytes cut near the average size.
    const double average = double(bytes.size()) / double(chunks.size());
    EXPECT_GT(average, 0.6 * kChunkSizes.Average);
    EXPECT_LT(average, 1.5 * kChunkSizes.Average);
}

TEST(ContentChunkerTest, PiecesOfAnySizeCutTheSameWay)
{
    const std::string bytes = RandomBytes(3u << 20, 2);
    const std::vector<ContentChunk> whole = Cut(bytes);
    for (size_t piece : {size_t(1), size_t(63), size_t(4096), size_t(100003)}) {
        std::vector<ContentChunk> fed;
        std::string seen;
        ChunkStream stream([&](const ContentChunk& chunk, const uint8_t* data) {
            fed.push_back(chunk);
            seen.append(reinterpret_cast<const char*>(data), chunk.Size);
            return true;
        });
        for (size_t at = 0; at < bytes.size(); at += piece)
            ASSERT_TRUE(stream.Feed(reinterpret_cast<const uint8_t*>(bytes.data()) + at, std::min(piece, bytes.size() - at)));
        ASSERT_TRUE(stream.Finish());
        ASSERT_EQ(fed.size(), whole.size()) << piece;
        for (size_t i = 0; i < fed.size(); ++i)
            EXPECT_EQ(fed[i].Sha256, whole[i].Sha256) << piece << " " << i;
        EXPECT_EQ(seen, bytes);
    }
}

TEST(ContentChunkerTest, EdgeSizes)
{
    EXPECT_TRUE(Cut(std::string()).empty());
    EXPECT_EQ(Cut("x").size(), 1u);
    // Bytes without any variety never hit the pattern: cut at the maximum.
    std::vector<ContentChunk> flat = Cut(std::string(kChunkSizes.Max * 3 + 5, '\0'));
    ASSERT_EQ(flat.size(), 4u);
    EXPECT_EQ(flat[0].Size, kChunkSizes.Max);
    EXPECT_EQ(flat[3].Size, 5u);
    EXPECT_EQ(flat[0].Sha256, flat[1].Sha256);
}

TEST(ContentChunkerTest, AnEditChangesOnlyTheChunksAroundIt)
{
    const std::string base = RandomBytes(16u << 20, 3);
    const std::string inserted = RandomBytes(64u << 10, 4);
    struct Edit
    {
        const char* Name;
        std::string After;
        uint64_t Changed;  // bytes the edit itself brings
    } edits[] = {
        {"insert", base.substr(0, 5u << 20) + inserted + base.substr(5u << 20), inserted.size()},
        {"delete", base.substr(0, 7u << 20) + base.substr((7u << 20) + 100000), 0},
        {"overwrite", base.substr(0, 9u << 20) + inserted + base.substr((9u << 20) + inserted.size()), inserted.size()},
        {"prepend", "x" + base, 1},
    };
    for (const Edit& edit : edits) {
        // What changed plus at most two chunks on either side of it, at their largest.
        EXPECT_LE(NewBytes(base, edit.After), edit.Changed + 4ull * kChunkSizes.Max) << edit.Name;
        EXPECT_GT(NewBytes(base, edit.After), 0u) << edit.Name;
    }
}
