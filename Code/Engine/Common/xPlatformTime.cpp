// Calendar conversions between dates and 100-nanosecond ticks.
#include "Engine/Common/xPlatformTime.h"

double SecondsPerCycle = 0.0;

namespace
{
constexpr int64_t TicksPerDay = 864000000000LL;
constexpr int64_t DaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
// Julian day number of 0001-01-01 (proleptic Gregorian).
constexpr int64_t JulianDayOfFirstDay = 1721426;

bool IsLeapYear(int64_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}
}  // namespace

int64_t DateToTicks(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                    int32_t second, int32_t millisecond)
{
    // 64-bit throughout: the day count of year 3000 times 24 hours already leaves 32 bits.
    const int64_t y = int64_t(year) - 1;
    const int64_t leap = (month > 2 && IsLeapYear(year)) ? 1 : 0;
    const int64_t monthIndex = month < 1 ? 0 : (month > 12 ? 11 : month - 1);
    const int64_t days = DaysBeforeMonth[monthIndex] + y * 365 + y / 4 - y / 100 + y / 400 + leap +
                         (int64_t(day) - 1);
    return (days * 24 + hour) * 36000000000LL + int64_t(minute) * 600000000LL +
           int64_t(second) * 10000000LL + int64_t(millisecond) * 10000LL;
}

void TicksToDate(int64_t ticks, int32_t& year, int32_t& month, int32_t& day)
{
    // Fliegel and Van Flandern's conversion of a Julian day number to a Gregorian date.
    int64_t l = ticks / TicksPerDay + JulianDayOfFirstDay + 68569;
    const int64_t n = 4 * l / 146097;
    l = l - (146097 * n + 3) / 4;
    const int64_t i = 4000 * (l + 1) / 1461001;
    l = l - 1461 * i / 4 + 31;
    const int64_t j = 80 * l / 2447;
    const int64_t d = l - 2447 * j / 80;
    l = j / 11;
    const int64_t m = j + 2 - 12 * l;
    const int64_t y = 100 * (n - 49) + i + l;
    year = int32_t(y);
    month = int32_t(m);
    day = int32_t(d);
}
