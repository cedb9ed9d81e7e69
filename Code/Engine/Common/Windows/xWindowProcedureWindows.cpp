// The one window procedure of "OrrWindow": finds the window object through GWLP_USERDATA, turns
// messages into calls on the message handler, and never lets an exception leave.
#include "Engine/Common/Windows/xAppWindow.h"
#include "Engine/Common/Windows/xApplication.h"
#include "Engine/Common/GuardedCall.h"
#include "Engine/Common/xLog.h"

#include <windowsx.h>

#include <cwchar>

namespace {

bool ExtendedKey(LPARAM lParam)
{
    return (lParam & (1 << 24)) != 0;
}

void UpdateModifiers(xApplication& app, WPARAM key, LPARAM lParam, bool down)
{
    switch (key) {
    case VK_SHIFT: {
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
        app.Modifiers[CapsLock] = (GetKeyState(VK_CAPITAL) & 1) != 0;
        break;
    default:
        break;
    }
}

void RefreshModifiers(xApplication& app)
{
    const int keys[] = {VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU};
    for (int i = 0; i < 6; ++i)
        app.Modifiers[i] = (GetKeyState(keys[i]) & 0x8000) != 0;
    app.Modifiers[CapsLock] = (GetKeyState(VK_CAPITAL) & 1) != 0;
}

bool IsKeyMessage(UINT message)
{
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

bool IsInputMessage(UINT message)
{
    return IsKeyMessage(message) || message == WM_CHAR || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           message == WM_NCMOUSEMOVE || message == WM_NCLBUTTONDBLCLK;
}

struct MouseEvent
{
    enum Kind { None, Down, Up, DoubleClick } Type = None;
    xMouseButton Button = xMouseButton::Left;
};

MouseEvent ClassifyMouse(UINT message, WPARAM wParam)
{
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
    case WM_NCLBUTTONDBLCLK: return {MouseEvent::DoubleClick, xMouseButton::Left};
    default: return {};
    }
}

// Runs the handler's part of a message for a window the application holds.
void ProcessMessage(xApplication& app, xAppWindow& window, HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    xMessageHandler& handler = app.Handler();
    if (IsInputMessage(message) && !handler.ShouldProcessUserInput(&window)) {
        if (IsKeyMessage(message))
            UpdateModifiers(app, wParam, lParam, message == WM_KEYDOWN || message == WM_SYSKEYDOWN);
        return;
    }
    const UINT character = MapVirtualKeyW(UINT(wParam), MAPVK_VK_TO_CHAR);
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        UpdateModifiers(app, wParam, lParam, true);
        handler.OnKeyDown(uint32_t(wParam), character, (lParam & (1 << 30)) != 0);
        return;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        UpdateModifiers(app, wParam, lParam, false);
        handler.OnKeyUp(uint32_t(wParam), character, false);
        return;
    case WM_CHAR:
        handler.OnKeyChar(char16_t(wParam), (lParam & (1 << 30)) != 0);
        return;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
        handler.OnMouseMove(&window);
        return;
    case WM_MOUSEWHEEL: {
        const float delta = float(GET_WHEEL_DELTA_WPARAM(wParam)) * 0.008333334f;
        handler.OnMouseWheel(delta, float(GET_X_LPARAM(lParam)), float(GET_Y_LPARAM(lParam)));
        return;
    }
    case WM_ACTIVATE: {
        xActivation activation = xActivation::Deactivated;
        if (LOWORD(wParam) == WA_CLICKACTIVE)
            activation = xActivation::ClickActivated;
        else if (LOWORD(wParam) == WA_ACTIVE)
            activation = app.MouseActivated ? xActivation::ClickActivated : xActivation::Activated;
        app.MouseActivated = false;
        handler.OnWindowActivationChanged(&window, activation);
        return;
    }
    case WM_MOUSEACTIVATE:
        app.MouseActivated = LOWORD(lParam) != HTCLIENT;
        return;
    case WM_ACTIVATEAPP:
        app.InSizeMove = false;
        RefreshModifiers(app);
        handler.OnApplicationActivationChanged(wParam != 0);
        return;
    case WM_SETCURSOR:
        handler.OnCursorSet();
        return;
    case WM_SHOWWINDOW:
        if (lParam == SW_PARENTCLOSING)
            window.SavePlacement();
        else if (lParam == SW_PARENTOPENING)
            window.RestorePlacement();
        return;
    case WM_SIZING:
        handler.OnSizingWindow(&window);
        return;
    case WM_ENTERSIZEMOVE:
        app.InSizeMove = true;
        handler.BeginReshaping(&window);
        return;
    case WM_EXITSIZEMOVE:
        app.InSizeMove = false;
        handler.FinishedReshaping(&window);
        return;
    case WM_SETTINGCHANGE:
        if (lParam != 0 && std::wcscmp(reinterpret_cast<const wchar_t*>(lParam), L"ConvertibleSlateMode") == 0)
            handler.OnConvertibleLaptopModeChanged();
        return;
    case WM_DWMCOMPOSITIONCHANGED:
        if (window.GetDefinition().Transparency == 2) {
            SetWindowLongPtrW(handle, GWL_EXSTYLE, GetWindowLongPtrW(handle, GWL_EXSTYLE) & ~LONG_PTR(WS_EX_COMPOSITED));
            SetWindowPos(handle, nullptr, 0, 0, 0, 0,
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
    if (message != WM_NCLBUTTONDBLCLK)
        ClientToScreen(handle, &point);
    const float x = float(point.x), y = float(point.y);
    if (mouse.Type == MouseEvent::Down)
        handler.OnMouseDown(&window, mouse.Button, x, y);
    else if (mouse.Type == MouseEvent::Up)
        handler.OnMouseUp(&window, mouse.Button, x, y);
    else
        handler.OnMouseDoubleClick(&window, mouse.Button, x, y);
}

LRESULT DefaultProcessing(xApplication& app, xAppWindow& window, HWND handle, UINT message, WPARAM wParam,
                          LPARAM lParam)
{
    app.Handler().OnRawMessage(&window, message, wParam, lParam);
    return DefWindowProcW(handle, message, wParam, lParam);
}

LRESULT HandleMessage(xApplication& app, xAppWindow& window, HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    xMessageHandler& handler = app.Handler();
    const bool borderless = !window.GetDefinition().HasOSWindowBorder;
    switch (message) {
    case WM_CREATE:
        return 0;
    case WM_DESTROY:
        app.RemoveWindow(&window);
        return 0;
    case WM_MOVE: {
        const int32_t x = int16_t(LOWORD(lParam)), y = int16_t(HIWORD(lParam));
        if (x == -32000 && y == -32000)  // where the system parks minimised windows
            return DefaultProcessing(app, window, handle, message, wParam, lParam);
        handler.OnMovedWindow(&window, x, y);
        return 0;
    }
    case WM_SIZE: {
        const int32_t width = LOWORD(lParam), height = HIWORD(lParam);
        if (window.IsBorderlessRegular())
            window.AdjustRegion(width, height);
        window.SetClientSize(width, height);
        handler.OnSizeChanged(&window, width, height, wParam == SIZE_MINIMIZED);
        return 0;
    }
    case WM_CLOSE:
        handler.OnWindowClose(&window);
        return 0;
    case WM_PAINT:
        handler.OnPaint(&window);
        // A window nobody paints would be sent WM_PAINT again at once, forever.
        ValidateRect(handle, nullptr);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_GETMINMAXINFO: {
        xSizeLimits limits;
        handler.GetSizeLimits(limits, &window);
        MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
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
        return DefaultProcessing(app, window, handle, message, wParam, lParam);
    case WM_NCHITTEST: {
        if (!window.IsBorderlessRegular())
            return DefaultProcessing(app, window, handle, message, wParam, lParam);
        xWindowZone zone = xWindowZone::ClientArea;
        if (handler.ShouldProcessUserInput(&window)) {
            RECT rect = {};
            GetWindowRect(handle, &rect);
            zone = handler.GetWindowZoneForPoint(&window, GET_X_LPARAM(lParam) - rect.left, GET_Y_LPARAM(lParam) - rect.top);
        }
        return HitTestCodeForZone(zone);
    }
    case WM_NCPAINT:
    case WM_NCACTIVATE:
        if (borderless)
            return 1;
        return DefaultProcessing(app, window, handle, message, wParam, lParam);
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS;
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
        if (wParam == HTCAPTION) {
            handler.OnWindowAction(&window, xWindowAction::ClickedNonClientArea);
        } else if (wParam == HTMINBUTTON || wParam == HTMAXBUTTON || wParam == HTCLOSE) {
            if (!handler.OnWindowAction(&window, xWindowAction::ClickedNonClientArea))
                return 1;
        }
        return DefaultProcessing(app, window, handle, message, wParam, lParam);
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_MAXIMIZE:
            if (!handler.OnWindowAction(&window, xWindowAction::Maximize))
                return 1;
            return DefaultProcessing(app, window, handle, message, wParam, lParam);
        case SC_RESTORE:
            if (IsIconic(handle)) {
                ShowWindow(handle, SW_RESTORE);
                InvalidateRect(handle, nullptr, TRUE);
            }
            handler.OnWindowAction(&window, xWindowAction::Restore);
            return 0;
        default:
            handler.ShouldProcessUserInput(&window);
            return DefaultProcessing(app, window, handle, message, wParam, lParam);
        }
    case WM_HOTKEY:
        handler.OnHotKey(&window, int32_t(wParam), lParam);
        return 1;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYUP:
        ProcessMessage(app, window, handle, message, wParam, lParam);
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4 (close) and Alt+Space (system menu) belong to the system.
        if (wParam != VK_F4 && wParam != VK_SPACE)
            ProcessMessage(app, window, handle, message, wParam, lParam);
        return DefaultProcessing(app, window, handle, message, wParam, lParam);
    case WM_SYSCHAR:
        if ((lParam & (1 << 29)) != 0 && wParam == ' ')
            return DefaultProcessing(app, window, handle, message, wParam, lParam);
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
        ProcessMessage(app, window, handle, message, wParam, lParam);
        return DefaultProcessing(app, window, handle, message, wParam, lParam);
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
        return 0;
    default:
        break;
    }
    if ((message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || message == WM_NCMOUSEMOVE ||
        message == WM_NCLBUTTONDBLCLK) {
        ProcessMessage(app, window, handle, message, wParam, lParam);
        return 0;
    }
    return DefaultProcessing(app, window, handle, message, wParam, lParam);
}

LRESULT Route(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const CREATESTRUCTW* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (auto* created = static_cast<xAppWindow*>(creation->lpCreateParams)) {
            SetWindowLongPtrW(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
            created->OnNativeCreated(handle);
        }
    }
    auto* window = reinterpret_cast<xAppWindow*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
    if (message == WM_NCDESTROY && window != nullptr) {
        SetWindowLongPtrW(handle, GWLP_USERDATA, 0);
        window->OnNativeDestroyed();
        return DefWindowProcW(handle, message, wParam, lParam);
    }
    xApplication* app = GApplication;
    if (app == nullptr || window == nullptr || !app->HoldsWindow(window)) {
        if (app != nullptr)
            app->Handler().OnUnknownWindowMessage(handle, message, wParam, lParam);
        return DefWindowProcW(handle, message, wParam, lParam);
    }
    return HandleMessage(*app, *window, handle, message, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK AppWindowProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    return GuardedCall(
        "A window message", unsigned(message), [&] { return Route(handle, message, wParam, lParam); },
        [&] { return DefWindowProcW(handle, message, wParam, lParam); });
}
