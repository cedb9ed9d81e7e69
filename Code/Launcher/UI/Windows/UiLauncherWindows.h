#pragma once
// The UI layer's windows behind the start-up's LauncherWindows: the application (with the queue
// that brings workers' results to this thread), the loading window and the main frame, owned here
// (the loading window is made once: the update splash's is the one the main windows use after a
// given-up update). It drives them on every frame and answers what one window asks of the others
// (WindowsAround).
#include "Launcher/Core/LauncherWindows.h"
#include "Launcher/UI/Windows/WindowsAround.h"

#include <memory>

class LoadingWindow;
class MainFrameWindow;
class xApplication;

class UiLauncherWindows : public LauncherWindows, public WindowsAround
{
public:
    explicit UiLauncherWindows(Desktop& desktop = SystemDesktop());
    ~UiLauncherWindows() override;  // the main frame, the loading window, then the application

    void CreateApplication(void* instance) override;
    void CreateMainWindows() override;
    bool HasPaintedMainFrame() const override;
    void BuildAfterFirstPaint() override;
    void CreateUpdateSplash() override;
    void EndUpdateSplash() override;
    // Input polling, then the main frame's hover, the loading window while shown, the hosted
    // game, and, once the loading window exists, the command line's login (once) and a version
    // selection asked for since the last frame.
    void RunFrame(float seconds) override;
    void RunSplashFrame(float seconds) override;
    bool IsBusy() const override;
    void OpenGameWindow() override;

    void ShowLoadingWindow() override;
    void ShowMainFrame() override;
    void AskToExit() override;
    void ToggleGameWindow() override;
    bool IsHostingGame() const override;
    bool BringLoadingWindowBack() override;
    void ShowTrayBalloon(const xString& text, const xString& title) override;
    Desktop& GetDesktop() override { return Desktop_; }

    LoadingWindow* Loading() const { return Loading_.get(); }
    MainFrameWindow* MainFrame() const { return MainFrame_.get(); }

protected:
    // The hosted game's part of a frame; nothing here (the game layer's windows host games).
    virtual void TickGame(float seconds);
    // The game run ended: the loading window goes and the main frame comes back where it was.
    void ReturnFromGame();

private:
    // Builds the loading window hidden from "SplashScreen" unless it exists.
    LoadingWindow& LoadingOnce();

    // Declared first, so it goes last: the windows' workers post to its queue until they end.
    std::unique_ptr<xApplication> Application_;
    Desktop& Desktop_;
    std::unique_ptr<LoadingWindow> Loading_;
    std::unique_ptr<MainFrameWindow> MainFrame_;
    bool LoginFromCommandLineDone = false;
};
