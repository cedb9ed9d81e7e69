/*
 * Reads window facts through Win32 and returns them as UTF-8 strings or one JSON line.
 * FindTopLevelWindows first collects every top-level handle and only then filters them with
 * Matches, which applies each set field of a WindowFilter. DescribeWindow gathers the handle,
 * class, title, process, rectangles, region, styles and state flags. HandleText and ParseHandle
 * write and read handles as unsigned decimal, the form used for hwnd, parent and owner.
 */
#include "WindowFacts.h"

#include "../JsonLine.h"
#include "../ProbeArguments.h"
#include "Engine/Common/Windows/Win32Owners.h"

#include <cstdio>

namespace
{
std::string Utf8(const wchar_t* text, size_t count)
{
    const xNarrowString utf8 = Utf16ToUtf8(FromWide(text, count));
    return std::string(utf8.Begin(), utf8.End());
}

std::string Hex(DWORD value)
{
    char text[16];
    // Always "0x" plus eight hex digits, so 255 gives "0x000000ff". This fits the 16-byte buffer.
    std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(value));
    return text;
}

std::string RectJson(const RECT& r) { return JsonIntegers({r.left, r.top, r.right, r.bottom}); }

BOOL CALLBACK CollectWindow(HWND window, LPARAM list)
{
    // LPARAM carries the destination vector. Returning TRUE keeps the enumeration going until
    // every window is collected.
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}
}  // namespace

std::string WindowClassUtf8(HWND window)
{
    wchar_t name[256];
    // A failed call returns 0, which yields an empty string rather than stale buffer contents.
    const int length = GetClassNameW(window, name, 256);
    return length > 0 ? Utf8(name, size_t(length)) : std::string();
}

std::string WindowTextUtf8(HWND window)
{
    // The text is read from the window manager's copy, so a hung owner cannot block the probe
    // (GetWindowTextLengthW would send the owner a message and wait for its answer).
    std::vector<wchar_t> text(1024);
    // The buffer holds the terminator, so titles longer than 1023 units come back truncated. A
    // result of zero or less yields an empty string.
    const int length = InternalGetWindowText(window, text.data(), int(text.size()));
    return Utf8(text.data(), size_t(length > 0 ? length : 0));
}

bool Matches(HWND window, const WindowFilter& filter)
{
    // Unset fields restrict nothing, so an empty filter matches every window. The first failing
    // test returns false, and the title is read last.
    if (filter.VisibleOnly && !IsWindowVisible(window))
        return false;
    if (filter.ProcessId)
    {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        if (pid != *filter.ProcessId)
            return false;
    }
    if (filter.ClassName && WindowClassUtf8(window) != *filter.ClassName)
        return false;
    return !filter.Title || WindowTextUtf8(window) == *filter.Title;
}

std::vector<HWND> FindTopLevelWindows(const WindowFilter& filter)
{
    std::vector<HWND> all, matching;
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&all));
    for (HWND window : all)
        if (Matches(window, filter))
            matching.push_back(window);
    return matching;
}

std::vector<HWND> FindChildWindows(HWND parent)
{
    std::vector<HWND> children;
    EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&children));
    return children;
}

std::string DescribeWindow(HWND window)
{
    DWORD pid = 0;
    const DWORD thread = GetWindowThreadProcessId(window, &pid);
    RECT windowRect{}, client{};
    GetWindowRect(window, &windowRect);
    GetClientRect(window, &client);
    // The client rectangle starts at (0,0) in client space. Mapping its two corners as POINTs
    // gives screen coordinates: a 800x600 client area at screen (100,50) becomes 100,50,900,650.
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    const DWORD style = DWORD(GetWindowLongPtrW(window, GWL_STYLE));
    const DWORD exStyle = DWORD(GetWindowLongPtrW(window, GWL_EXSTYLE));

    JsonObject facts;
    // A top-level window's parent is the desktop window. Replacing it with nullptr makes "parent"
    // print as 0.
    HWND parent = GetAncestor(window, GA_PARENT);
    if (parent == GetDesktopWindow())
        parent = nullptr;
    facts.Raw("hwnd", HandleText(window))
        .Text("class", WindowClassUtf8(window))
        .Text("title", WindowTextUtf8(window))
        .Number("pid", pid)
        .Number("tid", thread)
        .Raw("parent", HandleText(parent))
        .Raw("owner", HandleText(GetWindow(window, GW_OWNER)))
        .Raw("rect", RectJson(windowRect))
        .Raw("client", RectJson(client));

    RECT box{};
    // GetWindowRgnBox returns ERROR when there is no region or the call fails, and either case
    // prints null.
    if (GetWindowRgnBox(window, &box) != ERROR)
        facts.Raw("region", RectJson(box));
    else
        facts.Null("region");

    facts.Text("style", Hex(style))
        .Text("exstyle", Hex(exStyle))
        .Flag("visible", IsWindowVisible(window) != FALSE)
        .Flag("enabled", IsWindowEnabled(window) != FALSE)
        .Flag("minimized", IsIconic(window) != FALSE)
        .Flag("maximized", IsZoomed(window) != FALSE)
        .Flag("topmost", (exStyle & WS_EX_TOPMOST) != 0)
        .Flag("layered", (exStyle & WS_EX_LAYERED) != 0)
        .Flag("foreground", GetForegroundWindow() == window);
    return facts.Line();
}

std::string HandleText(HWND window)
{
    // A null handle prints as "0", and ParseHandle reads this text back to the same handle.
    return std::to_string(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
}

bool ParseHandle(const std::string& text, HWND& window)
{
    int64_t value = 0;
    if (!ParseInteger(text, value))
        return false;
    // The window is only written on success and stays unchanged when parsing fails.
    window = reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
    return true;
}
