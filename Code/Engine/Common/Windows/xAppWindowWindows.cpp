/*
 * Creates, places and shapes the native window behind an xAppWindow. CreateNative picks styles
 * from the definition and grows the requested client rectangle by the frame when the system draws
 * a border. It creates the window with `this` as the creation parameter, so the window procedure
 * can route messages to this object, then places it through Reshape. Reshape and AdjustRegion keep
 * RegionWidth and RegionHeight as the size the last region was made for, so the region is rebuilt
 * only when the size changes. The methods that act on the window return at once while the handle
 * is null.
 */
#include "Engine/Common/Windows/xAppWindow.h"

#include "Engine/Common/Windows/Win32Owners.h"
#include "Engine/Common/Windows/xApplication.h"
#include "Engine/Common/xPlatformTime.h"
#include "Engine/Common/xWindowRules.h"

namespace {

// The pair of style words passed together to CreateWindowExW.
struct WindowStyles
{
    DWORD Style = 0;
    DWORD ExStyle = 0;
};

// Three cases. A bordered regular window gets a caption and system menu, plus the boxes and sizing
// frame the definition asks for. A bordered other window is a captioned popup. A borderless window
// is a popup that shows in the taskbar only when IsInTaskbar (a tool window otherwise) and may be
// topmost.
WindowStyles StylesFor(const xWindowDefinition& definition)
{
    WindowStyles styles;
    if (definition.HasOSWindowBorder) {
        styles.ExStyle = WS_EX_APPWINDOW;
        if (definition.IsRegularWindow) {
            styles.Style = WS_CAPTION | WS_SYSMENU;
            if (definition.HasMaximize)
                styles.Style |= WS_MAXIMIZEBOX;
            if (definition.HasMinimize)
                styles.Style |= WS_MINIMIZEBOX;
            if (definition.HasSizingFrame)
                styles.Style |= WS_THICKFRAME;
        } else {
            styles.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
        }
        return styles;
    }
    styles.Style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_MINIMIZEBOX;
    styles.ExStyle = definition.IsInTaskbar ? (WS_EX_APPWINDOW | WS_EX_WINDOWEDGE) : (WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE);
    if (definition.IsTopmostWindow)
        styles.ExStyle |= WS_EX_TOPMOST;
    return styles;
}

// The window rectangle that gives a client area of the requested size for a framed window.
RECT GrowByFrame(HWND handle, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The styles are read back from the live window, so the frame matches what the window has now;
    // no menu bar is counted.
    RECT rect = {x, y, x + width, y + height};
    const DWORD style = DWORD(GetWindowLongPtrW(handle, GWL_STYLE));
    const DWORD exStyle = DWORD(GetWindowLongPtrW(handle, GWL_EXSTYLE));
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    return rect;
}

}  // namespace

xAppWindow::~xAppWindow()
{
    if (Handle != nullptr) {
        // Messages sent while the window goes away must not reach this object any more: what
        // derived from it is gone already.
        SetWindowLongPtrW(Handle, GWLP_USERDATA, 0);
        // The member is nulled before DestroyWindow, so HasWindow and the guarded methods see no
        // window while it is torn down.
        HWND handle = Handle;
        Handle = nullptr;
        DestroyWindow(handle);
    }
}

