#pragma once
// The native-window application: registers the window class "OrrWindow", keeps the windows it
// created, runs their one window procedure and turns raw messages into calls on the installed
// message handler, and keeps the keyboard modifier state. One per process, never destroyed.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/UiQueue.h"
#include "Engine/Common/Windows/Win32Owners.h"
#include "Engine/Common/Windows/xMessageHandler.h"

#include <windows.h>
#include <shobjidl.h>

#include <cstdint>

class xAppWindow;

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

    void SetMessageHandler(xMessageHandler* handler) { MessageHandler = handler; }
    xMessageHandler& Handler() { return MessageHandler != nullptr ? *MessageHandler : DefaultHandler; }

    // Called once per frame by the frame loop, after the message queue is drained.
    void PollModifierKeys();
    void ProcessDeferredMessages();

    // Where workers post their results: run on this thread by the message loop, through the
    // message-only window "OrrQueue" that each post wakes.
    UiQueue& Queue() { return Queue_; }

    // The taskbar button's progress of a window; nothing without the shell's taskbar list.
    void SetTaskbarProgressState(HWND window, TBPFLAG state);
    void SetTaskbarProgressValue(HWND window, uint64_t completed, uint64_t total);

    void AddWindow(xAppWindow* window);
    void RemoveWindow(xAppWindow* window);
    bool HoldsWindow(const xAppWindow* window) const;

    // Key messages of `root` and its descendants go to `target` first; each root has its own.
    void AddKeyTarget(HWND root, xKeyTarget* target);
    void RemoveKeyTarget(const xKeyTarget* target);
    // The message loop's step before TranslateMessage: true when a key target used the message up.
    bool PreTranslate(const MSG& message);

    HINSTANCE Instance = nullptr;
    xMessageHandler* MessageHandler = nullptr;
    AlignedVector<xAppWindow*> Windows;  // in creation order
    bool MouseActivated = false;
    bool InSizeMove = false;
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

    xMessageHandler DefaultHandler;
    UiQueue Queue_;
    HWND QueueWindow = nullptr;
};

// Null until start-up creates the application.
extern xApplication* GApplication;

// The one window procedure of the class "OrrWindow".
LRESULT CALLBACK AppWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
