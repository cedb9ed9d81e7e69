#pragma once
// Clock, calendar ticks, assertions and the platform start-up step.
#include <cstdint>

extern double SecondsPerCycle;

// Seconds on the high-resolution clock (plus a constant 2^24 offset; use differences only).
double GetSeconds();
// Blocks the calling thread for the given milliseconds.
void SleepMilliseconds(uint32_t milliseconds);

// 100-nanosecond ticks since 0001-01-01 00:00 of the proleptic Gregorian calendar.
int64_t DateToTicks(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                    int32_t second, int32_t millisecond);
void TicksToDate(int64_t ticks, int32_t& year, int32_t& month, int32_t& day);

// Reports a failed internal check (a message box only under a debugger on Windows) and returns.
// `format` is a wide format for vswprintf_Replacement, or null.
void AssertFailed(const char* expression, const char* file, int32_t line, const char16_t* format, ...);

// Run once after the engine context exists and its AppName is chosen: clock, current directory,
// file system object, log devices, MAC address, hardware survey thread.
void PlatformStartup();
