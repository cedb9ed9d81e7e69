#pragma once
// The native-window application: registers the window class "OrrWindow", keeps the windows it
// created, runs their one window procedure and turns raw messages into calls on the installed
// message handler, and keeps the keyboard modifier state. One per process, never destroyed.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/Windows/Win32Owners.h"
#include "Engine/Common/Windows/xMessageHandler.h"

#include <windows.h>
#include <shobjidl.h>

#include <cstdint>

class xAppWindow;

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
    xApplication(const xApplication&) = delete;
    xApplication& operator=(const xApplication&) = delete;

    void SetMessageHandler(xMessageHandler* handler) { MessageHandler = handler; }
    xMessageHandler& Handler() { return MessageHandler != nullptr ? *MessageHandler : DefaultHandler; }

    // Called once per frame by the frame loop, after the message queue is drained.
    void PollModifierKeys();
    void ProcessDeferredMessages();

    // The taskbar button's progress of a window; nothing without the shell's taskbar list.
    void SetTaskbarProgressState(HWND window, TBPFLAG state);
    void SetTaskbarProgressValue(HWND window, uint64_t completed, uint64_t total);

    void AddWindow(xAppWindow* window);
    void RemoveWindow(xAppWindow* window);
    bool HoldsWindow(const xAppWindow* window) const;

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

private:
    xMessageHandler DefaultHandler;
};

// Null until start-up creates the application.
extern xApplication* GApplication;

// The one window procedure of the class "OrrWindow".
LRESULT CALLBACK AppWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
