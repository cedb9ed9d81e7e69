#pragma once
// The main frame's tray icon: added when the main frame is built, removed before the launcher
// ends. Its identifier also marks whether the icon is present (0: removed).
#include "Engine/Common/xString.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdint>

inline constexpr UINT kTrayCallbackMessage = WM_USER + 110;  // 1134

class TrayIcon
{
public:
    // Fills the icon's data (application icon 128, the title as tip) and adds it.
    bool Add(HWND owner, HINSTANCE instance, const xString& tip);
    // Removes the icon while it is present; afterwards the marker is 0.
    void Remove();
    // Shows a balloon on the icon (used when the game window is hidden).
    void ShowBalloon(const xString& text, const xString& title);
    int32_t Marker() const { return Marker_; }
    const NOTIFYICONDATAW& Data() const { return Data_; }

private:
    NOTIFYICONDATAW Data_ = {};
    int32_t Marker_ = 0;
};
