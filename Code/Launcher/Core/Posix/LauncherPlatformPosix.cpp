// The native build runs the launcher's logic in tests and tools only: the windowing and shell
// services are no-ops there.
#include "Launcher/Core/LauncherPlatform.h"

#include "Engine/Common/xPlatformTime.h"

#include <cstdlib>

void SetProcessDpiAwarenessIfAvailable() {}
void InitializeComForThread() {}
xString GetProcessCommandLine() { return xString(); }
bool PumpWaitingMessages()
{
    return false;
}

void WaitForMessageOrTimeout(uint32_t milliseconds)
{
    SleepMilliseconds(milliseconds);
}

void SetModelessDialog(void*) {}

void TerminateCurrentProcess()
{
    std::_Exit(0);
}

