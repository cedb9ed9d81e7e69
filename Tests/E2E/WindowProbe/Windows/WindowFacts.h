#pragma once
// What the probe knows about a window, and how it finds windows: every top-level window on the
// desktop (all processes of this Wine server or Windows session), filtered by class, title,
// process and visibility.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

struct WindowFilter
{
    std::optional<std::string> ClassName;  // exact, UTF-8
    std::optional<std::string> Title;      // exact, UTF-8
    std::optional<DWORD> ProcessId;
    bool VisibleOnly = false;
};

std::string WindowClassUtf8(HWND window);
std::string WindowTextUtf8(HWND window);
bool Matches(HWND window, const WindowFilter& filter);

std::vector<HWND> FindTopLevelWindows(const WindowFilter& filter);
std::vector<HWND> FindChildWindows(HWND parent);  // all descendants, in Z order per level

// One JSON object: handle, class, title, process, rectangles (screen coordinates; the region
// box is relative to the window as GetWindowRgnBox gives it), styles and state.
std::string DescribeWindow(HWND window);

// Handles as the probe prints and reads them: unsigned decimal.
std::string HandleText(HWND window);
bool ParseHandle(const std::string& text, HWND& window);
