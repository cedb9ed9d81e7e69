#include "Tools/SampleGame/Windows/TolvarWindow.h"

#include "Engine/Common/Windows/Win32Owners.h"
#include "Launcher/Game/GameMessages.h"
#include "Tools/SampleGame/Windows/TolvarPicture.h"

#include <utility>

namespace {

constexpr wchar_t kClassName[] = L"TolvarGame";
constexpr UINT_PTR kAnimationTimer = 1;
constexpr UINT kFrameMilliseconds = 33;

}  // namespace

void WriteTextFile(const xString& path, const xString& text, bool append)
{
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

    StartTicks_ = GetTickCount64();
    if (Options_.Container != nullptr)
    {
        // Inside the launcher: a child covering the container's whole client area.
        RECT area{};
        GetClientRect(Options_.Container, &area);
        Window_ = CreateWindowExW(0, kClassName, L"Tolvar", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0,
                                  area.right, area.bottom, Options_.Container, nullptr, instance, this);
    }
    else
    {
        Window_ = CreateWindowExW(0, kClassName, L"Tolvar", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 1024, 640, nullptr, nullptr, instance, this);
    }
    if (Window_ == nullptr)
        return false;
    SetTimer(Window_, kAnimationTimer, kFrameMilliseconds, nullptr);
    UpdateWindow(Window_);
    return true;
}

int TolvarWindow::RunMessageLoop()
{
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
    {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

LRESULT CALLBACK TolvarWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE)
    {
        auto* self = static_cast<TolvarWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->Window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<TolvarWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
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
        SetWindowLongPtrW(Window_, GWLP_USERDATA, 0);
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(Window_, message, wParam, lParam);
    }
}

// The launcher moves and sizes its container, never the game: follow the container's size.
void TolvarWindow::OnTimer()
{
    if (Options_.Container != nullptr)
    {
        RECT area{}, own{};
        GetClientRect(Options_.Container, &area);
        GetClientRect(Window_, &own);
        if (area.right != own.right || area.bottom != own.bottom)
            MoveWindow(Window_, 0, 0, area.right, area.bottom, FALSE);
    }
    InvalidateRect(Window_, nullptr, FALSE);
}

void TolvarWindow::OnPaint()
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(Window_, &paint);
    RECT area{};
    GetClientRect(Window_, &area);
    MemoryDc back(CreateCompatibleDC(dc));
    GdiObject bitmap(CreateCompatibleBitmap(dc, area.right, area.bottom));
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
    if (Options_.IgnoreClose)
    {
        WriteTextFile(Options_.EventLogPath, u"close request ignored\r\n", true);
        return;
    }
    WriteTextFile(Options_.EventLogPath, u"closing\r\n", true);
    if (Options_.Container != nullptr && IsWindow(Options_.Container))
        PostMessageW(Options_.Container, kGameEndedMessage, 0, 0);
    DestroyWindow(Window_);
}
