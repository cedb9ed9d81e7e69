// The clock over CLOCK_MONOTONIC (nanosecond cycles); assertions are silent in the native build.
#include "Engine/Common/xPlatformTime.h"

#include <cerrno>
#include <ctime>

namespace
{
constexpr double ClockOffsetSeconds = 16777216.0;  // 2^24: keeps values far from zero
}

bool InitializeClock()
{
    timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return false;
    SecondsPerCycle = 1e-9;
    return true;
}

double GetSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const int64_t cycles = int64_t(now.tv_sec) * 1000000000LL + now.tv_nsec;
    return double(cycles) * SecondsPerCycle + ClockOffsetSeconds;
}

void SleepMilliseconds(uint32_t milliseconds)
{
    timespec remaining;
    remaining.tv_sec = time_t(milliseconds / 1000);
    remaining.tv_nsec = long(milliseconds % 1000) * 1000000L;
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

void ShowAssertMessage(const xString&)
{
}
