#pragma once
// The sample game's one window. With the launcher's container window it is a borderless popup
// owned by the container that covers it exactly and follows its place, size and visibility on
// every frame (Wine does not show a child window, or drawing, across processes); without one it
// is a top-level window of its own. It animates on a timer and reports its end to the container
// when it closes.
#include "Engine/Common/xString.h"

#include <windows.h>

struct TolvarWindowOptions
{
    HWND Container = nullptr;   // a live container window, or null for a top-level window
    bool IgnoreClose = false;   // close requests are logged and ignored (tests abandonment)
    xString Caption;            // the small line drawn at the bottom
    xString EventLogPath;       // where the window notes close requests, one line each
};

class TolvarWindow
{
public:
    explicit TolvarWindow(TolvarWindowOptions options);
    TolvarWindow(const TolvarWindow&) = delete;
    TolvarWindow& operator=(const TolvarWindow&) = delete;

    bool Create(HINSTANCE instance);
    HWND Handle() const { return Window_; }
    // Runs until the window is destroyed; returns the process exit code.
    int RunMessageLoop();

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnTimer();
    void FollowContainer();
    void OnPaint();
    void OnClose();

    TolvarWindowOptions Options_;
    HWND Window_ = nullptr;
    ULONGLONG StartTicks_ = 0;
};

// Appends one line (UTF-8) to a text file; the game's small event log and its arguments file.
void WriteTextFile(const xString& path, const xString& text, bool append);
