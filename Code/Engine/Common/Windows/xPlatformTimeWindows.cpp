// The clock over the performance counter; assertion reports under a debugger.
#include "Engine/Common/xPlatformTime.h"

#include "Engine/Common/Windows/Win32Owners.h"

namespace
{
constexpr double ClockOffsetSeconds = 16777216.0;  // 2^24: keeps values far from zero
}

bool InitializeClock()
{
    LARGE_INTEGER frequency;
    if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0)
        return false;
    SecondsPerCycle = 1.0 / double(frequency.QuadPart);
    return true;
}

double GetSeconds()
{
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return double(counter.QuadPart) * SecondsPerCycle + ClockOffsetSeconds;
}

void SleepMilliseconds(uint32_t milliseconds)
{
    Sleep(milliseconds);
}

void ShowAssertMessage(const xString& message)
{
    // Without a debugger an assertion has no visible effect and the program continues.
    if (!IsDebuggerPresent())
        return;
    MessageBoxW(nullptr, Wide(message), L"Error", MB_OK);
}

bool SetProcessCurrentDirectory(const xString& folder)
{
    return SetCurrentDirectoryW(Wide(folder)) != 0;
}
