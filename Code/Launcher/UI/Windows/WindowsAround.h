#pragma once
// What a skinned window asks of the launcher's other windows. The object that owns them all
// (UiLauncherWindows) answers: no window holds, finds or deletes another.
#include "Engine/Common/Desktop.h"
#include "Engine/Common/xString.h"

class WindowsAround
{
public:
    virtual ~WindowsAround() = default;

    // The loading window, centred and in front (the caller has hidden itself).
    virtual void ShowLoadingWindow() = 0;
    // The main frame, centred and in front (the caller has hidden itself).
    virtual void ShowMainFrame() = 0;
    // The main frame's exit question; nothing while there is no main frame.
    virtual void AskToExit() = 0;
    // The tray icon's click: hides or shows the hosted game; nothing while none is hosted.
    virtual void ToggleGameWindow() = 0;
    // Whether a game window is hosted (the tray's click then toggles it).
    virtual bool IsHostingGame() const = 0;
    // The loading window restored and in front when it is up; false, with nothing done, when not.
    virtual bool BringLoadingWindowBack() = 0;
    // A balloon of the main frame's tray icon; nothing while there is no main frame.
    virtual void ShowTrayBalloon(const xString& text, const xString& title) = 0;
    // The desktop the windows reach outside the launcher (browser, message boxes, taskbar).
    virtual Desktop& GetDesktop() = 0;
};
