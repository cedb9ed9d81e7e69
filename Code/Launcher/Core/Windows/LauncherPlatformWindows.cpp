#include "Launcher/Core/LauncherPlatform.h"

#include "Engine/Common/Windows/Win32Owners.h"
#include "Engine/Common/Windows/xApplication.h"

#include <shellapi.h>

namespace
{
template <typename Function>
Function LoadedModuleProc(HMODULE module, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
}

void SetProcessDpiAwarenessIfAvailable()
{
    // Per-monitor v2 (Windows 10 1703 on): the windows get WM_DPICHANGED and scale themselves,
    // and the system scales the non-client parts and dialogs with them.
    if (HMODULE user32 = GetModuleHandleW(L"user32.dll"))
    {
        using SetContextFn = BOOL(WINAPI*)(HANDLE);
        auto setContext = LoadedModuleProc<SetContextFn>(user32, "SetProcessDpiAwarenessContext");
        if (setContext != nullptr && setContext(reinterpret_cast<HANDLE>(intptr_t(-4))))
            return;
    }
    // Only modules the process has already loaded are consulted; GetModuleHandleW takes no
    // reference, so none is released.
    if (HMODULE shcore = GetModuleHandleW(L"shcore.dll"))
    {
        using SetAwarenessFn = HRESULT(WINAPI*)(int);
        auto setAwareness = LoadedModuleProc<SetAwarenessFn>(shcore, "SetProcessDpiAwareness");
        (void)GetProcAddress(shcore, "GetDpiForMonitor");
        if (setAwareness != nullptr)
            setAwareness(2);  // per-monitor aware
        return;
    }
    if (HMODULE user32 = GetModuleHandleW(L"user32.dll"))
    {
        using SetAwareFn = BOOL(WINAPI*)();
        if (auto setAware = LoadedModuleProc<SetAwareFn>(user32, "SetProcessDPIAware"))
            setAware();
    }
}

void InitializeComForThread()
{
    // OLE rather than plain COM: the login page's browser control is activated in place.
    OleInitialize(nullptr);
}

xString GetProcessCommandLine()
{
    return FromWide(GetCommandLineW());
}

namespace
{
HWND ModelessDialog = nullptr;
}

void SetModelessDialog(void* dialog)
{
    ModelessDialog = static_cast<HWND>(dialog);
}

bool PumpWaitingMessages()
{
    bool any = false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
        any = true;
        if (ModelessDialog != nullptr && IsWindow(ModelessDialog) && IsDialogMessageW(ModelessDialog, &message))
            continue;
        if (GApplication != nullptr && GApplication->PreTranslate(message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return any;
}

void WaitForMessageOrTimeout(uint32_t milliseconds)
{
    MsgWaitForMultipleObjectsEx(0, nullptr, milliseconds, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

void TerminateCurrentProcess()
{
    TerminateProcess(GetCurrentProcess(), 0);
    // TerminateProcess on the current process does not return; this keeps the promise if it did.
    ExitProcess(0);
}

