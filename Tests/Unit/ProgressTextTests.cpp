// The tools' one progress text: amounts, speed and time left, and the display that redraws a
// terminal line or writes plain lines.
#include "Tools/Common/ProgressText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ProgressText, BarShowsAmountsSpeedAndTimeLeft)
{
    EXPECT_STREQ(FormatByteSize(512).CStr(), "512 B");
    // The expected texts keep three significant digits: 3 MiB shows two decimals, while 15 MiB
    // shows only one.
    EXPECT_STREQ(FormatByteSize(3u << 20).CStr(), "3.00 MiB");
    EXPECT_STREQ(FormatByteSize(15u << 20).CStr(), "15.0 MiB");
    // 3725 s is 1 h 2 min 5 s, so an hours field appears and minutes and seconds are padded to two
    // digits. A negative time has no value and shows as --:--.
    EXPECT_STREQ(FormatDuration(3725).CStr(), "1:02:05");
    EXPECT_STREQ(FormatDuration(-1).CStr(), "--:--");
    // The fourth argument sets the bar to 10 cells, and 5 MiB of 10 MiB fills 5 of them. The third
    // argument acts as elapsed seconds: 5 MiB over 2.0 s gives 2.50 MiB/s, and the 5 MiB still to
    // go at that rate take 2 s, hence ETA 0:02.
    xNarrowString half = FormatProgressBar(5u << 20, 10u << 20, 2.0, 10);
    EXPECT_EQ(half.Find("[#####.....]  50%"), 0u) << half.CStr();
    EXPECT_NE(half.Find("2.50 MiB/s  ETA 0:02"), xNarrowString::NotFound) << half.CStr();
    // With nothing done and no time passed there is no speed to project from, so the expected text
    // has no ETA part at all.
    EXPECT_EQ(FormatProgressBar(0, 10, 0.0, 4).Find("ETA"), xNarrowString::NotFound);
    EXPECT_EQ(FormatProgressBar(20, 10, 1.0, 4).Find("[####] 100%"), 0u) << "more than the total is full";
}

TEST(ProgressText, LineHasLabelAmountsAndDetailInThatOrder)
{
    // Each sample lists, in order, a label, the amount done, the total, elapsed seconds and a
    // detail text. The cases show three rules: a zero total leaves out the percentage, the amounts
    // and the bar; a label is padded to 11 characters; and an empty label leaves the line starting
    // at the 4-wide percentage or the 24-cell bar.
    struct Case
    {
        ProgressSample Sample;
        bool Bar;
        const char* Expected;
    } const cases[] = {
        {{"Checking", 0, 0, 1.0, ""}, true, "Checking   "},
        {{"Downloading", 1024, 4096, 0.0, ""}, false, "Downloading  25%  1.00 KiB/4.00 KiB"},
        {{"", 2048, 4096, 0.0, "3/10 files"}, false, " 50%  2.00 KiB/4.00 KiB  3/10 files"},
        {{"", 0, 8, 0.0, ""}, true, "[........................]   0%  0 B/8 B"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(FormatProgressLine(c.Sample, c.Bar).CStr(), c.Expected);
}

// Runs a display over the samples with stdout captured, so the tests compare every byte written,
// carriage returns and escape codes included. Finish is called even when there are no samples.
std::string Shown(bool terminal, const std::vector<ProgressSample>& samples)
{
    ::testing::internal::CaptureStdout();
    ProgressDisplay display(ToolStream::Out, terminal);
    for (const ProgressSample& sample : samples)
        display.Update(sample);
    display.Finish();
    return ::testing::internal::GetCapturedStdout();
}

TEST(ProgressDisplay, PlainOutputWritesALineAtEachStateAndEachTenth)
{
    std::string shown = Shown(false, {{"Checking", 0, 0, 0.0, ""},
                                      {"Checking", 0, 0, 5.0, ""},
                                      {"Downloading", 0, 100, 6.0, ""},
                                      {"Downloading", 5, 100, 6.5, ""},
                                      {"Downloading", 10, 100, 7.0, ""},
                                      {"Downloading", 100, 100, 8.0, ""},
                                      {"Done", 0, 0, 8.0, ""}});
    // The second Checking sample and the 5% sample write nothing, since neither changes the state
    // nor crosses a tenth. Speed is the amount done over elapsed time. 10 B over 7.0 s is about
    // 1.43, shown as 1 B/s, and the 90 B left at that rate take about 63 s, hence 1:03. At the
    // end, 100 B over 8.0 s is 12.5, shown as 12 B/s.
    std::string expected = "Checking   \n"
                           "Downloading   0%  0 B/100 B\n"
                           "Downloading  10%  10 B/100 B  1 B/s  ETA 1:03\n"
                           "Downloading 100%  100 B/100 B  12 B/s  ETA 0:00\n"
                           "Done       \n";
    EXPECT_EQ(shown, expected);
}

TEST(ProgressDisplay, TerminalRedrawsOneLineAtMostTenTimesASecond)
{
    // Draws land at 1.00 and 1.20 s. The 1.05 sample comes within 0.1 s of the previous draw and
    // is skipped. The 1.21 sample reaches the total, so it is still drawn, even though only 0.01 s
    // has passed.
    std::string shown = Shown(true, {{"", 1, 10, 1.00, ""}, {"", 2, 10, 1.05, ""}, {"", 3, 10, 1.20, ""}, {"", 10, 10, 1.21, ""}});
    EXPECT_EQ(shown.find('\n'), shown.size() - 1) << "one line, ended by Finish";
    size_t draws = 0;
    // Each redraw begins with a carriage return, so counting them counts draws.
    for (size_t at = shown.find('\r'); at != std::string::npos; at = shown.find('\r', at + 1))
        ++draws;
    EXPECT_EQ(draws, 3u) << "the draw 0.05 s after the first is skipped, the finished one is not";
    EXPECT_NE(shown.find("\r[########################] 100%"), std::string::npos) << shown;
    // The ANSI erase-to-end-of-line sequence keeps a shorter redraw from leaving the tail of a
    // longer earlier line on screen.
    EXPECT_NE(shown.find("\x1b[K"), std::string::npos);
    EXPECT_EQ(Shown(true, {}), "") << "nothing drawn, nothing to end";
}

}  // namespace
