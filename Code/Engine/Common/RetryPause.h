#pragma once
// How an operation that failed waits before it tries again: a pause that grows with the number
// of failures, slept in short slices so that a stop request ends the wait at once.
#include <atomic>
#include <cstdint>

// The pause after `failedAttempts` failed attempts (1 or more): 1 s, doubling up to 30 s.
uint32_t RetryPauseMilliseconds(uint32_t failedAttempts);
// Sleeps `milliseconds` in slices of at most 50 ms; false as soon as `stop` is set, true when the
// whole time passed with `stop` clear.
bool SleepUnlessStopped(uint32_t milliseconds, const std::atomic<bool>& stop);
