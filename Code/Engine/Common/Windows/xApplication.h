#pragma once
// The native-window application: registers the window class "OrrWindow" (whose one window
// procedure hands each message to its xAppWindow), runs the queue's message-only window, keeps the
// key targets of the message loop's pre-translate step and the keyboard modifier state.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/UiQueue.h"
#include "Engine/Common/Windows/UiOwners.h"
#include "Engine/Common/Windows/Win32Owners.h"

#include <windows.h>
#include <shobjidl.h>

#include <cstdint>

// Takes the key messages meant for the windows below one root window (an embedded page's popup)
// before they are translated and dispatched, as a browser control needs for Tab and its shortcuts.
class xKeyTarget
{
public:
    virtual ~xKeyTarget() = default;
    // True when the message was used up and must not be dispatched.
    virtual bool PreTranslateKey(const MSG& message) = 0;
};

inline constexpr const wchar_t* kAppWindowClass = L"OrrWindow";

enum xModifier : int32_t
{
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    CapsLock,  // toggle state
    ModifierCount,
};

class xApplication
{
public:
    explicit xApplication(HINSTANCE instance);
    ~xApplication();  // closes the queue and destroys its window
    xApplication(const xApplication&) = delete;
    xApplication& operator=(const xApplication&) = delete;

    // Called once per frame by the frame loop, after the message queue is drained.
    void PollModifierKeys();
    void ProcessDeferredMessages();

    // Where workers post their results: run on this thread by the message loop, through the
    // message-only window "OrrQueue" that each post wakes.
    UiQueue& Queue() { return Queue_; }

    // The taskbar button's progress of a window; nothing without the shell's taskbar list.
    void SetTaskbarProgressState(HWND window, TBPFLAG state);
    void SetTaskbarProgressValue(HWND window, uint64_t completed, uint64_t total);

    // Key messages of `root` and its descendants go to `target` first; each root has its own.
    void AddKeyTarget(HWND root, xKeyTarget* target);
    void RemoveKeyTarget(const xKeyTarget* target);
    // The message loop's step before TranslateMessage: true when a key target used the message up.
    bool PreTranslate(const MSG& message);

    HINSTANCE Instance = nullptr;
    bool PolledModifiers[ModifierCount] = {};
    bool Modifiers[ModifierCount] = {};
    ComPtr<ITaskbarList3> TaskbarList;
    STICKYKEYS StartupStickyKeys = {};
    TOGGLEKEYS StartupToggleKeys = {};
    FILTERKEYS StartupFilterKeys = {};
    struct KeyTargetEntry
    {
        HWND Root = nullptr;
        xKeyTarget* Target = nullptr;
    };
    AlignedVector<KeyTargetEntry> KeyTargets;

private:
    static LRESULT CALLBACK QueueProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    UiQueue Queue_;
    WindowHandle QueueWindow;
};

// Null until start-up creates the application.
extern xApplication* GApplication;

// The one window procedure of the class "OrrWindow".
LRESULT CALLBACK AppWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
