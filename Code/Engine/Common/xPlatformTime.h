#pragma once
// Clock, calendar ticks, assertions and the platform start-up step.
#include "Engine/Common/xString.h"

#include <cstdarg>
#include <cstdint>

extern double SecondsPerCycle;

// Seconds on the high-resolution clock (plus a constant 2^24 offset; use differences only).
double GetSeconds();
// Blocks the calling thread for the given milliseconds.
void SleepMilliseconds(uint32_t milliseconds);
// Reads the counter frequency into SecondsPerCycle; false when the platform has no counter.
// PlatformStartup runs it; tools and tests that skip start-up may call it themselves.
bool InitializeClock();

// 100-nanosecond ticks since 0001-01-01 00:00 of the proleptic Gregorian calendar.
int64_t DateToTicks(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                    int32_t second, int32_t millisecond);
void TicksToDate(int64_t ticks, int32_t& year, int32_t& month, int32_t& day);

// Reports a failed internal check (a message box only under a debugger on Windows) and returns.
// `format` is a wide format for vswprintf_Replacement, or null.
void AssertFailed(const char* expression, const char* file, int32_t line, const char16_t* format, ...);
// The text AssertFailed shows: "<file>( <line> ): Assertion failed: <expression>", followed by
// "\n <description>\n" when a format is given; at most 2047 units.
xString FormatAssertMessage(const char* expression, const char* file, int32_t line,
                            const char16_t* format, va_list args);

// Run once after the engine context exists and its AppName is chosen: clock, current directory,
// file system object, log devices, MAC address, hardware survey thread.
void PlatformStartup();

// The launcher's own folder once start-up computed it ("/" separators, "/" at the end).
const xString& BaseDirectory();

// A start-up step supplied by a launcher module; start-up calls it when it is set. (The hardware
// survey starts after the first frame instead, from the launcher's own start-up.)
extern void (*PlatformReadMacAddressHook)();

// Platform layer used by the portable code above.
void ShowAssertMessage(const xString& message);      // only under a debugger, on Windows
bool SetProcessCurrentDirectory(const xString& folder);
