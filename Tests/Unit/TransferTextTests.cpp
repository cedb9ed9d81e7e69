// The loading window's speed and time left: measured over a window of seconds, shown only once
// settled, started over by a new fetch; and the units of the second line.
#include "Launcher/UI/Widgets/TransferRate.h"
#include "Launcher/UI/Widgets/TransferText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string W(const xString& text) { return std::u16string(text.Begin(), text.End()); }

}  // namespace

TEST(TransferRate, SteadySpeedSettlesBeforeTheTimeLeftShows)
{
    TransferRate rate;
    const uint64_t total = 100u << 20;
    EXPECT_FALSE(rate.Estimate(total).HasSpeed) << "no interval yet";
    // 1 MiB a second, sampled every 0.1 s as the window's ticks do.
    for (int tick = 0; tick <= 25; ++tick)
        rate.Sample(10.0 + tick * 0.1, uint64_t(tick) * (1u << 20) / 10);
    TransferEstimate early = rate.Estimate(total);
    EXPECT_TRUE(early.HasSpeed);
    EXPECT_NEAR(early.BytesPerSecond, 1048576.0, 1048576.0 * 0.01);
    EXPECT_FALSE(early.HasTimeLeft) << "2.5 s measured: not settled";
    for (int tick = 26; tick <= 80; ++tick)
        rate.Sample(10.0 + tick * 0.1, uint64_t(tick) * (1u << 20) / 10);
    const TransferEstimate settled = rate.Estimate(total);
    ASSERT_TRUE(settled.HasTimeLeft);
    EXPECT_NEAR(settled.SecondsLeft, 92.0, 0.5);
}

TEST(TransferRate, FollowsAChangeAndForgetsTheOldSpeed)
{
    TransferRate rate;
    uint64_t received = 0;
    double now = 0.0;
    for (; now < 20.0; now += 0.1) {
        rate.Sample(now, received);
        received += 1000000 / 10;  // 1 MB/s
    }
    // The server slows to 100 KB/s: after the window has passed only the new speed counts.
    for (const double end = now + TransferRate::kWindowSeconds + 0.5; now < end; now += 0.1) {
        rate.Sample(now, received);
        received += 100000 / 10;
    }
    EXPECT_NEAR(rate.Estimate(0).BytesPerSecond, 100000.0, 3000.0);
    // A stall: the speed falls to zero and no time left is promised.
    for (const double end = now + TransferRate::kWindowSeconds + 0.5; now < end; now += 0.1)
        rate.Sample(now, received);
    const TransferEstimate stalled = rate.Estimate(received * 2);
    EXPECT_EQ(stalled.BytesPerSecond, 0.0);
    EXPECT_FALSE(stalled.HasTimeLeft);
}

TEST(TransferRate, ANewFetchStartsTheMeasurementOver)
{
    TransferRate rate;
    for (int tick = 0; tick <= 50; ++tick)
        rate.Sample(tick * 0.1, uint64_t(tick) * 50000);
    ASSERT_TRUE(rate.Estimate(1u << 30).HasTimeLeft);
    rate.Sample(5.1, 1000);  // the counter went back: a fetch began anew
    EXPECT_FALSE(rate.Estimate(1u << 30).HasSpeed);
    rate.Sample(5.2, 51000);
    EXPECT_TRUE(rate.Estimate(1u << 30).HasSpeed);
    EXPECT_FALSE(rate.Estimate(1u << 30).HasTimeLeft) << "settling starts again";
    rate.Reset();
    EXPECT_FALSE(rate.Estimate(1u << 30).HasSpeed);
}

TEST(TransferText, UnitsAndTimes)
{
    const struct
    {
        double BytesPerSecond;
        const char16_t* Text;
    } speeds[] = {{0.0, u"0 KB/s"}, {-5.0, u"0 KB/s"}, {850.0 * 1024, u"850 KB/s"}, {1048300.0, u"1.0 MB/s"},
                  {12.4 * 1048576, u"12.4 MB/s"}};
    for (const auto& c : speeds)
        EXPECT_EQ(W(SpeedText(c.BytesPerSecond)), c.Text) << c.BytesPerSecond;
    const struct
    {
        uint64_t Bytes;
        const char16_t* Text;
    } sizes[] = {{0, u"0 KB"}, {524288, u"512 KB"}, {432013312, u"412 MB"}, {1048051712, u"1.0 GB"},
                 {1181116006, u"1.1 GB"}, {uint64_t(20) << 30, u"20.0 GB"}};
    for (const auto& c : sizes)
        EXPECT_EQ(W(ByteSizeText(c.Bytes)), c.Text) << c.Bytes;
    const struct
    {
        double Seconds;
        const char16_t* Text;
    } times[] = {{41.2, u"剩餘 0:42"}, {0.0, u"剩餘 0:00"}, {59.5, u"剩餘 1:00"}, {3909.0, u"剩餘 1:05:09"},
                 {1e12, u"剩餘 99:59:59"}};
    for (const auto& c : times)
        EXPECT_EQ(W(TimeLeftText(c.Seconds)), c.Text) << c.Seconds;
    EXPECT_EQ(W(TransferLine(TransferEstimate(), 0, 0)), u"") << "nothing known, nothing shown";
    TransferEstimate speedOnly;
    speedOnly.HasSpeed = true;
    speedOnly.BytesPerSecond = 2048.0;
    EXPECT_EQ(W(TransferLine(speedOnly, 9000, 4096)), u"2 KB/s   4 KB / 4 KB") << "received never shows above the total";
}
