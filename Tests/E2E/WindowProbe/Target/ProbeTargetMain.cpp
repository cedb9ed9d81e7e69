// korvane-probe-target: the window probe's test subject. It shows the kinds of window the
// launcher shows and writes what reaches them to a log file (UTF-8, one event per line):
//   - "main": a borderless window of class "OrrWindow" in the taskbar with a Traditional Chinese
//     title, a rounded region (radius 5) and Chinese text drawn with GDI+ and with GDI;
//   - "layered": a topmost layered window with per-pixel alpha (transparent rounded corners);
//   - a message box on request (message WM_USER + 1; wParam bit 0: second button is the
//     default, bit 1: Yes/No instead of OK/Cancel).
// Usage: korvane-probe-target LOG [--at X Y] [--font FAMILY]
#include "Engine/Common/Windows/Win32Owners.h"
#include "TargetLog.h"
#include "TargetPainting.h"

#include <shellapi.h>

#include <string>

namespace
{
// Private request for a message box. It is a case of its own in HandleMessage, so WM_USER + 1
// never reaches the generic "message" logging of the WM_USER range.
constexpr UINT kShowMessageBox = WM_USER + 1;

// State the window procedure reads through gState. It lives on wWinMain's stack, and gState points
// at it from before the windows are created until the message loop has ended.
struct TargetState
{
    TargetLog Log;
    // Default family, replaced only when --font was given.
    xString FontFamily = u"Noto Sans CJK TC";
    // Both handles are compared in WindowName and on WM_CLOSE, where closing the main window also
    // destroys the layered one.
    HWND Main = nullptr;
    HWND Layered = nullptr;
};
TargetState* gState = nullptr;

// Only the two windows of class OrrWindow use this procedure, so every window but the layered one
// is logged as "main".
const char* WindowName(HWND window) { return window == gState->Layered ? "layered" : "main"; }

// Writes a line such as "main down left 12 -3". lParam holds the client x in its low word and y in
// its high word; the short casts keep a negative coordinate signed, so 0xFFFD becomes -3.
void LogMouse(HWND window, const char* what, const char* button, LPARAM lParam)
{
    gState->Log.Line("%s %s %s %d %d", WindowName(window), what, button, int(short(LOWORD(lParam))),
                     int(short(HIWORD(lParam))));
}

// Bit 1 picks Yes/No over OK/Cancel and bit 0 makes the second button the default; options 3 gives
// Yes/No with No as default. MessageBoxW runs its own modal loop until answered, and the pressed
// command id is logged afterwards.
void ShowRequestedMessageBox(HWND owner, WPARAM options)
{
    const UINT buttons = (options & 2) ? MB_YESNO : MB_OKCANCEL;
    const UINT defaultButton = (options & 1) ? MB_DEFBUTTON2 : MB_DEFBUTTON1;
    const int result = MessageBoxW(owner, L"確定要離開 Korvane 嗎？\n下載會在下次啟動時繼續。", L"Korvane 提示",
                                   buttons | defaultButton | MB_ICONQUESTION);
    gState->Log.Line("msgbox result %d", result);
}

LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_PAINT:
    {
        // BeginPaint and EndPaint must pair, so the update region is validated; otherwise WM_PAINT
        // would keep arriving.
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window, &paint);
        PaintMainWindow(window, dc, gState->FontFamily, gState->Log);
        EndPaint(window, &paint);
        return 0;
    }
    // Claims the background as erased, so the class's black brush is not painted before
    // PaintMainWindow fills the client.
    case WM_ERASEBKGND:
        return 1;
    // Mouse messages are logged and not passed on; WM_LBUTTONDBLCLK arrives only because the class
    // has CS_DBLCLKS.
    case WM_LBUTTONDOWN: LogMouse(window, "down", "left", lParam); return 0;
    case WM_LBUTTONUP: LogMouse(window, "up", "left", lParam); return 0;
    case WM_LBUTTONDBLCLK: LogMouse(window, "double", "left", lParam); return 0;
    case WM_RBUTTONDOWN: LogMouse(window, "down", "right", lParam); return 0;
    case WM_RBUTTONUP: LogMouse(window, "up", "right", lParam); return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // wParam is the virtual-key code, so Alt+F4 logs "main key 0x73 sys".
        gState->Log.Line("%s key 0x%02x%s", WindowName(window), unsigned(wParam), message == WM_SYSKEYDOWN ? " sys" : "");
        break;  // on to the default handling, which turns Alt+F4 into a close request
    // Closing the main window destroys both windows and ends the message loop; closing the layered
    // one destroys only it. Returning 0 keeps DefWindowProcW from destroying the window a second
    // time.
    case WM_CLOSE:
        gState->Log.Line("%s close", WindowName(window));
        if (window == gState->Main)
        {
            DestroyWindow(gState->Layered);
            DestroyWindow(gState->Main);
            PostQuitMessage(0);
        }
        else
            DestroyWindow(window);
        return 0;
    case kShowMessageBox:
        ShowRequestedMessageBox(window, wParam);
        return 0;
    default:
        // Any other message from WM_USER up to 0x7FFF is logged and answered with wParam + lParam;
        // "send HWND WM_USER+190 2 40" reports 42. System messages and those from 0x8000 up get
        // the default handling.
        if (message >= WM_USER && message < 0x8000)
        {
            gState->Log.Line("%s message %u %lld %lld", WindowName(window), message, static_cast<long long>(wParam),
                             static_cast<long long>(lParam));
            return LRESULT(wParam + WPARAM(lParam));  // the answer "send" reports
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// No exception may leave a Win32 callback, so one thrown by HandleMessage is swallowed and the
// message gets the default handling, as do messages arriving while gState is null.
LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    try
    {
        if (gState != nullptr)
            return HandleMessage(window, message, wParam, lParam);
    }
    catch (...)
    {
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// One class serves both windows; CS_HREDRAW and CS_VREDRAW repaint the whole client after a
// resize.
bool RegisterWindowClass(HINSTANCE instance)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = HBRUSH(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = L"OrrWindow";
    return RegisterClassExW(&windowClass) != 0;
}

struct Arguments
{
    xString LogPath;
    int X = 100, Y = 100;
    xString FontFamily;
};

// Splits the raw command line as CommandLineToArgvW does: words[0] is the program and words[1] the
// log path. Any other word, or --at or --font short of its values, fails; "LOG --at 10" fails
// since i + 2 < count is false. _wtoi turns text that is no number into 0.
bool ReadArguments(Arguments& out)
{
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words == nullptr)
        return false;
    bool ok = count >= 2;
    if (ok)
        out.LogPath = FromWide(words[1]);
    for (int i = 2; ok && i < count; ++i)
    {
        const std::wstring word = words[i];
        if (word == L"--at" && i + 2 < count)
        {
            out.X = _wtoi(words[++i]);
            out.Y = _wtoi(words[++i]);
        }
        else if (word == L"--font" && i + 1 < count)
            out.FontFamily = FromWide(words[++i]);
        else
            ok = false;
    }
    // Freed on every path once the words are read.
    LocalFree(words);
    return ok;
}
}  // namespace

