/*
 * Declares the window layer's callbacks as virtual functions with defaults, so a handler overrides
 * only the events it needs. Events tied to one window carry its xAppWindow. Key, wheel, cursor,
 * application-activation and laptop-mode events carry none, and an unknown message carries the raw
 * window handle.
 */
#pragma once
// Receives the window layer's events. The base class answers every event with its default; the
// launcher installs a handler that forwards them to the skinned window owning the native window.
// Mouse positions are screen coordinates; the wheel delta is in notches (system delta / 120).
#include "Engine/Common/xWindowRules.h"

#include <windows.h>

#include <cstdint>

class xAppWindow;

enum class xMouseButton : int32_t
{
    Left = 0,
    Middle = 1,
    Right = 2,
    Extra1 = 3,
    Extra2 = 4,
};

// How a window's activation changed, passed to OnWindowActivationChanged.
enum class xActivation : int32_t
{
    Activated = 0,
    ClickActivated = 1,
    Deactivated = 2,
};

enum class xWindowAction : int32_t
{
    ClickedNonClientArea = 1,
    Maximize = 2,
    Restore = 3,
};

class xMessageHandler
{
public:
    virtual ~xMessageHandler();
    virtual bool ShouldProcessUserInput(xAppWindow* window);
    virtual bool OnHotKey(xAppWindow* window, int32_t id, LPARAM lParam);
    virtual bool OnKeyChar(char16_t character, bool isRepeat);
    virtual bool OnKeyDown(uint32_t keyCode, uint32_t characterCode, bool isRepeat);
    virtual bool OnKeyUp(uint32_t keyCode, uint32_t characterCode, bool isRepeat);
    virtual bool OnMouseDown(xAppWindow* window, xMouseButton button, float x, float y);
    virtual bool OnMouseUp(xAppWindow* window, xMouseButton button, float x, float y);
    virtual bool OnMouseDoubleClick(xAppWindow* window, xMouseButton button, float x, float y);
    // The delta is already in notches: a system delta of -240 arrives as -2.0.
    virtual bool OnMouseWheel(float delta, float x, float y);
    virtual bool OnMouseMove(xAppWindow* window);
    virtual bool OnCursorSet();
    virtual bool OnSizeChanged(xAppWindow* window, int32_t width, int32_t height, bool minimized);
    virtual void OnPaint(xAppWindow* window);
    virtual void GetSizeLimits(xSizeLimits& limits, xAppWindow* window);
    virtual void OnSizingWindow(xAppWindow* window);
    virtual bool BeginReshaping(xAppWindow* window);
    virtual void FinishedReshaping(xAppWindow* window);
    virtual void OnMovedWindow(xAppWindow* window, int32_t x, int32_t y);
    virtual bool OnWindowActivationChanged(xAppWindow* window, xActivation activation);
    virtual bool OnApplicationActivationChanged(bool active);
    virtual bool OnConvertibleLaptopModeChanged();
    // The zone for a point of the given window, as HitTest asks of the window itself.
    virtual xWindowZone GetWindowZoneForPoint(xAppWindow* window, int32_t x, int32_t y);
    virtual void OnWindowClose(xAppWindow* window);
    virtual bool OnWindowAction(xAppWindow* window, xWindowAction action);
    virtual bool OnRawMessage(xAppWindow* window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual bool OnUnknownWindowMessage(HWND nativeWindow, UINT message, WPARAM wParam, LPARAM lParam);
};
