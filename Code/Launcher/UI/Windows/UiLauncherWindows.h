#pragma once
// The UI layer's windows behind the start-up's LauncherWindows: the application, the loading
// window and the main frame, owned here (the loading window is made once: the update splash's is
// the one the main windows use after a given-up update).
#include "Launcher/Core/LauncherWindows.h"

#include <memory>

class LoadingWindow;
class MainFrameWindow;

class UiLauncherWindows : public LauncherWindows
{
public:
    UiLauncherWindows();
    ~UiLauncherWindows() override;  // the main frame, then the loading window

    void CreateApplication(void* instance) override;
    void CreateMainWindows() override;
    void CreateUpdateSplash() override;
    void EndUpdateSplash() override;
    void RunFrame(float seconds) override;
    void RunSplashFrame(float seconds) override;
    bool IsBusy() const override;
    void OpenGameWindow() override;

    LoadingWindow* Loading() const { return Loading_.get(); }
    MainFrameWindow* MainFrame() const { return MainFrame_.get(); }

private:
    // Builds the loading window hidden from "SplashScreen" unless it exists.
    LoadingWindow& LoadingOnce();

    std::unique_ptr<LoadingWindow> Loading_;
    std::unique_ptr<MainFrameWindow> MainFrame_;
};