// Exit codes: 2 bad arguments, 3 log not opened, 4 GDI+ or class registration failed, 5 a window
// was not created, 0 after the message loop ends.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    Arguments arguments;
    if (!ReadArguments(arguments))
        return 2;
    TargetState state;
    if (!state.Log.Open(arguments.LogPath))
        return 3;
    if (!arguments.FontFamily.IsEmpty())
        state.FontFamily = arguments.FontFamily;
    // Set before any window exists, because CreateWindowExW already sends messages to
    // WindowProcedure.
    gState = &state;
    // GDI+ must stay started while the windows paint, so its owner lives until wWinMain returns.
    const GdiplusStartupOwner gdiplus;
    if (!gdiplus.Succeeded() || !RegisterWindowClass(instance))
        return 4;

    // WS_POPUP without a caption gives the borderless look; WS_EX_APPWINDOW puts the window in the
    // taskbar.
    state.Main = CreateWindowExW(WS_EX_APPWINDOW | WS_EX_WINDOWEDGE, L"OrrWindow", kMainTitle,
                                 WS_POPUP | WS_CLIPCHILDREN | WS_MINIMIZEBOX, arguments.X, arguments.Y,
                                 kMainWidth, kMainHeight, nullptr, nullptr, instance, nullptr);
    // Placed right of the main window: with --at 100 100 its left edge is 100 + 480 + 40 = 620.
    state.Layered = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"OrrWindow", kLayeredTitle,
                                    WS_POPUP, arguments.X + kMainWidth + kGap, arguments.Y, kLayeredWidth,
                                    kLayeredHeight, nullptr, nullptr, instance, nullptr);
    if (state.Main == nullptr || state.Layered == nullptr)
        return 5;
    // As the launcher's borderless windows: a rounded region one pixel larger than the client.
    SetWindowRgn(state.Main, CreateRoundRectRgn(0, 0, kMainWidth + 1, kMainHeight + 1, 5, 5), FALSE);
    // The layered window gets its picture once, here; a failure leaves it without one and is only
    // logged.
    if (!PaintLayeredWindow(state.Layered, state.FontFamily))
        state.Log.Line("layered paint failed");
    ShowWindow(state.Main, SW_SHOW);
    // SW_SHOWNOACTIVATE leaves the main window active.
    ShowWindow(state.Layered, SW_SHOWNOACTIVATE);
    // Sends the first WM_PAINT at once, so the "font ..." lines are written before "ready".
    UpdateWindow(state.Main);
    // Tests read the process id and both handles from this line as decimal numbers.
    state.Log.Line("ready pid=%lu main=%llu layered=%llu", GetCurrentProcessId(),
                   static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(state.Main)),
                   static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(state.Layered)));

    MSG message;
    // GetMessageW returns 0 on WM_QUIT (posted when the main window closes) and -1 on error;
    // either ends the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    state.Log.Line("exit");
    // Cleared before state goes out of scope, so a late message gets the default handling instead
    // of reaching freed state.
    gState = nullptr;
    return 0;
}
