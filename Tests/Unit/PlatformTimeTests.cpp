// Calendar ticks, the clock and assertion reports.
#include "Engine/Common/FileSystem.h"
#include "Engine/Common/xEngineContext.h"
#include "Engine/Common/xLogDevices.h"
#include "Engine/Common/xPlatformTime.h"

#include <gtest/gtest.h>

#include <cstdarg>

namespace
{
// 10000000 ticks per second times 86400 seconds gives 864000000000, so one tick is 100 ns and one
// millisecond is 10000 ticks.
constexpr int64_t TicksPerDay = 864000000000LL;

// Gregorian leap rule with 1-based months: 1900 is not a leap year, 2000 is.
int32_t DaysInMonth(int32_t year, int32_t month)
{
    static const int32_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : days[month - 1];
}

// Packs the variadic arguments into the va_list that FormatAssertMessage takes.
xString MessageOf(const char* expression, const char* file, int32_t line, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    xString message = FormatAssertMessage(expression, file, line, format, args);
    va_end(args);
    return message;
}
}  // namespace

TEST(Calendar, FirstDayIsTickZero)
{
    EXPECT_EQ(DateToTicks(1, 1, 1, 0, 0, 0, 0), 0);
    EXPECT_EQ(DateToTicks(1, 1, 1, 0, 0, 0, 1), 10000);
    // One day plus 1 hour, 2 minutes, 3 seconds and 4 milliseconds, each converted at 100 ns per
    // tick.
    EXPECT_EQ(DateToTicks(1, 1, 2, 1, 2, 3, 4), TicksPerDay + 36000000000LL + 2 * 600000000LL +
                                                    3 * 10000000LL + 4 * 10000LL);
}

TEST(Calendar, LeapYearRules)
{
    struct Case
    {
        int32_t Year;
        int64_t DaysFromFeb28ToMar1;
    };
    // 1900 and 2100 are divisible by 100 but not by 400, so they have no February 29; 1600, 2000
    // and 2004 do.
    const Case cases[] = {{1900, 1}, {2000, 2}, {2004, 2}, {2100, 1}, {2023, 1}, {1600, 2}};
    for (const Case& c : cases) {
        const int64_t difference = DateToTicks(c.Year, 3, 1, 0, 0, 0, 0) - DateToTicks(c.Year, 2, 28, 0, 0, 0, 0);
        EXPECT_EQ(difference, c.DaysFromFeb28ToMar1 * TicksPerDay) << c.Year;
    }
}

TEST(Calendar, KnownDates)
{
    // 1601-01-01 is where file times start: 584388 days after 0001-01-01.
    EXPECT_EQ(DateToTicks(1601, 1, 1, 0, 0, 0, 0), 584388LL * TicksPerDay);
    // 1970-01-01: 719162 days.
    EXPECT_EQ(DateToTicks(1970, 1, 1, 0, 0, 0, 0), 719162LL * TicksPerDay);
}

TEST(Calendar, EveryDayOfYearsOneTo3000RoundTripsAndFollowsTheDayBefore)
{
    // Starting one day before tick zero makes the first day's difference one day as well.
    int64_t previous = -TicksPerDay;
    for (int32_t year = 1; year <= 3000; ++year) {
        for (int32_t month = 1; month <= 12; ++month) {
            for (int32_t day = 1; day <= DaysInMonth(year, month); ++day) {
                const int64_t ticks = DateToTicks(year, month, day, 0, 0, 0, 0);
                ASSERT_EQ(ticks - previous, TicksPerDay) << year << "-" << month << "-" << day;
                previous = ticks;
                int32_t y = 0, m = 0, d = 0;
                // Any time of the day maps to the same date.
                TicksToDate(ticks + TicksPerDay - 1, y, m, d);
                ASSERT_EQ(y, year);
                ASSERT_EQ(m, month);
                ASSERT_EQ(d, day);
                TicksToDate(ticks, y, m, d);
                ASSERT_TRUE(y == year && m == month && d == day) << year << "-" << month << "-" << day;
            }
        }
    }
}

