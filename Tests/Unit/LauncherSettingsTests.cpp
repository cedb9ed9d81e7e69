// "Setting.ini" with the speed cap on the line after the boss key's, and the speed cap dialog's
// ladder and texts.
#include "Launcher/Core/LauncherSettings.h"
#include "Launcher/Game/BossKeySetting.h"
#include "Launcher/UI/Widgets/SpeedCapChoice.h"

#include <gtest/gtest.h>

namespace {

xNarrowString N(const char* text) { return xNarrowString(text); }

}  // namespace

TEST(LauncherSettings, LinesAreReplacedWithoutDisturbingTheOthers)
{
    struct Case
    {
        const char* text;
        uint32_t index;
        const char* line;
        const char* expected;
    } cases[] = {
        {"", 0, "1093,1", "1093,1"},                       // the boss key alone: no line end
        {"1093,1", 0, "1094,0", "1094,0"},
        {"1093,1", 1, "DownloadSpeedCap=5", "1093,1\r\nDownloadSpeedCap=5"},
        {"1093,1\r\nDownloadSpeedCap=5", 0, "1094,0", "1094,0\r\nDownloadSpeedCap=5"},
        {"1093,1\nDownloadSpeedCap=5\n", 1, "DownloadSpeedCap=7", "1093,1\r\nDownloadSpeedCap=7"},
        {"", 1, "DownloadSpeedCap=5", "\r\nDownloadSpeedCap=5"},
        {"1093,1\r\nDownloadSpeedCap=5\r\nLater=1", 1, "DownloadSpeedCap=6", "1093,1\r\nDownloadSpeedCap=6\r\nLater=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(ReplaceSettingsLine(N(c.text), c.index, N(c.line)), N(c.expected));
    }
    EXPECT_EQ(SettingsLine(N("a\r\nb"), 1), N("b"));
    EXPECT_EQ(SettingsLine(N("a"), 1), N(""));
}

TEST(LauncherSettings, SpeedCapRoundTripsAndBadLinesMeanNoCap)
{
    EXPECT_EQ(ParseSpeedCap(WithSpeedCap(N("1093,1"), 2097152)), 2097152u);
    EXPECT_EQ(ParseSpeedCap(WithSpeedCap(N(""), 0)), 0u);
    EXPECT_EQ(ParseSpeedCap(WithSpeedCap(N(""), UINT64_MAX)), UINT64_MAX);
    const struct
    {
        const char* text;
        uint64_t cap;
    } cases[] = {
        {"1093,1", 0},
        {"1093,1\r\nDownloadSpeedCap=", 0},
        {"1093,1\r\nDownloadSpeedCap=-5", 0},
        {"1093,1\r\nDownloadSpeedCap=12x", 0},
        {"1093,1\r\nDownloadSpeedCap=18446744073709551616", 0},  // one beyond 64 bits
        {"1093,1\r\nOther=5", 0},
        {"DownloadSpeedCap=5", 0},  // on the boss key's line: not ours
        {"1093,1\nDownloadSpeedCap=1048576\n", 1048576},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseSpeedCap(N(c.text)), c.cap);
    }
}

TEST(LauncherSettings, OlderReadersStillSeeTheBossKeyAndIgnoreTheCap)
{
    // A cap written into a file without a boss key leaves a first line the boss key reader ignores.
    BossKeySetting setting;
    EXPECT_FALSE(ParseBossKeySetting(WithSpeedCap(N(""), 1024), setting));
    // With a boss key, the first line still reads as it did.
    ASSERT_TRUE(ParseBossKeySetting(WithSpeedCap(N("1093,1"), 1024), setting));
    EXPECT_EQ(setting.Key, 1093);
    EXPECT_TRUE(setting.Enabled);
}

TEST(SpeedCapChoice, StepsAlongTheLadderFromAnyValue)
{
    EXPECT_EQ(StepSpeedCap(0, false), 0u);                  // bottom stays
    EXPECT_EQ(StepSpeedCap(0, true), 128u * 1024);
    EXPECT_EQ(StepSpeedCap(1024 * 1024, true), 2u * 1024 * 1024);
    EXPECT_EQ(StepSpeedCap(1024 * 1024, false), 512u * 1024);
    EXPECT_EQ(StepSpeedCap(1500000, true), 2u * 1024 * 1024);  // a value between rungs
    EXPECT_EQ(StepSpeedCap(1500000, false), 1024u * 1024);
    uint32_t count = 0;
    const uint64_t* rungs = SpeedCapRungs(count);
    EXPECT_EQ(StepSpeedCap(rungs[count - 1], true), rungs[count - 1]);  // top stays
    EXPECT_EQ(StepSpeedCap(UINT64_MAX, false), rungs[count - 1]);
}

TEST(SpeedCapChoice, TextsInKilobytesBelowOneMegabyte)
{
    const struct
    {
        uint64_t cap;
        const char16_t* text;
    } cases[] = {
        {0, u"不限速"},
        {1, u"0 KB/s"},
        {512 * 1024, u"512 KB/s"},
        {1024 * 1024 - 1, u"1024 KB/s"},
        {1024 * 1024, u"1 MB/s"},
        {1536 * 1024, u"1.5 MB/s"},
        {100ull * 1024 * 1024, u"100 MB/s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cap);
        EXPECT_EQ(SpeedCapText(c.cap), xString(c.text));
    }
}
