// The one window procedure of "OrrWindow": finds the window object through GWLP_USERDATA and
// hands the message to it (one virtual call), and never lets an exception leave. The object's
// default WindowProc turns messages into its event functions.
#include "Engine/Common/Windows/xAppWindow.h"
#include "Engine/Common/Windows/xApplication.h"
#include "Engine/Common/GuardedCall.h"
#include "Engine/Common/xLog.h"

#include <windowsx.h>

#include <cwchar>

namespace {

bool ExtendedKey(LPARAM lParam)
{
    // Bit 24 of a key message is the extended-key flag. Right Ctrl and right Alt set it; the left
    // keys do not.
    return (lParam & (1 << 24)) != 0;
}

void UpdateModifiers(xApplication& app, WPARAM key, LPARAM lParam, bool down)
{
    switch (key) {
    case VK_SHIFT: {
        // Shift never sets the extended flag, so the side is told apart by the scan code in bits
        // 16 to 23, compared with the right Shift's scan code.
        const UINT scan = (UINT(lParam) >> 16) & 0xFF;
        const bool right = scan == MapVirtualKeyW(VK_RSHIFT, MAPVK_VK_TO_VSC);
        app.Modifiers[right ? RightShift : LeftShift] = down;
        break;
    }
    case VK_CONTROL:
        app.Modifiers[ExtendedKey(lParam) ? RightControl : LeftControl] = down;
        break;
    case VK_MENU:
        app.Modifiers[ExtendedKey(lParam) ? RightAlt : LeftAlt] = down;
        break;
    case VK_CAPITAL:
        // The low bit of GetKeyState is the toggle state, so this records whether Caps Lock is on,
        // not whether it is held.
        app.Modifiers[CapsLock] = (GetKeyState(VK_CAPITAL) & 1) != 0;
        break;
    default:
        break;
    }
}

void RefreshModifiers(xApplication& app)
{
    // The loop writes Modifiers[0] to Modifiers[5] directly, so this key order has to match those
    // modifier indices.
    const int keys[] = {VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU};
    for (int i = 0; i < 6; ++i)
        app.Modifiers[i] = (GetKeyState(keys[i]) & 0x8000) != 0;
    app.Modifiers[CapsLock] = (GetKeyState(VK_CAPITAL) & 1) != 0;
}

struct MouseEvent
{
    enum Kind { None, Down, Up, DoubleClick } Type = None;
    xMouseButton Button = xMouseButton::Left;
};

MouseEvent ClassifyMouse(UINT message, WPARAM wParam)
{
    // Computed for every message but used only by the X-button cases.
    const xMouseButton extra = GET_XBUTTON_WPARAM(wParam) == XBUTTON2 ? xMouseButton::Extra2 : xMouseButton::Extra1;
    switch (message) {
    case WM_LBUTTONDOWN: return {MouseEvent::Down, xMouseButton::Left};
    case WM_LBUTTONUP: return {MouseEvent::Up, xMouseButton::Left};
    case WM_LBUTTONDBLCLK: return {MouseEvent::DoubleClick, xMouseButton::Left};
    case WM_RBUTTONDOWN: return {MouseEvent::Down, xMouseButton::Right};
    case WM_RBUTTONUP: return {MouseEvent::Up, xMouseButton::Right};
    case WM_RBUTTONDBLCLK: return {MouseEvent::DoubleClick, xMouseButton::Right};
    case WM_MBUTTONDOWN: return {MouseEvent::Down, xMouseButton::Middle};
    case WM_MBUTTONUP: return {MouseEvent::Up, xMouseButton::Middle};
    case WM_MBUTTONDBLCLK: return {MouseEvent::DoubleClick, xMouseButton::Middle};
    case WM_XBUTTONDOWN: return {MouseEvent::Down, extra};
    case WM_XBUTTONUP: return {MouseEvent::Up, extra};
    case WM_XBUTTONDBLCLK: return {MouseEvent::DoubleClick, extra};
    // The non-client left double-click counts as a left double-click. Its coordinates are already
    // in screen space, which ProcessInput relies on.
    case WM_NCLBUTTONDBLCLK: return {MouseEvent::DoubleClick, xMouseButton::Left};
    default: return {};
    }
}

LRESULT Route(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_NCCREATE is the first message that carries the creation parameters. Storing the object in
    // GWLP_USERDATA here lets every later message find it.
    if (message == WM_NCCREATE) {
        const CREATESTRUCTW* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (auto* created = static_cast<xAppWindow*>(creation->lpCreateParams)) {
            SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
            created->OnNativeCreated(handle);
        }
    }
    auto* window = reinterpret_cast<xAppWindow*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
    if (window == nullptr)  // before WM_NCCREATE, after the object went, or a window made without one
        return DefWindowProcW(handle, message, wParam, lParam);
    // The slot is cleared before OnNativeDestroyed, so any message during or after that call goes
    // to DefWindowProcW instead of the object.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(handle, GWLP_USERDATA, 0);
        window->OnNativeDestroyed();
        return DefWindowProcW(handle, message, wParam, lParam);
    }
    return window->WindowProc(message, wParam, lParam);
}

}  // namespace

