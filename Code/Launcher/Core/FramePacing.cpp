/*
 * Picks the frame wait: the caller's pace while the windows are busy or within a second of input,
 * otherwise at least 200 ms (an idle pace of 9 gives 200).
 */
#include "Launcher/Core/FramePacing.h"

uint32_t FrameWaitMilliseconds(uint32_t busyMilliseconds, bool windowsBusy, double secondsSinceMessage)
{
    if (windowsBusy || secondsSinceMessage < kSettleSeconds)
        return busyMilliseconds;
    return busyMilliseconds > kIdleFrameMilliseconds ? busyMilliseconds : kIdleFrameMilliseconds;
}
