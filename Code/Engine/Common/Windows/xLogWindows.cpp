// The log's Windows parts: local time, log files opened by their UTF-16 names, and the console.
#include "Engine/Common/Windows/Win32Owners.h"

#include <share.h>

#include "Engine/Common/xLogDevices.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr WORD DefaultAttribute = 15;

void WriteText(HANDLE console, const char* text)
{
    size_t length = std::strlen(text);
    if (length == 0)
        return;
    // Wide output so Chinese text shows; a redirected handle is no console and takes the bytes.
    xString wide = Utf8ToUtf16(xNarrowString(text, uint32_t(length)));
    DWORD written = 0;
    if (!WriteConsoleW(console, Wide(wide), wide.Length(), &written, nullptr))
        WriteFile(console, text, DWORD(length), &written, nullptr);
}

}  // namespace

LogLocalTime GetLogLocalTime()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

// Binary mode: lines end in "\n" exactly as formatted. Others may read the log while it is open,
// but no other process may write it: a second launcher is refused (before anything is emptied)
// and takes the next name. Not inherited ("N"): a launcher started by this one (the installed
// copy, the update) must not keep this log held after this process ends.
std::FILE* OpenLogFile(const xString& path)
{
    return _wfsopen(Wide(path), L"wbN", _SH_DENYWR);
}

xLogDeviceConsole* OpenConsoleDevice()
{
    AllocConsole();
    HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    if (console && console != INVALID_HANDLE_VALUE) {
        COORD size = {160, 4000};
        SetConsoleScreenBufferSize(console, size);
        CONSOLE_SCREEN_BUFFER_INFO info;
        if (GetConsoleScreenBufferInfo(console, &info)) {
            SMALL_RECT window = info.srWindow;
            window.Left = 0;
            window.Right = 159;
            SetConsoleWindowInfo(console, TRUE, &window);
        }
        if (HWND window = GetConsoleWindow())
            SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return new xLogDeviceConsole(xString(u"ORrEngine Console"), console);
}

void xLogDeviceConsole::Serialize(const char* prefix, int32_t level, int32_t category, uint32_t foreground,
                                  uint32_t background, const char* message)
{
    HANDLE console = static_cast<HANDLE>(Console);
    if (!console || console == INVALID_HANDLE_VALUE)
        return;
    int attribute = ConsoleLevelAttribute(level, category);
    if (attribute >= 0)
        SetConsoleTextAttribute(console, WORD(attribute));
    WriteText(console, prefix);
    if (foreground != 0 || background != 0)
        SetConsoleTextAttribute(console, WORD(ConsoleColourAttribute(foreground, background)));
    WriteText(console, message);
    SetConsoleTextAttribute(console, DefaultAttribute);
}
