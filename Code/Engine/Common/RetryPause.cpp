/*
 * Works out the retry pause after repeated failures and sleeps it in 50 ms slices that check a
 * stop flag.
 */
#include "Engine/Common/RetryPause.h"

#include "Engine/Common/xPlatformTime.h"

uint32_t RetryPauseMilliseconds(uint32_t failedAttempts)
{
    const uint32_t cap = 30000;
    uint32_t pause = 1000;
    // E.g. 3 failures: 1000, 2000, 4000 ms; 0 or 1 gives 1000; from 6 on, 32,000 is capped to
    // 30,000.
    for (uint32_t i = 1; i < failedAttempts && pause < cap; ++i)
        pause *= 2;
    return pause < cap ? pause : cap;
}

bool SleepUnlessStopped(uint32_t milliseconds, const std::atomic<bool>& stop)
{
    const uint32_t slice = 50;
    for (uint32_t waited = 0; waited < milliseconds; waited += slice) {
        if (stop.load())
            return false;
        SleepMilliseconds(milliseconds - waited < slice ? milliseconds - waited : slice);
    }
    return !stop.load();
}
