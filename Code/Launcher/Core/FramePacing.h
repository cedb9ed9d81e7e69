#pragma once
// How long the frame loop waits between frames. While something moves (the loading window's bar,
// a button under the pointer, a game being hosted) or input arrived a moment ago, frames come at
// the loop's own pace; a launcher left alone waits longer, and any message ends that wait at once,
// so it answers input as fast while costing next to nothing idle.
#include <cstdint>

constexpr uint32_t kIdleFrameMilliseconds = 200;
constexpr double kSettleSeconds = 1.0;  // input this recent still counts as activity

uint32_t FrameWaitMilliseconds(uint32_t busyMilliseconds, bool windowsBusy, double secondsSinceMessage);
