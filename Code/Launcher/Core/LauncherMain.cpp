#include "Launcher/Core/LauncherMain.h"

#include "Engine/Common/Desktop.h"
#include "Engine/Common/FileSystem.h"
#include "Engine/Common/xEngineContext.h"
#include "Engine/Common/xLog.h"
#include "Engine/Common/xPlatformTime.h"
#include "Launcher/Core/AfterFirstPaint.h"
#include "Launcher/Core/CommandLine.h"
#include "Launcher/Core/FramePacing.h"
#include "Launcher/Core/GameProfile.h"
#include "Launcher/Core/LauncherPlatform.h"
#include "Launcher/Core/LauncherPack.h"
#include "Launcher/Core/LauncherWindows.h"
#include "Launcher/Core/ProfileActions.h"
#include "Launcher/Core/LogSetup.h"
#include "Launcher/Core/RunFlags.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFolder.h"
#include "Launcher/LauncherShared/Module/Package/ResourcePack.h"
#include "Launcher/LauncherShared/Module/Services/EventReporting.h"
#include "Launcher/LauncherShared/Module/Services/HardwareSurvey.h"
#include "Launcher/LauncherShared/Module/Services/LauncherUpdate.h"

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

// The hardware survey loads graphics drivers on its thread, holding the loader's lock meanwhile;
// started after the first frame (of the splash or the main frame), it never holds up a window.
bool SurveyStarted = false;
void StartHardwareSurveyAfterFirstFrame()
{
    if (SurveyStarted)
        return;
    SurveyStarted = true;
    StartHardwareSurvey();
}

// The profile's part of what the main frame's first paint does not need: the desktop links and
// the font check (their log lines as before, after the frame's).
void RunDesktopStepsAfterFirstPaint()
{
    GameProfile& profile = Profile();
    const StartupShortcuts shortcuts = ChooseStartupShortcuts(
        profile.IsDesktopShortcutEnabled(), profile.IsHomePageShortcutEnabled(), ClientInstall);
    if (shortcuts.Desktop)
        WriteDesktopShortcut(shortcuts.TaskbarPin);
    StartLauncherFontInstall();
    if (shortcuts.HomePage)
        CreateProfileHomePageShortcut();
}

// Runs one frame function, passing the time since the previous frame, until done() says so.
// Between frames it sleeps its own pace while the windows are busy, and otherwise waits for input
// (FramePacing.h).
template <typename FrameFunction, typename DoneFunction>
void RunLoopUntil(const LauncherWindows& windows, uint32_t sleepMilliseconds, FrameFunction frame, DoneFunction done)
{
    double previous = GetSeconds();
    double lastMessage = previous;
    while (!done())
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

// After a given-up update the normal start follows the splash loop, which made both already.
bool ApplicationCreated = false;
bool ResourcePackLoaded = false;

void CreateApplicationOnce(void* instance, LauncherWindows& windows)
{
    if (ApplicationCreated)
        return;
    ApplicationCreated = true;
    windows.CreateApplication(instance);
}

// A pack that cannot build the windows ends the launcher with a message instead of leaving a
// process with no window.
void LoadResourcePackOnce()
{
    if (ResourcePackLoaded)
        return;
    ResourcePackLoaded = true;
    LoadResourcePack();
    if (LauncherPackUsable())
        return;
    KLOG_ERROR("The launcher's resource pack is missing or damaged; the launcher ends");
    SystemDesktop().ShowError(Profile().GetProductTitle(), xString(kLauncherDamagedText));
    ExitLauncher();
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
        InstallLauncherClient();
    GetPublishFolder();  // chooses and locks the client folder
    if (UpdatePending)
        RunSplashLoop(instance, windows);  // returns only when the update was given up

    LoadResourcePackOnce();
    CreateApplicationOnce(instance, windows);
    windows.CreateMainWindows();
    // The rest of the start-up follows the frame's first paint, after the messages its showing
    // brought were handled, and before the frame's first tick (which may need the loading window).
    AfterFirstPaint afterPaint(&RunDesktopStepsAfterFirstPaint);
    RunLoopUntil(
        windows, FrameSleepMilliseconds,
        [&windows, &afterPaint](float delta) {
            afterPaint.RunOnceWhenPainted(windows);
            windows.RunFrame(delta);
            StartHardwareSurveyAfterFirstFrame();
        },
        [] { return false; });
    ExitLauncher();  // not reached: the frame loop has no end of its own
}

void RunSplashLoop(void* instance, LauncherWindows& windows)
{
    SetCurrentLauncherWindows(&windows);
    LoadResourcePackOnce();
    CreateApplicationOnce(instance, windows);
    windows.CreateUpdateSplash();
    RunLoopUntil(
        windows, SplashSleepMilliseconds,
        [&windows](float delta) {
            windows.RunSplashFrame(delta);
            StartHardwareSurveyAfterFirstFrame();
        },
        [] { return CurrentLauncherUpdateState() == LauncherUpdateState::GivenUp; });
    // A failed update must not keep the player out: the normal start goes on.
    UpdatePending = false;
    windows.EndUpdateSplash();
}

void ExitLauncher()
{
    ClosePublishLock();
    TerminateCurrentProcess();
}
