// A fault that nothing handles on a guarded thread reaches the process's unhandled-exception
// filter; ours ends that thread instead of the process. Faults that a driver handles itself
// never get here, and other threads go on to the filter that was installed before.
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
        LogMessage(LogLevelWarning, "hardware probe failed with exception 0x%08lX; its thread ends", code);
        ExitThread(1);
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
