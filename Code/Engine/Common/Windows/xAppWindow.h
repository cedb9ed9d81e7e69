#pragma once
// One top-level native window made from a window description: its styles, position, size and
// region. The window procedure finds this object through the window's GWLP_USERDATA, set while
// the window is created and cleared by the destructor before anything else.
#include "Engine/Common/xWindowDefinition.h"

#include <windows.h>

#include <cstdint>

class xApplication;

class xAppWindow
{
public:
    xAppWindow() = default;
    ~xAppWindow();  // clears the routing pointer, leaves the window list, destroys the window
    xAppWindow(const xAppWindow&) = delete;
    xAppWindow& operator=(const xAppWindow&) = delete;

    // Adds the window to the application's list and creates the native window; false when the
    // system refused it (the handle stays null).
    bool Create(xApplication& application, const xWindowDefinition& definition, HINSTANCE instance);
    void Reshape(int32_t x, int32_t y, int32_t width, int32_t height);
    void AdjustRegion(int32_t width, int32_t height);
    void BringToFront(bool force);

    HWND GetHandle() const { return Handle; }
    const xWindowDefinition& GetDefinition() const { return Definition; }
    bool IsBorderlessRegular() const { return !Definition.HasOSWindowBorder && Definition.IsRegularWindow; }
    bool IsMaximized() const;
    void SetShown(bool shown) { Shown = shown; }
    bool IsShown() const { return Shown; }

    // Window procedure's bookkeeping.
    void OnNativeCreated(HWND handle) { Handle = handle; }
    void OnNativeDestroyed();
    void SavePlacement();
    void RestorePlacement();
    void SetClientSize(int32_t width, int32_t height) { ClientWidth = width; ClientHeight = height; }

private:
    xWindowDefinition Definition;
    xApplication* Application = nullptr;
    HWND Handle = nullptr;
    int32_t RegionWidth = -1, RegionHeight = -1;
    int32_t ClientWidth = 0, ClientHeight = 0;
    WINDOWPLACEMENT SavedPlacement = {};
    bool HasSavedPlacement = false;
    bool Shown = false;
};
