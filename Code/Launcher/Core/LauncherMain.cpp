#include "Launcher/Core/LauncherMain.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/xEngineContext.h"
#include "Engine/Common/xPlatformTime.h"
#include "Launcher/Core/CommandLine.h"
#include "Launcher/Core/FramePacing.h"
#include "Launcher/Core/GameProfile.h"
#include "Launcher/Core/LauncherPlatform.h"
#include "Launcher/Core/LauncherWindows.h"
#include "Launcher/Core/ProfileActions.h"
#include "Launcher/Core/LogSetup.h"
#include "Launcher/Core/RunFlags.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFolder.h"
#include "Launcher/LauncherShared/Module/Package/ResourcePack.h"
#include "Launcher/LauncherShared/Module/Services/EventReporting.h"
#include "Launcher/LauncherShared/Module/Services/FontInstall.h"
#include "Launcher/LauncherShared/Module/Services/HardwareSurvey.h"
#include "Launcher/LauncherShared/Module/Services/Installation.h"

namespace
{
constexpr uint32_t FrameSleepMilliseconds = 9;
constexpr uint32_t SplashSleepMilliseconds = 100;

void SetUpEngine()
{
    GEngineContext = new xEngineContext();
    ChooseLogName();
    GEngineContext->SingleLogFile = 1;
    InstallPlatformStartupSteps();
    PlatformStartup();
}

void ReadAndReportLauncherVersion()
{
    if (LauncherVersion == 0)
        ReadLauncherVersion();
    ReportEvent(xNarrowString("205,LauncherVersion=") + Utf16ToUtf8(LauncherVersionText));
}

// The desktop shortcut is rewritten at every start; failures are ignored.
void WriteDesktopShortcut()
{
    const xString& linkPath = GetDesktopLinkPath();
    if (!linkPath.IsEmpty())
        WriteShellLink(linkPath, ModulePath());
    if (!ClientInstall)
        PinToTaskbar();
}

// The hardware survey loads graphics drivers on its thread, holding the loader's lock meanwhile;
// started after the first frame, it never holds up the first window.
void StartHardwareSurveyAfterFirstFrame(bool& started)
{
    if (started)
        return;
    started = true;
    StartHardwareSurvey();
}

// Runs one frame function forever, passing the time since the previous frame. Between frames it
// sleeps its own pace while the windows are busy, and otherwise waits for input (FramePacing.h).
template <typename FrameFunction>
[[noreturn]] void RunLoop(const LauncherWindows& windows, uint32_t sleepMilliseconds, FrameFunction frame)
{
    double previous = GetSeconds();
    double lastMessage = previous;
    for (;;)
    {
        const double now = GetSeconds();
        const float delta = float(now - previous);
        previous = now;
        if (PumpWaitingMessages())
            lastMessage = now;
        frame(delta);
        const uint32_t wait = FrameWaitMilliseconds(sleepMilliseconds, windows.IsBusy(), now - lastMessage);
        if (wait == sleepMilliseconds)
            SleepMilliseconds(wait);
        else
            WaitForMessageOrTimeout(wait);
    }
}
}

void LauncherMain(void* instance, LauncherWindows& windows)
{
    SetCurrentLauncherWindows(&windows);
    GameProfile& profile = Profile();
    profile.OnStartup();
    SetProcessDpiAwarenessIfAvailable();
    SetUpEngine();
    InitializeComForThread();
    profile.OnInitialized();
    ReportEvent(xNarrowString("200,Launcher.Started"));
    ReadAndReportLauncherVersion();
    ParseLauncherCommandLine();
    if (profile.IsInstallEnabled())
        InstallClient();
    GetPublishFolder();  // chooses and locks the client folder
    if (UpdatePending)
        RunSplashLoop(instance, windows);

    const bool desktopShortcut = profile.IsDesktopShortcutEnabled();
    if (desktopShortcut)
        WriteDesktopShortcut();
    StartFontInstall();
    LoadResourcePack();
    if (desktopShortcut && profile.IsHomePageShortcutEnabled() && !ClientInstall)
        CreateHomePageShortcut();

    windows.CreateApplication(instance);
    windows.CreateMainWindows();
    bool surveyStarted = false;
    RunLoop(windows, FrameSleepMilliseconds, [&windows, &surveyStarted](float delta) {
        windows.RunFrame(delta);
        StartHardwareSurveyAfterFirstFrame(surveyStarted);
    });
}

void RunSplashLoop(void* instance, LauncherWindows& windows)
{
    SetCurrentLauncherWindows(&windows);
    LoadResourcePack();
    windows.CreateApplication(instance);
    windows.CreateUpdateSplash();
    bool surveyStarted = false;
    RunLoop(windows, SplashSleepMilliseconds, [&windows, &surveyStarted](float delta) {
        windows.RunSplashFrame(delta);
        StartHardwareSurveyAfterFirstFrame(surveyStarted);
    });
}

void ExitLauncher()
{
    ClosePublishLock();
    TerminateCurrentProcess();
}
