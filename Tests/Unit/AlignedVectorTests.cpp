/*
 * Checks how AlignedVector and its ByteVector form grow and place their storage. An empty vector
 * reserves exactly what the first push or resize needs. A full vector doubles unless the request
 * is larger, and shrinking keeps the storage. Every block starts on a 16-byte boundary, and
 * AlignedRawAddress finds the block's raw allocation address a little below it.
 */
#include "Engine/Common/AlignedVector.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(AlignedVector, PushBackGrowsToTwiceTheSize)
{
    AlignedVector<int> v;
    v.PushBack(1);
    // The first push into an empty vector reserves exactly one slot and no more.
    EXPECT_EQ(v.Capacity(), 1u);
    v.PushBack(2);
    v.PushBack(3);
    // Capacity has run 1, 2, then 4, since each push into a full vector doubles it.
    EXPECT_EQ(v.Capacity(), 4u);
    AlignedVector<int> three{1, 2, 3};
    ASSERT_EQ(three.Capacity(), 3u);
    three.PushBack(4);
    // A vector built from three values holds exactly three, so the fourth push doubles it to 6.
    EXPECT_EQ(three.Capacity(), 6u);
    EXPECT_EQ(three[3], 4);
}

TEST(AlignedVector, ResizeOfEmptyByteVectorReservesExactlyAndZeroFills)
{
    ByteVector bytes;
    bytes.Resize(10);
    // Resizing from empty reserves exactly the asked size, with no rounding up.
    EXPECT_EQ(bytes.Capacity(), 10u);
    for (uint8_t b : bytes)
        EXPECT_EQ(b, 0);
    bytes.Resize(4);
    EXPECT_EQ(bytes.Capacity(), 10u);  // shrinking keeps the storage
    bytes[0] = 7;
    bytes.Resize(12);  // 2 x 4 = 8 < 12, so exactly 12
    EXPECT_EQ(bytes.Capacity(), 12u);
    EXPECT_EQ(bytes[0], 7);
    EXPECT_EQ(bytes[11], 0);
}

TEST(AlignedVector, BlocksAreAlignedAndRememberTheirRawAddress)
{
    // The sizes run from one byte to just past 4096, so small and page-sized blocks are both
    // checked.
    for (size_t n : {1u, 3u, 17u, 100u, 4097u}) {
        ByteVector bytes;
        bytes.Resize(n);
        auto address = reinterpret_cast<uintptr_t>(bytes.Data());
        EXPECT_EQ(address % 16, 0u) << n;
        auto raw = reinterpret_cast<uintptr_t>(AlignedRawAddress(bytes.Data()));
        EXPECT_LT(raw, address);
        // The gap below the aligned block is at least one pointer wide and at most one pointer
        // plus 15 bytes of alignment slack.
        EXPECT_LE(address - raw, 15 + sizeof(void*));
        EXPECT_GE(address - raw, sizeof(void*));
    }
}

}  // namespace
