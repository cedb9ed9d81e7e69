#pragma once
// The operating-system services the entry routine and the game profile need, behind one seam:
// the Windows build implements them over Win32, the native build with no-ops.
#include "Engine/Common/xString.h"

#include <cstdint>

// Per-monitor DPI awareness, looked up only among modules already loaded in the process.
void SetProcessDpiAwarenessIfAvailable();
// Initialises COM for the calling thread (single-threaded apartment).
void InitializeComForThread();
// The process command line as the system gives it (UTF-16).
xString GetProcessCommandLine();
// Removes, translates and dispatches every waiting message of this thread without waiting; true
// when there was one. Keys for the registered modeless dialog (Tab, Return, Escape) go to that
// dialog.
bool PumpWaitingMessages();
// Waits up to the given time, ending as soon as a message or input arrives for this thread.
void WaitForMessageOrTimeout(uint32_t milliseconds);
// The one modeless dialog whose keys the pump hands to it (null: none).
void SetModelessDialog(void* dialog);
// Ends the current process at once with exit code 0.
[[noreturn]] void TerminateCurrentProcess();