TEST(Clock, IsMonotonicWithTheOffsetAndMeasuresSleeps)
{
    ASSERT_TRUE(InitializeClock());
    ASSERT_GT(SecondsPerCycle, 0.0);
    const double first = GetSeconds();
    // The first reading is at least 2^24 seconds, not near zero, which shows the offset is
    // applied.
    EXPECT_GE(first, 16777216.0);
    double last = first;
    for (int i = 0; i < 10000; ++i) {
        const double now = GetSeconds();
        ASSERT_GE(now, last);
        last = now;
    }
    const double before = GetSeconds();
    SleepMilliseconds(9);
    const double slept = GetSeconds() - before;
    // A 9 ms sleep must measure at least 8 ms, leaving a millisecond for timer rounding.
    EXPECT_GE(slept, 0.008);
    EXPECT_LT(slept, 1.0);  // only guards against a wrong unit, not a timing goal
}

TEST(Assertions, MessageWithoutFormat)
{
    // With no format, the message is "file( line ): Assertion failed: expression" with no trailing
    // newline.
    const xString message = MessageOf("QueryPerformanceFrequency( &Frequency )",
                                      "..\\..\\Code\\Engine\\Common\\Windows\\xPlatformTimeWindows", 42, nullptr);
    EXPECT_TRUE(message == xString(u"..\\..\\Code\\Engine\\Common\\Windows\\xPlatformTimeWindows( 42 ): "
                                   u"Assertion failed: QueryPerformanceFrequency( &Frequency )"));
}

TEST(Assertions, MessageWithFormatAndChineseText)
{
    // The narrow file name is UTF-8 and comes back as the matching wide characters, and a negative
    // line is shown as it is. A format adds "\n " before its text and "\n" after.
    const xString message = MessageOf("Size > 0", "\xE8\xB3\x87\xE6\x96\x99.cpp", -7, u"count %d", 12);
    EXPECT_TRUE(message == xString(u"資料.cpp( -7 ): Assertion failed: Size > 0\n count 12\n"));
}

TEST(Assertions, MessageIsLimited)
{
    xNarrowString longExpression;
    for (int i = 0; i < 3000; ++i)
        longExpression.Append('x');
    const xString message = MessageOf(longExpression.Begin(), "f", 1, nullptr);
    // A 3000-character expression is cut so that the whole message is 2047 characters long.
    EXPECT_EQ(message.Length(), 2047u);
}

// Without a debugger an assertion has no visible effect: the call returns and prints nothing.
TEST(Assertions, ReturnToTheCallerWithoutOutput)
{
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    AssertFailed("false", __FILE__, __LINE__, nullptr);
    AssertFailed("false", __FILE__, __LINE__, u"value %d", 3);
    // All-null arguments must neither crash nor print anything.
    AssertFailed(nullptr, nullptr, 0, nullptr);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
}

namespace
{
int HookCalls = 0;
// Holds HookCalls' value at the hook's call, so 1 means the hook ran once and was the first call
// counted.
int MacAddressHookOrder = 0;
}  // namespace

TEST(PlatformStartupTest, SetsUpClockFolderFileSystemLogAndCallsTheHook)
{
    // Start somewhere else so the move to the launcher's folder shows.
    const xString elsewhere = LauncherFolder() + u"啟動測試/";
    ASSERT_TRUE(MakeDirectory(elsewhere, true));
    ASSERT_TRUE(SetProcessCurrentDirectory(elsewhere));

    xEngineContext context;
    context.AppName = "PlatformStartupTest";
    context.SingleLogFile = 1;
    // The global context must be set before PlatformStartup, which fills in its FileSystem and
    // Log.
    GEngineContext = &context;
    PlatformReadMacAddressHook = [] { MacAddressHookOrder = ++HookCalls; };

    PlatformStartup();

    EXPECT_GT(SecondsPerCycle, 0.0);
    EXPECT_TRUE(BaseDirectory() == LauncherFolder());
    EXPECT_EQ(context.FileSystem, &GetFileSystem());
    ASSERT_NE(context.Log, nullptr);
    EXPECT_NE(context.Log->FileDevice, nullptr);
    EXPECT_EQ(MacAddressHookOrder, 1);
    // The log file is opened relative to the new current directory.
    const xString logFile = LauncherFolder() + u"PlatformStartupTest.txt";
    EXPECT_TRUE(GetFileSystem().FileExists(logFile));

    // The test deletes the log itself and resets the globals and the hook, so later tests start
    // without them; then it removes the log file and the folder it made.
    delete context.Log;
    GEngineContext = nullptr;
    PlatformReadMacAddressHook = nullptr;
    GetFileSystem().DeleteFile(logFile);
    GetFileSystem().RemoveDirectory(elsewhere);
}
