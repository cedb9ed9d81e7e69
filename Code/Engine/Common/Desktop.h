#pragma once
// What the launcher asks of the player's desktop outside its own windows: a page opened in the
// default browser, a message box, the taskbar button's progress. The launcher passes one Desktop
// to whoever needs it; tests pass a fake that records the calls instead of showing anything.
#include "Engine/Common/xString.h"

#include <cstdint>

// The taskbar button's progress: hidden, or a busy marker at completed / total.
struct TaskbarProgress
{
    bool Shown = false;
    uint64_t Completed = 0;
    uint64_t Total = 0;
};

class Desktop
{
public:
    virtual ~Desktop() = default;

    // Opens an address in the user's default browser, maximised.
    virtual void OpenInBrowser(const xString& url) = 0;
    // A question with OK and Cancel, Cancel the default; true when the player answered OK.
    virtual bool AskOkCancel(const xString& title, const xString& text) = 0;
    // A message with an error icon and an OK button.
    virtual void ShowError(const xString& title, const xString& text) = 0;
    // The progress on the taskbar button of `window` (the platform's window handle).
    virtual void ShowTaskbarProgress(void* window, const TaskbarProgress& progress) = 0;
};

// The real desktop of this process (the native build shows nothing and opens nothing).
Desktop& SystemDesktop();
