#pragma once
// The DPI of the monitors the skinned windows stand on.
#include "Engine/Common/xWindowRules.h"

#include <windows.h>

#include <cstdint>

// The primary monitor's DPI (where a window appears before it is placed).
uint32_t SystemDpi();
// The DPI of the monitor a window is on (per-monitor where the system tells it; otherwise the
// primary monitor's).
uint32_t WindowDpi(HWND window);
// The work area of the monitor nearest to a screen rectangle.
xRect WorkAreaNearRect(const RECT& rect);
