// The native build runs the launcher's logic in tests and tools only: the windowing and shell
// services are no-ops there.
#include "Launcher/Core/LauncherPlatform.h"

#include <cstdlib>
#include <ctime>

void SetProcessDpiAwarenessIfAvailable() {}
void InitializeComForThread() {}
xString GetProcessCommandLine() { return xString(); }
void PumpWaitingMessages() {}

void SleepForMilliseconds(uint32_t milliseconds)
{
    timespec duration{};
    duration.tv_sec = time_t(milliseconds / 1000);
    duration.tv_nsec = long(milliseconds % 1000) * 1000000L;
    nanosleep(&duration, nullptr);
}

void TerminateCurrentProcess()
{
    std::_Exit(0);
}

bool WriteShellLink(const xString&, const xString&)
{
    return false;
}

void OpenUrlWithSystemBrowser(const xString&) {}
