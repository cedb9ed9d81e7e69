#include "Launcher/UI/Windows/UiLauncherWindows.h"

#include "Engine/Common/xEngineContext.h"
#include "Launcher/UI/Windows/LauncherMessageHandler.h"
#include "Launcher/UI/Windows/LoadingWindow.h"
#include "Launcher/UI/Windows/MainFrameWindow.h"
#include "Launcher/UI/Windows/xApplication.h"

void UiLauncherWindows::CreateApplication(void* instance)
{
    GApplication = new xApplication(instance);
    GEngineContext->Application = GApplication;
    GApplication->SetMessageHandler(new LauncherMessageHandler());
}

void UiLauncherWindows::CreateMainWindows()
{
    GMainFrame = new MainFrameWindow();
    LoadingWindow* loading = new LoadingWindow();
    loading->Create(xString(u"SplashScreen"));
    GMainFrame->Create(xString(u"MainFrame"));
    GMainFrame->Show();
    GMainFrame->CenterOnMonitor();
}

void UiLauncherWindows::CreateUpdateSplash()
{
    LoadingWindow* loading = new LoadingWindow();
    loading->Create(xString(u"SplashScreen"));
    loading->Show();
    loading->CenterOnMonitor();
}

void UiLauncherWindows::RunFrame(float seconds)
{
    GApplication->PollModifierKeys();
    GApplication->ProcessDeferredMessages();
    if (GMainFrame != nullptr)
        GMainFrame->Tick(seconds);
}

void UiLauncherWindows::RunSplashFrame(float seconds)
{
    GApplication->PollModifierKeys();
    GApplication->ProcessDeferredMessages();
    if (GLoadingWindow != nullptr)
        GLoadingWindow->Tick(seconds);
}

void UiLauncherWindows::OpenGameWindow()
{
    // This launcher has no game window host yet: nothing opens, with or without a main frame.
}
