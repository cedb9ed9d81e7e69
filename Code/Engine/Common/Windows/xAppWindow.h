#pragma once
// One top-level native window of the class "OrrWindow", made from a window description: its
// styles, position, size and region. The class's window procedure finds this object through the
// window's GWLP_USERDATA (set on WM_NCCREATE, cleared by the destructor before anything else) and
// calls WindowProc on it; WindowProc turns the message into the window's own event functions,
// which the skinned windows override. No registry, no handler in between.
// Mouse positions are screen coordinates.
#include "Engine/Common/xWindowDefinition.h"
#include "Engine/Common/xWindowRules.h"

#include <windows.h>

#include <cstdint>

class xApplication;

enum class xMouseButton : int32_t
{
    Left = 0,
    Middle = 1,
    Right = 2,
    Extra1 = 3,
    Extra2 = 4,
};

enum class xWindowAction : int32_t
{
    ClickedNonClientArea = 1,
    Maximize = 2,
    Restore = 3,
};

class xAppWindow
{
public:
    xAppWindow() = default;
    virtual ~xAppWindow();  // clears the routing pointer, then destroys the native window
    xAppWindow(const xAppWindow&) = delete;
    xAppWindow& operator=(const xAppWindow&) = delete;

    // Creates the native window; false when the system refused it (the handle stays null).
    bool CreateNative(xApplication& application, const xWindowDefinition& definition);
    void Reshape(int32_t x, int32_t y, int32_t width, int32_t height);
    void AdjustRegion(int32_t width, int32_t height);
    void BringToFront(bool force);

    HWND GetHandle() const { return Handle; }
    bool HasWindow() const { return Handle != nullptr; }
    const xWindowDefinition& GetDefinition() const { return Definition; }
    bool IsBorderlessRegular() const { return !Definition.HasOSWindowBorder && Definition.IsRegularWindow; }
    bool IsNativeMaximized() const;
    bool IsShown() const { return Shown; }

    // The one call of the window procedure, for every message after WM_NCCREATE.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // The window's events, each answered by default with nothing done.
    virtual bool OnHotKey(int32_t id, LPARAM keys);
    virtual bool OnMouseDown(xMouseButton button, float x, float y);
    virtual bool OnMouseUp(xMouseButton button, float x, float y);
    virtual bool OnMouseDoubleClick(xMouseButton button, float x, float y);
    virtual bool OnMouseMove();
    virtual bool OnSize(int32_t width, int32_t height, bool minimized);
    virtual void OnPaint();
    virtual void OnGetMinMaxInfo(xSizeLimits& limits);
    virtual void OnMove(int32_t x, int32_t y);
    // The zone under a point given relative to the window's top-left corner.
    virtual xWindowZone HitTest(int32_t x, int32_t y);
    // False refuses the action (the system does not carry it out).
    virtual bool OnSystemCommand(xWindowAction action);
    // Every message the window leaves to the system's default processing, before it.
    virtual bool OnRawMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void OnClose();

    // Window procedure's bookkeeping.
    void OnNativeCreated(HWND handle) { Handle = handle; }
    void OnNativeDestroyed() { Handle = nullptr; }

protected:
    void SetShown(bool shown) { Shown = shown; }
    xApplication* Application() const { return App; }

    xWindowDefinition Definition;

private:
    void ProcessInput(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultProcessing(UINT message, WPARAM wParam, LPARAM lParam);
    void SavePlacement();
    void RestorePlacement();

    xApplication* App = nullptr;
    HWND Handle = nullptr;
    int32_t RegionWidth = -1, RegionHeight = -1;
    WINDOWPLACEMENT SavedPlacement = {};
    bool HasSavedPlacement = false;
    bool Shown = false;
};