// Input and state messages: modifier bookkeeping and the pointer events.
void xAppWindow::ProcessInput(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // App may be null, and then modifier tracking is skipped.
        if (App != nullptr)
            UpdateModifiers(*App, wParam, lParam, true);
        return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (App != nullptr)
            UpdateModifiers(*App, wParam, lParam, false);
        return;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
        OnMouseMove();
        return;
    case WM_ACTIVATEAPP:
        if (App != nullptr)
            RefreshModifiers(*App);
        return;
    case WM_SHOWWINDOW:
        if (lParam == SW_PARENTCLOSING)
            SavePlacement();
        else if (lParam == SW_PARENTOPENING)
            RestorePlacement();
        return;
    case WM_DWMCOMPOSITIONCHANGED:
        if (Definition.Transparency == 2) {
            // For Transparency 2 the composited style is removed. SWP_FRAMECHANGED applies the
            // style change without moving, sizing or activating the window.
            SetWindowLongPtrW(Handle, GWL_EXSTYLE, GetWindowLongPtrW(Handle, GWL_EXSTYLE) & ~LONG_PTR(WS_EX_COMPOSITED));
            SetWindowPos(Handle, nullptr, 0, 0, 0, 0,
                         SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return;
    default:
        break;
    }
    const MouseEvent mouse = ClassifyMouse(message, wParam);
    if (mouse.Type == MouseEvent::None)
        return;
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // Client coordinates are converted, so every mouse handler receives screen coordinates.
    if (message != WM_NCLBUTTONDBLCLK)
        ClientToScreen(Handle, &point);
    const float x = float(point.x), y = float(point.y);
    if (mouse.Type == MouseEvent::Down)
        OnMouseDown(mouse.Button, x, y);
    else if (mouse.Type == MouseEvent::Up)
        OnMouseUp(mouse.Button, x, y);
    else
        OnMouseDoubleClick(mouse.Button, x, y);
}

LRESULT xAppWindow::DefaultProcessing(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The handle is read before OnRawMessage, so DefWindowProcW gets the same window even if that
    // call changes Handle.
    HWND handle = Handle;
    OnRawMessage(message, wParam, lParam);
    return DefWindowProcW(handle, message, wParam, lParam);
}

LRESULT xAppWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND handle = Handle;
    const bool borderless = !Definition.HasOSWindowBorder;
    switch (message) {
    case WM_CREATE:
    case WM_DESTROY:
        return 0;
    case WM_MOVE: {
        // The words are read as signed, so positions left of or above the primary monitor come out
        // negative. For example, 0xFF38 gives -200.
        const int32_t x = int16_t(LOWORD(lParam)), y = int16_t(HIWORD(lParam));
        if (x == -32000 && y == -32000)  // where the system parks minimised windows
            return DefaultProcessing(message, wParam, lParam);
        OnMove(x, y);
        return 0;
    }
    case WM_SIZE: {
        // The width and height words are unsigned.
        const int32_t width = LOWORD(lParam), height = HIWORD(lParam);
        if (IsBorderlessRegular())
            AdjustRegion(width, height);
        OnSize(width, height, wParam == SIZE_MINIMIZED);
        return 0;
    }
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_PAINT:
        OnPaint();
        // A window nobody paints would be sent WM_PAINT again at once, forever.
        ValidateRect(handle, nullptr);
        return 0;
    case WM_ERASEBKGND:
        // Returning nonzero reports the background as erased, so the system draws no fill.
        return 1;
    case WM_GETMINMAXINFO: {
        xSizeLimits limits;
        OnGetMinMaxInfo(limits);
        MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
        // The system's proposed sizes are copied in, ApplySizeLimits adjusts them with the
        // window's limits, and the results are written back into MINMAXINFO.
        xTrackingSizes sizes{int32_t(info->ptMinTrackSize.x), int32_t(info->ptMinTrackSize.y),
                             int32_t(info->ptMaxTrackSize.x), int32_t(info->ptMaxTrackSize.y),
                             int32_t(info->ptMaxSize.x),      int32_t(info->ptMaxSize.y),
                             int32_t(info->ptMaxPosition.x),  int32_t(info->ptMaxPosition.y)};
        ApplySizeLimits(limits, sizes);
        info->ptMinTrackSize = {sizes.MinTrackWidth, sizes.MinTrackHeight};
        info->ptMaxTrackSize = {sizes.MaxTrackWidth, sizes.MaxTrackHeight};
        info->ptMaxSize = {sizes.MaxSizeWidth, sizes.MaxSizeHeight};
        info->ptMaxPosition = {sizes.MaxPositionX, sizes.MaxPositionY};
        return 0;
    }
    case WM_NCCALCSIZE:
        if (borderless && wParam == TRUE)
            return 0;  // the whole window is client area
        return DefaultProcessing(message, wParam, lParam);
    case WM_NCHITTEST: {
        // Custom hit testing applies only to borderless regular windows. The screen point is made
        // window-relative: a cursor at (510, 320) on a window at (500, 300) gives HitTest(10, 20).
        if (!IsBorderlessRegular())
            return DefaultProcessing(message, wParam, lParam);
        RECT rect = {};
        GetWindowRect(handle, &rect);
        return HitTestCodeForZone(HitTest(GET_X_LPARAM(lParam) - rect.left, GET_Y_LPARAM(lParam) - rect.top));
    }
    case WM_NCPAINT:
    case WM_NCACTIVATE:
        // A borderless window skips the default frame drawing for these messages.
        if (borderless)
            return 1;
        return DefaultProcessing(message, wParam, lParam);
    case WM_GETDLGCODE:
        // The window asks for every key, including those dialog navigation would otherwise take.
        return DLGC_WANTALLKEYS;
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
        // A caption click is reported, but default processing always follows. Clicks on the
        // minimise, maximise or close button can be refused by returning false.
        if (wParam == HTCAPTION) {
            OnSystemCommand(xWindowAction::ClickedNonClientArea);
        } else if (wParam == HTMINBUTTON || wParam == HTMAXBUTTON || wParam == HTCLOSE) {
            if (!OnSystemCommand(xWindowAction::ClickedNonClientArea))
                return 1;
        }
        return DefaultProcessing(message, wParam, lParam);
    case WM_SYSCOMMAND:
        // The system uses the low four bits of wParam itself, so they are masked off before
        // comparing.
        switch (wParam & 0xFFF0) {
        case SC_MAXIMIZE:
            if (!OnSystemCommand(xWindowAction::Maximize))
                return 1;
            return DefaultProcessing(message, wParam, lParam);
        case SC_RESTORE:
            // Restoring from minimised is done here and followed by a full repaint. The message
            // never reaches DefWindowProcW, even when the window is not minimised.
            if (IsIconic(handle)) {
                ShowWindow(handle, SW_RESTORE);
                InvalidateRect(handle, nullptr, TRUE);
            }
            OnSystemCommand(xWindowAction::Restore);
            return 0;
        default:
            return DefaultProcessing(message, wParam, lParam);
        }
    case WM_HOTKEY:
        OnHotKey(int32_t(wParam), lParam);
        return 1;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYUP:
        ProcessInput(message, wParam, lParam);
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4 (close) and Alt+Space (system menu) belong to the system.
        if (wParam != VK_F4 && wParam != VK_SPACE)
            ProcessInput(message, wParam, lParam);
        return DefaultProcessing(message, wParam, lParam);
    case WM_SYSCHAR:
        // Bit 29 means Alt is held. Alt+Space goes to the system to open the window menu; every
        // other system character is consumed.
        if ((lParam & (1 << 29)) != 0 && wParam == ' ')
            return DefaultProcessing(message, wParam, lParam);
        return 0;
    case WM_ACTIVATE:
    case WM_SHOWWINDOW:
    case WM_SETCURSOR:
    case WM_MOUSEACTIVATE:
    case WM_SETTINGCHANGE:
    case WM_ACTIVATEAPP:
    case WM_SIZING:
    case WM_ENTERSIZEMOVE:
    case WM_EXITSIZEMOVE:
    case WM_DWMCOMPOSITIONCHANGED:
        // ProcessInput acts only on some of these messages; all of them still get default
        // processing.
        ProcessInput(message, wParam, lParam);
        return DefaultProcessing(message, wParam, lParam);
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_IME_SETCONTEXT:
    case WM_IME_NOTIFY:
    case WM_IME_CHAR:
    case WM_IME_REQUEST:
    case WM_INPUTLANGCHANGEREQUEST:
    case WM_INPUTLANGCHANGE:
    case WM_HELP:
        // These messages are answered with 0 and never reach DefWindowProcW.
        return 0;
    default:
        break;
    }
    // The remaining mouse messages, plus the non-client move and left double-click, go to
    // ProcessInput and are consumed.
    if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_NCMOUSEMOVE ||
        message == WM_NCLBUTTONDBLCLK) {
        ProcessInput(message, wParam, lParam);
        return 0;
    }
    return DefaultProcessing(message, wParam, lParam);
}

