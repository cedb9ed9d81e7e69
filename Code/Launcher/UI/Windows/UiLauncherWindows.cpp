#include "Launcher/UI/Windows/UiLauncherWindows.h"

#include "Engine/Common/Windows/xApplication.h"
#include "Engine/Common/xEngineContext.h"
#include "Engine/Common/xLog.h"
#include "Engine/Common/xPlatformTime.h"
#include "Launcher/Core/LauncherPlatform.h"
#include "Launcher/LauncherShared/Module/Update/VersionSelection.h"
#include "Launcher/UI/Windows/LauncherMessageHandler.h"
#include "Launcher/UI/Windows/LoadingWindow.h"
#include "Launcher/UI/Windows/MainFrameWindow.h"
#include "Launcher/UI/Windows/SkinGraphics.h"
#include "Launcher/UI/Windows/WebPageHost.h"

namespace {

// The version lookup's pause between attempts, spent keeping the windows alive: messages are
// handled (so the exit question can end the launcher) and the loading window keeps drawing.
bool PauseWithWindowsAlive(uint32_t milliseconds)
{
    const uint32_t slice = 20;
    double previous = GetSeconds();
    for (uint32_t waited = 0; waited < milliseconds; waited += slice) {
        PumpWaitingMessages();
        const double now = GetSeconds();
        if (GLoadingWindow != nullptr)
            GLoadingWindow->RefreshWhileWaiting(float(now - previous));
        previous = now;
        SleepMilliseconds(milliseconds - waited < slice ? milliseconds - waited : slice);
    }
    return true;
}

void PollInput()
{
    GApplication->PollModifierKeys();
    GApplication->ProcessDeferredMessages();
}

}  // namespace

void UiLauncherWindows::CreateApplication(void* instance)
{
    StartSkinGraphics();
    GApplication = new xApplication(static_cast<HINSTANCE>(instance));
    if (GEngineContext != nullptr)
        GEngineContext->Application = GApplication;
    GApplication->SetMessageHandler(new LauncherMessageHandler());
    SetVersionLookupPause(PauseWithWindowsAlive);
    SetWebPageFactory(&MakeWebPageHost);
}

void UiLauncherWindows::CreateMainWindows()
{
    GMainFrame = new MainFrameWindow();
    LoadingWindow* loading = new LoadingWindow();
    loading->Create(xString(u"SplashScreen"));
    GMainFrame->Create(xString(u"MainFrame"));
    GMainFrame->CenterOnMonitor();  // placed before it shows: no flash at the screen's corner
    GMainFrame->Show();
}

void UiLauncherWindows::CreateUpdateSplash()
{
    LoadingWindow* loading = new LoadingWindow();
    loading->Create(xString(u"SplashScreen"));
    loading->CenterOnMonitor();
    loading->Show();
}

void UiLauncherWindows::EndUpdateSplash()
{
    // The main windows build a loading window of their own; this one only leaves the screen.
    if (GLoadingWindow != nullptr)
        GLoadingWindow->Hide();
}

void UiLauncherWindows::RunFrame(float seconds)
{
    PollInput();
    if (GMainFrame != nullptr)
        GMainFrame->Tick(seconds);
}

void UiLauncherWindows::RunSplashFrame(float seconds)
{
    PollInput();
    if (GLoadingWindow != nullptr)
        GLoadingWindow->Tick(seconds);
}

bool UiLauncherWindows::IsBusy() const
{
    return GLoadingWindow != nullptr && GLoadingWindow->IsShown();
}

void UiLauncherWindows::OpenGameWindow()
{
    if (GMainFrame == nullptr)
        return;
    // The game window host and the game start belong to the game layer, whose windows replace
    // this one (Korvane.exe uses them); without it the loading window's call, made on every tick
    // once the client is ready, is noted once.
    static bool noted = false;
    if (!noted) {
        noted = true;
        KLOG("OpenGameWindow: no game hosting in these windows");
    }
}
