/*
 * Runs the sample game's window. Create registers the class and makes the window; the message loop
 * then dispatches to the static Procedure, which finds the TolvarWindow through the window's user
 * data and hands each message to OnMessage. A 33 ms timer drives both FollowContainer, which
 * tracks the container, and repainting through a back buffer. Closing logs to the event file,
 * tells the container and destroys the window, whose WM_DESTROY ends the loop.
 */
#include "Tools/SampleGame/Windows/TolvarWindow.h"

#include "Engine/Common/Windows/Win32Owners.h"
#include "Tools/SampleGame/SampleGameMessages.h"
#include "Tools/SampleGame/Windows/TolvarPicture.h"

#include <utility>

namespace {

constexpr wchar_t kClassName[] = L"TolvarGame";
constexpr UINT_PTR kAnimationTimer = 1;
constexpr UINT kFrameMilliseconds = 33;

}  // namespace

void WriteTextFile(const xString& path, const xString& text, bool append)
{
    // Append mode opens or creates the file and writes at its end; otherwise the file is created
    // anew or truncated. A file that cannot be opened is skipped without any report.
    KernelHandle file(CreateFileW(Wide(path), append ? FILE_APPEND_DATA : GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return;
    xNarrowString bytes = Utf16ToUtf8(text);
    DWORD written = 0;
    WriteFile(file.Get(), bytes.CStr(), bytes.Length(), &written, nullptr);
}

TolvarWindow::TolvarWindow(TolvarWindowOptions options) : Options_(std::move(options)) {}

bool TolvarWindow::Create(HINSTANCE instance)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &TolvarWindow::Procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    windowClass.lpszClassName = kClassName;
    RegisterClassExW(&windowClass);

    // The start time is taken before the window exists, so the first painted frame starts near
    // second 0.
    StartTicks_ = GetTickCount64();
    if (Options_.Container != nullptr)
    {
        // Owned by the container, so it stays above it; never activated, so the launcher's frame
        // keeps the focus. FollowContainer places and shows it.
        Window_ = CreateWindowExW(WS_EX_NOACTIVATE, kClassName, L"Tolvar", WS_POPUP | WS_CLIPSIBLINGS, 0, 0, 0, 0,
                                  Options_.Container, nullptr, instance, this);
    }
    else
    {
        Window_ = CreateWindowExW(0, kClassName, L"Tolvar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 1024, 640, nullptr, nullptr, instance, this);
    }
    if (Window_ == nullptr)
        return false;
    SetTimer(Window_, kAnimationTimer, kFrameMilliseconds, nullptr);
    if (Options_.Container != nullptr)
        FollowContainer();  // ends the window at once when the container just went
    // If FollowContainer destroyed the window, Create fails here, after WM_DESTROY has already
    // posted the quit message.
    if (!IsWindow(Window_))
        return false;
    UpdateWindow(Window_);
    return true;
}

int TolvarWindow::RunMessageLoop()
{
    MSG message;
    // GetMessageW returns 0 for WM_QUIT and -1 on error, and either value ends the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

LRESULT CALLBACK TolvarWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The pointer passed to CreateWindowExW arrives here and is kept in the user data. Messages
    // that come before WM_NCCREATE find no pointer and go to DefWindowProcW.
    if (message == WM_NCCREATE)
    {
        auto* self = static_cast<TolvarWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->Window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TolvarWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    // No exception is let out into the system's dispatch; a message that throws simply returns 0.
    try
    {
        return self->OnMessage(message, wParam, lParam);
    }
    catch (...)
    {
        return 0;
    }
}

LRESULT TolvarWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_TIMER:
        if (wParam == kAnimationTimer)
            OnTimer();
        return 0;
    case WM_ERASEBKGND:
        return 1;  // every pixel is painted from the back buffer
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_DESTROY:
        KillTimer(Window_, kAnimationTimer);
        // Clearing the pointer sends any later message, such as WM_NCDESTROY, straight to
        // DefWindowProcW.
        SetWindowLongPtrW(Window_, GWLP_USERDATA, 0);
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(Window_, message, wParam, lParam);
    }
}

void TolvarWindow::OnTimer()
{
    if (Options_.Container != nullptr)
        FollowContainer();
    // The window is invalidated on every tick, so the next WM_PAINT draws a fresh frame; FALSE
    // skips erasing.
    InvalidateRect(Window_, nullptr, FALSE);
}

// The launcher places, hides and shows its container, never the game: cover the container's
// client area (in screen coordinates) while it is visible, hide while it is not, and end when it
// is gone.
void TolvarWindow::FollowContainer()
{
    if (!IsWindow(Options_.Container))
    {
        DestroyWindow(Window_);
        return;
    }
    if (!IsWindowVisible(Options_.Container) || IsIconic(Options_.Container))
    {
        if (IsWindowVisible(Window_))
            ShowWindow(Window_, SW_HIDE);
        return;
    }
    RECT area{}, own{};
    GetClientRect(Options_.Container, &area);
    // The rectangle's two corners move from the container's client coordinates to screen
    // coordinates.
    MapWindowPoints(Options_.Container, nullptr, reinterpret_cast<POINT*>(&area), 2);
    GetWindowRect(Window_, &own);
    // The window is moved only when the rectangles differ. SWP_NOZORDER keeps its place in the
    // stacking order.
    if (!EqualRect(&area, &own))
        SetWindowPos(Window_, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                     SWP_NOACTIVATE | SWP_NOZORDER);
    if (!IsWindowVisible(Window_))
        ShowWindow(Window_, SW_SHOWNOACTIVATE);
}

void TolvarWindow::OnPaint()
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(Window_, &paint);
    RECT area{};
    GetClientRect(Window_, &area);
    MemoryDc back(CreateCompatibleDC(dc));
    // The bitmap is made compatible with the window's dc rather than the memory dc, which would
    // give a one-bit bitmap.
    GdiObject bitmap(CreateCompatibleBitmap(dc, area.right, area.bottom));
    // When either object cannot be made, the frame is skipped, but EndPaint still runs to pair
    // with BeginPaint.
    if (back && bitmap)
    {
        SelectedObject selected(back.Get(), bitmap.Get());
        double seconds = double(GetTickCount64() - StartTicks_) / 1000.0;
        DrawTolvarPicture(back.Get(), area.right, area.bottom, seconds, Options_.Caption);
        BitBlt(dc, 0, 0, area.right, area.bottom, back.Get(), 0, 0, SRCCOPY);
    }
    EndPaint(Window_, &paint);
}

void TolvarWindow::OnClose()
{
    // Ignoring the request leaves the window and the loop running; only the log line records it.
    if (Options_.IgnoreClose)
    {
        WriteTextFile(Options_.EventLogPath, u"close request ignored\r\n", true);
        return;
    }
    WriteTextFile(Options_.EventLogPath, u"closing\r\n", true);
    // The container may have gone since the start, so it is checked before the message is posted.
    if (Options_.Container != nullptr && IsWindow(Options_.Container))
        PostMessageW(Options_.Container, kReportEndedMessage, 0, 0);
    DestroyWindow(Window_);
}
