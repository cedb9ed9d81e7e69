#include "Launcher/Core/FramePacing.h"

#include <gtest/gtest.h>

TEST(FramePacing, KeepsThePaceWhileBusyOrJustTouchedAndWaitsLongerWhenLeftAlone)
{
    struct Case {
        uint32_t busyMilliseconds;
        bool windowsBusy;
        double secondsSinceMessage;
        uint32_t expected;
    };
    const Case cases[] = {
        {9, true, 0.0, 9},     // the loading window's bar moves
        {9, true, 60.0, 9},    // ... however long ago the last input was
        {9, false, 0.0, 9},    // input this frame
        {9, false, 0.99, 9},   // still settling
        {9, false, 1.0, kIdleFrameMilliseconds},
        {9, false, 600.0, kIdleFrameMilliseconds},
        {100, false, 5.0, kIdleFrameMilliseconds},  // the update splash waits as long once left alone
        {250, false, 5.0, 250},  // a slower loop never speeds up
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameWaitMilliseconds(c.busyMilliseconds, c.windowsBusy, c.secondsSinceMessage), c.expected)
            << c.busyMilliseconds << " ms, busy " << c.windowsBusy << ", " << c.secondsSinceMessage << " s";
}
