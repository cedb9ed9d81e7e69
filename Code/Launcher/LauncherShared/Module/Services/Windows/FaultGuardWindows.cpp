// A fault that nothing handles on a guarded thread reaches the process's unhandled-exception
// filter; ours writes it to the log and ends the process at once, never running code of the
// faulted thread again. Faults that a driver handles itself never get here, and other threads
// go on to the filter that was installed before.
#include "Launcher/LauncherShared/Module/Services/FaultGuard.h"

#include "Engine/Common/xLog.h"

#include <windows.h>

#include <mutex>

namespace {

thread_local bool tGuarded = false;
LPTOP_LEVEL_EXCEPTION_FILTER gPreviousFilter = nullptr;

LONG WINAPI GuardFilter(EXCEPTION_POINTERS* exception)
{
    if (tGuarded) {
        const DWORD code = exception && exception->ExceptionRecord ? exception->ExceptionRecord->ExceptionCode : 0;
        LogMessage(LogLevelCritical, "hardware probe failed with exception 0x%08lX; the launcher ends", code);
        TerminateProcess(GetCurrentProcess(), code != 0 ? UINT(code) : 1u);
    }
    return gPreviousFilter ? gPreviousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void RunFaultGuarded(void (*work)(void* context), void* context)
{
    static std::once_flag installed;
    std::call_once(installed, [] { gPreviousFilter = SetUnhandledExceptionFilter(GuardFilter); });
    tGuarded = true;
    work(context);
    tGuarded = false;
}

bool FaultGuardCatchesFaults()
{
    return true;
}
