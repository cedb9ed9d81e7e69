#pragma once
// The launcher's message handler: every event of a native window goes to the skinned window
// registered for it; events of windows without one keep the defaults (key events reach no skin).
#include "Engine/Common/Windows/xMessageHandler.h"

class LauncherMessageHandler : public xMessageHandler
{
public:
    bool OnHotKey(xAppWindow* window, int32_t id, LPARAM lParam) override;
    bool OnMouseDown(xAppWindow* window, xMouseButton button, float x, float y) override;
    bool OnMouseUp(xAppWindow* window, xMouseButton button, float x, float y) override;
    bool OnMouseDoubleClick(xAppWindow* window, xMouseButton button, float x, float y) override;
    bool OnMouseMove(xAppWindow* window) override;
    bool OnSizeChanged(xAppWindow* window, int32_t width, int32_t height, bool minimized) override;
    void OnPaint(xAppWindow* window) override;
    void GetSizeLimits(xSizeLimits& limits, xAppWindow* window) override;
    void OnMovedWindow(xAppWindow* window, int32_t x, int32_t y) override;
    xWindowZone GetWindowZoneForPoint(xAppWindow* window, int32_t x, int32_t y) override;
    void OnWindowClose(xAppWindow* window) override;
    bool OnWindowAction(xAppWindow* window, xWindowAction action) override;
    bool OnRawMessage(xAppWindow* window, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnUnknownWindowMessage(HWND nativeWindow, UINT message, WPARAM wParam, LPARAM lParam) override;
};
