/*
 * Checks each CRC-32C function against known check values, against the table function on random
 * data, and on continuing an earlier result through the seed. It also checks that Crc32cCombine
 * joins the CRCs of two pieces, and XxHash32 both as one call and as a stream. The variant tests
 * run once per entry of kVariants, and those needing SSE4.2 skip themselves on processors without
 * it. When KORVANE_XXHASH_REFERENCE is set, random inputs are also compared with the xxHash
 * library's XXH32.
 */
#include "Launcher/LauncherShared/Module/Package/Checksum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#if KORVANE_XXHASH_REFERENCE
#include <xxhash.h>
#endif

namespace {

using Crc32cFunction = uint32_t (*)(const void*, size_t, uint32_t);

// Each variant is one implementation under test. NeedsSse42 marks those that run only where
// CpuHasSse42 reports the instruction.
struct Variant
{
    const char* Name;
    Crc32cFunction Function;
    bool NeedsSse42;
};

// Lets gtest name a variant in its failure messages.
void PrintTo(const Variant& v, std::ostream* os)
{
    *os << v.Name;
}

// The table variant also serves as the reference that the other variants are compared with below.
const Variant kVariants[] = {
    {"dispatch", Crc32c, false},
    {"table", Crc32cTable, false},
    {"instruction", Crc32cInstruction, true},
    {"interleaved", Crc32cInterleaved, true},
};

// The same seed gives the same bytes on every run, so a failing case reproduces.
std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes)
        b = uint8_t(rng());
    return bytes;
}

class Crc32cVariants : public testing::TestWithParam<Variant>
{
protected:
    void SetUp() override
    {
        if (GetParam().NeedsSse42 && !CpuHasSse42())
            GTEST_SKIP() << "no SSE4.2 on this processor";
    }
    uint32_t Crc(const void* data, size_t length, uint32_t seed) { return GetParam().Function(data, length, seed); }
};

TEST_P(Crc32cVariants, GivesPublishedCheckValues)
{
    std::vector<uint8_t> zeros(32, 0x00), ones(32, 0xFF), ascending(32), descending(32);
    for (int i = 0; i < 32; ++i) {
        ascending[i] = uint8_t(i);
        descending[i] = uint8_t(31 - i);
    }
    // Both empty input and a null pointer with zero length give 0 for seed 0.
    EXPECT_EQ(Crc("123456789", 9, 0), 0xE3069283u);
    EXPECT_EQ(Crc("", 0, 0), 0u);
    EXPECT_EQ(Crc(nullptr, 0, 0), 0u);
    // The iSCSI test vectors.
    EXPECT_EQ(Crc(zeros.data(), 32, 0), 0x8A9136AAu);
    EXPECT_EQ(Crc(ones.data(), 32, 0), 0x62A8AB43u);
    EXPECT_EQ(Crc(ascending.data(), 32, 0), 0x46DD794Eu);
    EXPECT_EQ(Crc(descending.data(), 32, 0), 0x113FDB5Cu);
}

TEST_P(Crc32cVariants, SeedWithAnEarlierResultContinuesIt)
{
    std::vector<uint8_t> data = RandomBytes(20000, 7);
    // Each split must reach this whole-buffer result when the second part is seeded with the first
    // part's CRC. The splits include 0 and the full size.
    const uint32_t whole = Crc32cTable(data.data(), data.size(), 0);
    for (size_t split : {size_t(0), size_t(1), size_t(5), size_t(4096), size_t(6143), size_t(13001), data.size()}) {
        uint32_t first = Crc(data.data(), split, 0);
        EXPECT_EQ(Crc(data.data() + split, data.size() - split, first), whole) << "split at " << split;
    }
}