bool xAppWindow::CreateNative(xApplication& application, const xWindowDefinition& definition)
{
    // A second call on a live window fails and leaves its definition and application unchanged.
    if (Handle != nullptr)
        return false;
    Definition = definition;
    App = &application;
    // Forgets the region size so the Reshape below sees a change and builds the first region.
    RegionWidth = RegionHeight = -1;

    const WindowStyles styles = StylesFor(Definition);
    int32_t x = Definition.XDesiredPositionOnScreen, y = Definition.YDesiredPositionOnScreen;
    int32_t width = Definition.WidthDesiredOnScreen, height = Definition.HeightDesiredOnScreen;
    RECT rect = {x, y, x + width, y + height};
    // The definition's size is the client size for a bordered window, so the outer rectangle grows
    // by the frame; a borderless window uses the rectangle as given.
    if (Definition.HasOSWindowBorder)
        AdjustWindowRectEx(&rect, styles.Style, FALSE, styles.ExStyle);
    // The window procedure stores `this` in GWLP_USERDATA on WM_NCCREATE.
    CreateWindowExW(styles.ExStyle, kAppWindowClass, Wide(Definition.Title), styles.Style, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, application.Instance, this);
    // Handle is filled in through OnNativeCreated, the window procedure's bookkeeping, so it tells
    // here whether creation succeeded.
    if (Handle == nullptr)
        return false;
    // Places the window through the same path later moves use, which also builds its first region.
    Reshape(x, y, width, height);
    if (Definition.Transparency == 1) {
        // Opacity is clamped to 0..1 and scaled to an alpha byte: 0.5 gives BYTE(127.5) = 127,
        // anything above 1 gives 255, below 0 gives 0.
        float opacity = Definition.Opacity < 0.0f ? 0.0f : (Definition.Opacity > 1.0f ? 1.0f : Definition.Opacity);
        SetLayeredWindowAttributes(Handle, 0, BYTE(opacity * 255.0f), LWA_ALPHA);
    }
    if (IsBorderlessRegular()) {
        // SWP_FRAMECHANGED makes the system recompute the frame of a borderless regular window.
        // The region is then built again for the same size, from the window rectangle as it is
        // after that change, which Reshape would skip since the size did not change.
        SetWindowPos(Handle, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        AdjustRegion(width, height);
    }
    return true;
}

void xAppWindow::Reshape(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (Handle == nullptr)
        return;
    RECT rect = {x, y, x + width, y + height};
    // For a bordered window, width and height are the client size; otherwise they are the whole
    // window.
    if (Definition.HasOSWindowBorder)
        rect = GrowByFrame(Handle, x, y, width, height);
    SetWindowPos(Handle, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOACTIVATE | SWP_NOZORDER);
    // A pure move keeps the existing region.
    if (width != RegionWidth || height != RegionHeight)
        AdjustRegion(width, height);
}

void xAppWindow::AdjustRegion(int32_t width, int32_t height)
{
    if (Handle == nullptr)
        return;
    // The size is recorded first, so Reshape skips this work until the size changes again, even if
    // creating the region below fails.
    RegionWidth = width;
    RegionHeight = height;
    const xRegionChoice choice = ChooseWindowRegion(Definition, width, height, IsNativeMaximized());
    RECT window = {};
    // WindowRectangle and Inset take their size from the window rectangle, not from the size
    // passed in. Region coordinates are relative to the window's top-left corner.
    GetWindowRect(Handle, &window);
    GdiObject region;
    switch (choice.Shape) {
    case xRegionShape::WindowRectangle:
        region.Reset(CreateRectRgn(0, 0, window.right - window.left, window.bottom - window.top));
        break;
    case xRegionShape::Inset: {
        const int32_t border = GetSystemMetrics(SM_CXFRAME);
        // The inset is one frame width on every side: for a 1000x700 window and a frame of 8, the
        // region is (8,8) to (992,692).
        region.Reset(CreateRectRgn(border, border, window.right - window.left - border, window.bottom - window.top - border));
        break;
    }
    case xRegionShape::Rounded:
        region.Reset(CreateRoundRectRgn(choice.Box.Left, choice.Box.Top, choice.Box.Right, choice.Box.Bottom,
                                        Definition.CornerRadius, Definition.CornerRadius));
        break;
    case xRegionShape::Rectangle:
        region.Reset(CreateRectRgn(choice.Box.Left, choice.Box.Top, choice.Box.Right, choice.Box.Bottom));
        break;
    }
    // On success the system owns the region; on failure it stays ours to delete.
    if (SetWindowRgn(Handle, HRGN(region.Get()), FALSE) != 0)
        region.Release();
    else
        AssertFailed("::SetWindowRgn( HWnd, Region, false )", "xAppWindowWindows", 291, u"");
}

void xAppWindow::BringToFront(bool force)
{
    if (Handle == nullptr)
        return;
    // A regular window is restored and fully repainted when minimized, and only activated
    // otherwise; force does not matter for it.
    if (Definition.IsRegularWindow) {
        if (IsIconic(Handle)) {
            ShowWindow(Handle, SW_RESTORE);
            InvalidateRect(Handle, nullptr, TRUE);
        } else {
            SetActiveWindow(Handle);
        }
        return;
    }
    // Other windows are raised in Z order, within the topmost band when IsTopmostWindow, and
    // activated only when force is true.
    UINT flags = SWP_NOMOVE | SWP_NOSIZE;
    if (!force)
        flags |= SWP_NOACTIVATE;
    SetWindowPos(Handle, Definition.IsTopmostWindow ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0, flags);
}

bool xAppWindow::IsNativeMaximized() const
{
    return Handle != nullptr && IsZoomed(Handle);
}

void xAppWindow::SavePlacement()
{
    if (Handle == nullptr)
        return;
    // GetWindowPlacement needs length set before the call. HasSavedPlacement records whether the
    // call succeeded, so RestorePlacement never applies a structure the system did not fill.
    SavedPlacement.length = sizeof(SavedPlacement);
    HasSavedPlacement = GetWindowPlacement(Handle, &SavedPlacement) != 0;
}

void xAppWindow::RestorePlacement()
{
    if (Handle != nullptr && HasSavedPlacement)
        SetWindowPlacement(Handle, &SavedPlacement);
}
