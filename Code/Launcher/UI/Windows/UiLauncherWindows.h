#pragma once
// The UI layer's windows behind the start-up's LauncherWindows: the application, the loading
// window and the main frame.
#include "Launcher/Core/LauncherWindows.h"

class UiLauncherWindows : public LauncherWindows
{
public:
    void CreateApplication(void* instance) override;
    void CreateMainWindows() override;
    void CreateUpdateSplash() override;
    void EndUpdateSplash() override;
    void RunFrame(float seconds) override;
    void RunSplashFrame(float seconds) override;
    bool IsBusy() const override;
    void OpenGameWindow() override;
};
