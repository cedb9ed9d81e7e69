// The speed cap: the token bucket's arithmetic on a clock the test gives, and the rate text of
// the tools' --limit-rate.
#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"
#include "Launcher/LauncherShared/Module/Http/TransferRateLimit.h"

#include <gtest/gtest.h>

namespace {

TEST(TokenBucket, WithoutACapNothingWaits)
{
    TokenBucket bucket;
    EXPECT_EQ(bucket.Take(1ull << 40, 0.0), 0.0);
    bucket.SetRate(1000, 1.0);
    bucket.SetRate(0, 2.0);
    EXPECT_EQ(bucket.Take(1ull << 40, 2.0), 0.0);
    EXPECT_EQ(bucket.WaitLeft(2.0), 0.0);
}

TEST(TokenBucket, BytesTakenAheadOfTheRateArePaidForByWaiting)
{
    TokenBucket bucket;
    bucket.SetRate(100000, 10.0);
    // The bucket starts empty: 50000 bytes owe half a second.
    EXPECT_DOUBLE_EQ(bucket.Take(50000, 10.0), 0.5);
    // A second taker at once adds its own debt: both are paid after one second.
    EXPECT_DOUBLE_EQ(bucket.Take(50000, 10.0), 1.0);
    EXPECT_DOUBLE_EQ(bucket.WaitLeft(10.25), 0.75);
    EXPECT_DOUBLE_EQ(bucket.WaitLeft(11.0), 0.0);
    // Over any long stretch the takers get the rate and no more: 100 takes of 10000 bytes, each
    // waited for, end 10 s later.
    double now = 11.0;
    for (int i = 0; i < 100; ++i)
        now += bucket.Take(10000, now);
    EXPECT_NEAR(now - 11.0, 10.0, 1e-9);
}

TEST(TokenBucket, IdleTimeSavesOnlyAShortBurst)
{
    TokenBucket bucket;
    bucket.SetRate(100000, 0.0);
    // An hour idle saves the capacity (a tenth of a second's bytes, at least 16 KiB), not an hour.
    EXPECT_EQ(TokenBucket::Capacity(100000), 16384u);
    EXPECT_EQ(TokenBucket::Capacity(10u << 20), 1048576u);
    EXPECT_EQ(bucket.Take(16384, 3600.0), 0.0);
    EXPECT_DOUBLE_EQ(bucket.Take(100000, 3600.0), 1.0);
}

TEST(TokenBucket, ARateChangeAppliesToWhatIsStillOwed)
{
    TokenBucket bucket;
    bucket.SetRate(1000, 0.0);
    EXPECT_DOUBLE_EQ(bucket.Take(10000, 0.0), 10.0);
    // After 2 s at 1000 bytes a second 8000 bytes are owed; at 8000 bytes a second that is 1 s.
    bucket.SetRate(8000, 2.0);
    EXPECT_DOUBLE_EQ(bucket.WaitLeft(2.0), 1.0);
    // Lifting the cap ends every wait.
    bucket.SetRate(0, 2.5);
    EXPECT_EQ(bucket.WaitLeft(2.5), 0.0);
}

TEST(TokenBucket, AClockThatGoesBackIsNotPaidFor)
{
    TokenBucket bucket;
    bucket.SetRate(1000, 5.0);
    EXPECT_DOUBLE_EQ(bucket.Take(1000, 5.0), 1.0);
    EXPECT_DOUBLE_EQ(bucket.WaitLeft(4.0), 1.0);
}

TEST(TransferRateLimit, ACancelledTransferStopsWaiting)
{
    TransferRateLimit limit;
    limit.SetRate(1);  // one byte a second: the take below would wait for days
    EXPECT_FALSE(limit.Take(1 << 20, [] { return true; }));
    limit.SetRate(0);
    EXPECT_TRUE(limit.Take(1 << 20, [] { return true; }));
}

TEST(RateText, ParsesBytesKibAndMib)
{
    struct Case
    {
        const char* Text;
        bool Valid;
        uint64_t Rate;
    };
    const Case cases[] = {
        {"0", true, 0},           {"65536", true, 65536},   {"500K", true, 512000}, {"500k", true, 512000},
        {"2M", true, 2097152},    {"2m", true, 2097152},    {"", false, 0},         {"K", false, 0},
        {"1.5M", false, 0},       {"-1", false, 0},         {"2G", false, 0},       {" 2M", false, 0},
        {"2MB", false, 0},        {"9999999999999", false, 0},
    };
    for (const Case& c : cases) {
        uint64_t rate = 12345;
        EXPECT_EQ(ParseRateText(xNarrowString(c.Text), rate), c.Valid) << c.Text;
        if (c.Valid) {
            EXPECT_EQ(rate, c.Rate) << c.Text;
        }
    }
}

}  // namespace
