#include "Launcher/Core/LauncherPlatform.h"

#include "Engine/Common/Windows/Win32Owners.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace
{
xString ToBackslashes(const xString& path)
{
    return path.ReplaceAll(xString(u"/"), xString(u"\\"));
}

template <typename Function>
Function LoadedModuleProc(HMODULE module, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
}

void SetProcessDpiAwarenessIfAvailable()
{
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
    CoInitialize(nullptr);
}

xString GetProcessCommandLine()
{
    return FromWide(GetCommandLineW());
}

bool PumpWaitingMessages()
{
    bool any = false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
        any = true;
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

bool WriteShellLink(const xString& linkPath, const xString& targetPath)
{
    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.ReceiveVoid())))
        return false;
    const xString target = ToBackslashes(targetPath);
    if (FAILED(link->SetPath(Wide(target))))
        return false;
    ComPtr<IPersistFile> file = link.As<IPersistFile>();
    if (!file)
        return false;
    const xString path = ToBackslashes(linkPath);
    return SUCCEEDED(file->Save(Wide(path), TRUE));
}

void OpenUrlWithSystemBrowser(const xString& url)
{
    ShellExecuteW(nullptr, L"open", Wide(url), nullptr, nullptr, SW_SHOWMAXIMIZED);
}
