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
// Removes, translates and dispatches every waiting message of this thread without waiting;
// true when there was one.
bool PumpWaitingMessages();
// Waits up to the given time, ending as soon as a message or input arrives for this thread.
void WaitForMessageOrTimeout(uint32_t milliseconds);
// Ends the current process at once with exit code 0.
[[noreturn]] void TerminateCurrentProcess();
// Writes a shell link at linkPath pointing to targetPath (both "/" or system form), replacing any
// file there. False when any step fails.
bool WriteShellLink(const xString& linkPath, const xString& targetPath);

// Opens an address in the user's default browser, maximised. Goes through the current opener
// so tests can capture the address instead.
void OpenUrlInBrowser(const xString& url);
using UrlOpener = void (*)(const xString& url);
// Replaces the opener; returns the previous one. Null restores the system browser.
UrlOpener SetUrlOpener(UrlOpener opener);
// The system's own opener (ShellExecuteW "open" on Windows; nothing elsewhere).
void OpenUrlWithSystemBrowser(const xString& url);
