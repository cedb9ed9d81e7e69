#pragma once
// The windows as the start-up and the game profile reach them. The UI layer implements this;
// Korvane.exe's entry point hands its implementation to LauncherMain.

class LauncherWindows
{
public:
    virtual ~LauncherWindows() = default;

    // The native application (window class, message routing) for the module instance.
    virtual void CreateApplication(void* instance) = 0;
    // Builds the main frame from "MainFrame" and shows it centred on its monitor, with nothing
    // its first paint does not need (see BuildAfterFirstPaint).
    virtual void CreateMainWindows() = 0;
    // True once the main frame's first picture was handed to the screen, or when there is no main
    // frame window to wait for.
    virtual bool HasPaintedMainFrame() const = 0;
    // What the main frame's first paint did not need, once: the hidden loading window (from
    // "SplashScreen", unless the update splash made it), the login page's browser control and the
    // tray icon.
    virtual void BuildAfterFirstPaint() = 0;
    // The update splash: builds the loading window from "SplashScreen" and shows it centred.
    virtual void CreateUpdateSplash() = 0;
    // Puts the update splash away after a failed update, before the normal windows are built.
    virtual void EndUpdateSplash() = 0;
    // One frame's work after the message queue was drained: input polling, then the windows'
    // ticks with the seconds since the last frame.
    virtual void RunFrame(float seconds) = 0;
    // The same for the update splash: the loading window's tick.
    virtual void RunSplashFrame(float seconds) = 0;
    // True while something on screen moves or waits on time (the loading window, a hosted game):
    // the frame loop then keeps its own pace instead of waiting for input.
    virtual bool IsBusy() const = 0;
    // The game profile's OpenGameWindow: does nothing while there is no main frame.
    virtual void OpenGameWindow() = 0;
};

// The windows LauncherMain was given; null before it runs (tools and tests).
LauncherWindows* CurrentLauncherWindows();
void SetCurrentLauncherWindows(LauncherWindows* windows);
