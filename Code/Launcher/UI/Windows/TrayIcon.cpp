/*
 * Manages one notification-area icon. Add fills Data_ and registers it with the shell, Remove
 * deletes it, and ShowBalloon modifies it to pop a balloon. After a successful Add, Marker_ holds
 * the icon's id; otherwise it is 0, and Remove and ShowBalloon then do nothing.
 */
#include "Launcher/UI/Windows/TrayIcon.h"

#include "Engine/Common/xLog.h"
#include "Launcher/UI/MainFrameRules.h"

#include <cstdlib>
#include <cwchar>

namespace {

// Copies at most capacity - 1 units and always ends with a terminator, so longer text is cut: a
// 200-unit tip in a 128-unit field keeps 127. The capacity must be at least 1.
void CopyText(wchar_t* target, size_t capacity, const xString& text)
{
    const size_t count = text.Length() < capacity - 1 ? text.Length() : capacity - 1;
    for (size_t i = 0; i < count; ++i)
        target[i] = wchar_t(text[uint32_t(i)]);
    target[count] = 0;
}

}  // namespace

bool TrayIcon::Add(HWND owner, HINSTANCE instance, const xString& tip)
{
    Data_ = NOTIFYICONDATAW{};
    Data_.cbSize = sizeof(Data_);
    Data_.hWnd = owner;
    Data_.uID = UINT(TrayIconIdFrom(std::rand()));
    Data_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    Data_.uCallbackMessage = kTrayCallbackMessage;
    Data_.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(128));
    CopyText(Data_.szTip, sizeof(Data_.szTip) / sizeof(Data_.szTip[0]), tip);
    if (!Shell_NotifyIconW(NIM_ADD, &Data_)) {
        KLOG_ERROR("The tray icon could not be added");
        return false;
    }
    // Set only after the shell accepted the icon, so a failed Add leaves the marker at 0.
    Marker_ = int32_t(Data_.uID);
    KLOG("Tray icon added");
    return true;
}

void TrayIcon::Remove()
{
    if (Marker_ == 0)
        return;
    Shell_NotifyIconW(NIM_DELETE, &Data_);
    Marker_ = 0;
    KLOG("Tray icon removed");
}

void TrayIcon::ShowBalloon(const xString& text, const xString& title)
{
    if (Marker_ == 0)
        return;
    // The balloon goes out in a copy, so Data_ keeps only the tip fields that Remove uses later.
    NOTIFYICONDATAW data = Data_;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO;
    CopyText(data.szInfo, sizeof(data.szInfo) / sizeof(data.szInfo[0]), text);
    CopyText(data.szInfoTitle, sizeof(data.szInfoTitle) / sizeof(data.szInfoTitle[0]), title);
    Shell_NotifyIconW(NIM_MODIFY, &data);
}