bool xAppWindow::OnHotKey(int32_t, LPARAM) { return false; }
bool xAppWindow::OnMouseDown(xMouseButton, float, float) { return false; }
bool xAppWindow::OnMouseUp(xMouseButton, float, float) { return false; }
bool xAppWindow::OnMouseDoubleClick(xMouseButton, float, float) { return false; }
bool xAppWindow::OnMouseMove() { return false; }
bool xAppWindow::OnSize(int32_t, int32_t, bool) { return false; }
void xAppWindow::OnPaint() {}
// By default the window has default-constructed limits.
void xAppWindow::OnGetMinMaxInfo(xSizeLimits& limits) { limits = xSizeLimits(); }
void xAppWindow::OnMove(int32_t, int32_t) {}
xWindowZone xAppWindow::HitTest(int32_t, int32_t) { return xWindowZone::NotInWindow; }
// Returning true by default allows every system action.
bool xAppWindow::OnSystemCommand(xWindowAction) { return true; }
bool xAppWindow::OnRawMessage(UINT, WPARAM, LPARAM) { return false; }
void xAppWindow::OnClose() {}

LRESULT CALLBACK AppWindowProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The message number identifies the failing call; when the routed call does not complete,
    // DefWindowProcW supplies the result.
    return GuardedCall(
        "A window message", unsigned(message), [&] { return Route(handle, message, wParam, lParam); },
        [&] { return DefWindowProcW(handle, message, wParam, lParam); });
}
