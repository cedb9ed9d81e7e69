/*
 * Routes each event of a native window to the skinned window that FindSkinWindow finds for it, and
 * gives a fixed answer when there is none. Hot keys, mouse down and up, and size changes are
 * passed on but reported as false whatever the skin does. Double clicks, moves, window actions and
 * raw messages report the skin's own answer. Messages of a native window with no wrapper reach
 * OnUnknownWindowMessage, which hands the main frame's own messages to it.
 */
#include "Launcher/UI/Windows/LauncherMessageHandler.h"

#include "Launcher/UI/Windows/MainFrameWindow.h"
#include "Launcher/UI/Windows/SkinWindow.h"

bool LauncherMessageHandler::OnHotKey(xAppWindow* window, int32_t id, LPARAM lParam)
{
    if (SkinWindow* skin = FindSkinWindow(window))
        skin->OnHotKey(id, lParam);
    return false;
}

bool LauncherMessageHandler::OnMouseDown(xAppWindow* window, xMouseButton button, float x, float y)
{
    if (SkinWindow* skin = FindSkinWindow(window))
        skin->OnMouseDown(button, x, y);
    return false;
}

bool LauncherMessageHandler::OnMouseUp(xAppWindow* window, xMouseButton button, float x, float y)
{
    if (SkinWindow* skin = FindSkinWindow(window))
        skin->OnMouseUp(button, x, y);
    return false;
}

bool LauncherMessageHandler::OnMouseDoubleClick(xAppWindow* window, xMouseButton button, float x, float y)
{
    SkinWindow* skin = FindSkinWindow(window);
    // False when no skin is found; otherwise the skin's answer decides.
    return skin != nullptr && skin->OnMouseDoubleClick(button, x, y);
}

bool LauncherMessageHandler::OnMouseMove(xAppWindow* window)
{
    SkinWindow* skin = FindSkinWindow(window);
    return skin != nullptr && skin->OnMouseMove();
}

bool LauncherMessageHandler::OnSizeChanged(xAppWindow* window, int32_t width, int32_t height, bool minimized)
{
    if (SkinWindow* skin = FindSkinWindow(window))
        skin->OnSize(width, height, minimized);
    return false;
}

void LauncherMessageHandler::OnPaint(xAppWindow* window)
{
    if (SkinWindow* skin = FindSkinWindow(window))
        skin->OnPaint();
}

void LauncherMessageHandler::GetSizeLimits(xSizeLimits& limits, xAppWindow* window)
{
    // Reset first, so a window without a skin gets the default limits and a skin only adjusts from
    // those.
    limits = xSizeLimits();
    if (SkinWindow* skin = FindSkinWindow(window))
        skin->OnGetMinMaxInfo(limits);
}

void LauncherMessageHandler::OnMovedWindow(xAppWindow* window, int32_t x, int32_t y)
{
    if (SkinWindow* skin = FindSkinWindow(window))
        skin->OnMove(x, y);
}

xWindowZone LauncherMessageHandler::GetWindowZoneForPoint(xAppWindow* window, int32_t x, int32_t y)
{
    SkinWindow* skin = FindSkinWindow(window);
    return skin != nullptr ? skin->HitTest(x, y) : xWindowZone::NotInWindow;
}

void LauncherMessageHandler::OnWindowClose(xAppWindow* window)
{
    if (SkinWindow* skin = FindSkinWindow(window))
        skin->OnClose();
}

bool LauncherMessageHandler::OnWindowAction(xAppWindow* window, xWindowAction action)
{
    SkinWindow* skin = FindSkinWindow(window);
    // With no skin the action is answered true; a skin's answer is passed through unchanged.
    return skin == nullptr || skin->OnSystemCommand(action);
}

bool LauncherMessageHandler::OnRawMessage(xAppWindow* window, UINT message, WPARAM wParam, LPARAM lParam)
{
    SkinWindow* skin = FindSkinWindow(window);
    constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED: the new DPI and the suggested rectangle
    // A DPI change is applied before the generic handling, and the skin's OnRawMessage still sees
    // the same message afterwards.
    if (skin != nullptr && message == kDpiChanged)
        skin->OnDpiChanged(LOWORD(wParam), reinterpret_cast<const RECT*>(lParam));
    return skin == nullptr || skin->OnRawMessage(message, wParam, lParam);
}

bool LauncherMessageHandler::OnUnknownWindowMessage(HWND nativeWindow, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only messages for the main frame's own handle are forwarded; a null handle never matches,
    // even while the frame has none yet.
    if (GMainFrame != nullptr && GMainFrame->GetHandle() == nativeWindow && nativeWindow != nullptr) {
        GMainFrame->OnRawMessage(message, wParam, lParam);
        return true;
    }
    return true;
}