TEST_P(Crc32cVariants, AgreesWithTheTableOnUnalignedStartsAndOddLengths)
{
    std::vector<uint8_t> data = RandomBytes(40000, 11);
    std::mt19937 rng(3);
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 70; ++n)
        lengths.push_back(n);
    // Around the interleaved variant's three-block step and well beyond it.
    for (size_t n : {3071, 3072, 3073, 6143, 6144, 6145, 12289, 20001, 39990})
        lengths.push_back(n);
    // Starts 0 to 7 place the data at every offset within an 8-byte word.
    for (size_t start = 0; start < 8; ++start)
        for (size_t n : lengths) {
            // Odd starts use a random seed and even starts use 0, so both are checked across the
            // alignments.
            uint32_t seed = start % 2 ? rng() : 0;
            ASSERT_EQ(Crc(data.data() + start, n, seed), Crc32cTable(data.data() + start, n, seed))
                << "start " << start << " length " << n << " seed " << seed;
        }
}

INSTANTIATE_TEST_SUITE_P(Checksum, Crc32cVariants, testing::ValuesIn(kVariants),
                         [](const testing::TestParamInfo<Variant>& info) { return std::string(info.param.Name); });

TEST(Crc32cCombine, JoinsTheCrcsOfPiecesIntoTheWholes)
{
    std::mt19937 random(7);
    std::vector<uint8_t> data(100000);
    for (uint8_t& byte : data)
        byte = uint8_t(random());
    const uint32_t whole = Crc32c(data.data(), data.size(), 0);
    for (size_t split : {size_t(0), size_t(1), size_t(3), size_t(4096), size_t(65537), data.size() - 1, data.size()}) {
        uint32_t first = Crc32c(data.data(), split, 0);
        uint32_t second = Crc32c(data.data() + split, data.size() - split, 0);
        // Combining needs only the two CRCs and the length of the second piece.
        EXPECT_EQ(Crc32cCombine(first, second, data.size() - split), whole) << split;
    }
}

TEST(XxHash32, GivesPublishedCheckValues)
{
    // With seed 0, the empty input hashes to a nonzero value, unlike the CRC.
    EXPECT_EQ(XxHash32("", 0), 0x02CC5D05u);
    EXPECT_EQ(XxHash32(nullptr, 0), 0x02CC5D05u);
    EXPECT_EQ(XxHash32("abc", 3), 0x32D153FFu);
}

TEST(XxHash32, StreamInAnyPiecesEqualsOneCall)
{
    std::vector<uint8_t> data = RandomBytes(5000, 5);
    std::mt19937 rng(9);
    for (size_t length : {size_t(0), size_t(3), size_t(15), size_t(16), size_t(17), size_t(33), size_t(5000)}) {
        XxHash32Stream stream;
        size_t at = 0;
        while (at < length) {
            // Pieces run from 0 to 39 bytes, zero-length updates included, so updates cross the
            // 16-byte stripe at every offset.
            size_t piece = std::min<size_t>(length - at, rng() % 40);
            stream.Update(data.data() + at, piece);
            at += piece;
        }
        EXPECT_EQ(stream.Finish(), XxHash32(data.data(), length)) << "length " << length;
    }
    XxHash32Stream empty;
    // A null pointer with zero length is accepted and leaves the stream at the empty hash.
    empty.Update(nullptr, 0);
    EXPECT_EQ(empty.Finish(), 0x02CC5D05u);
}

#if KORVANE_XXHASH_REFERENCE
TEST(XxHash32, MatchesTheReferenceLibraryOnRandomInputs)
{
    std::vector<uint8_t> data = RandomBytes(1100, 13);
    std::mt19937 rng(17);
    for (int round = 0; round < 2000; ++round) {
        // Starts of 0 to 15 plus lengths up to 1000 stay within the 1100 bytes.
        size_t start = rng() % 16;
        size_t length = rng() % 1001;
        ASSERT_EQ(XxHash32(data.data() + start, length), XXH32(data.data() + start, length, 0))
            << "start " << start << " length " << length;
    }
}
#endif

}  // namespace
