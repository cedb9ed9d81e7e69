/*
 * Reads display DPI from the screen's logical pixels per inch or a per-monitor query looked up at
 * run time, and finds the nearest monitor's work area.
 */
#include "Launcher/UI/Windows/SkinDpi.h"

#include "Engine/Common/Windows/Win32Owners.h"

uint32_t SystemDpi()
{
    WindowDc screen(nullptr);
    const int dpi = screen.Get() != nullptr ? GetDeviceCaps(screen.Get(), LOGPIXELSX) : 0;
    // A failed screen DC or a zero reading falls back to 96, the standard DPI.
    return dpi > 0 ? uint32_t(dpi) : 96u;
}

uint32_t WindowDpi(HWND window)
{
    // GetDpiForWindow exists from Windows 10 (1607) on; user32 is loaded in every window process.
    using DpiForWindowFn = UINT(WINAPI*)(HWND);
    // Looked up once; where the function is missing or returns zero, the system DPI is used.
    static const auto dpiForWindow = reinterpret_cast<DpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (dpiForWindow != nullptr && window != nullptr)
        if (const UINT dpi = dpiForWindow(window))
            return dpi;
    return SystemDpi();
}

xRect WorkAreaNearRect(const RECT& rect)
{
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST), &info);
    return xRect{info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
}
