/*
 * Owns the application object, the loading window and the main frame, and drives them on each
 * frame. CreateApplication installs the application as GApplication (and in the engine context)
 * along with the web page factory. CreateMainWindows shows the main frame, and after its first
 * paint BuildAfterFirstPaint adds the loading window, the pages and the tray icon. RunFrame polls
 * input and ticks the windows. Once the loading window exists, it also handles the command line's
 * auto login and any pending selections. Most other methods act only on the windows that exist and
 * return quietly when one is missing.
 */
#include "Launcher/UI/Windows/UiLauncherWindows.h"

#include "Engine/Common/Windows/xApplication.h"
#include "Engine/Common/xEngineContext.h"
#include "Engine/Common/xLog.h"
#include "Engine/Common/xPlatformTime.h"
#include "Launcher/Core/GameProfile.h"
#include "Launcher/Core/LauncherPlatform.h"
#include "Launcher/Core/PendingSelection.h"
#include "Launcher/UI/Windows/LoadingWindow.h"
#include "Launcher/UI/Windows/MainFrameWindow.h"
#include "Launcher/UI/Windows/SkinGraphics.h"
#include "Launcher/UI/Windows/WebPageHost.h"

namespace {

void PollInput()
{
    GApplication->PollModifierKeys();
    GApplication->ProcessDeferredMessages();
}

}  // namespace

void UiLauncherWindows::CreateApplication(void* instance)
{
    // A second call keeps the first application. Skin graphics start before the application and
    // any window are made.
    if (Application_ != nullptr)
        return;
    StartSkinGraphics();
    Application_ = std::make_unique<xApplication>(static_cast<HINSTANCE>(instance));
    GApplication = Application_.get();
    if (GEngineContext != nullptr)
        GEngineContext->Application = GApplication;
    SetWebPageFactory(&MakeWebPageHost);
}

UiLauncherWindows::UiLauncherWindows(Desktop& desktop) : Desktop_(desktop) {}

UiLauncherWindows::~UiLauncherWindows()
{
    // The windows go first, while GApplication still points at this application. The global is
    // cleared only if it still refers to this object, so an application installed by someone else
    // is left alone.
    MainFrame_.reset();
    Loading_.reset();
    if (Application_ != nullptr && GApplication == Application_.get()) {
        GApplication = nullptr;
        if (GEngineContext != nullptr && GEngineContext->Application == Application_.get())
            GEngineContext->Application = nullptr;
    }
}

LoadingWindow& UiLauncherWindows::LoadingOnce()
{
    if (Loading_ == nullptr) {
        // The cast picks the WindowsAround base, through which the window asks for the other
        // windows.
        Loading_ = std::make_unique<LoadingWindow>(static_cast<WindowsAround&>(*this));
        Loading_->Create(xString(u"SplashScreen"));
    }
    return *Loading_;
}

void UiLauncherWindows::CreateMainWindows()
{
    if (MainFrame_ != nullptr)
        return;
    MainFrame_ = std::make_unique<MainFrameWindow>(static_cast<WindowsAround&>(*this));
    MainFrame_->Create(xString(u"MainFrame"));
    MainFrame_->CenterOnMonitor();  // placed before it shows: no flash at the screen's corner
    MainFrame_->Show();
}

bool UiLauncherWindows::HasPaintedMainFrame() const
{
    // A main frame whose window could not be made counts as painted, so waiting for a first paint
    // also ends in that case.
    return MainFrame_ != nullptr && (MainFrame_->HasPainted() || !MainFrame_->HasWindow());
}

void UiLauncherWindows::BuildAfterFirstPaint()
{
    // The loading window is made even when there is no main frame; only the pages and tray icon
    // need one.
    LoadingOnce();
    if (MainFrame_ == nullptr)
        return;
    MainFrame_->MakePages();
    MainFrame_->AddTrayIcon();
}

void UiLauncherWindows::CreateUpdateSplash()
{
    LoadingWindow& loading = LoadingOnce();
    loading.CenterOnMonitor();
    loading.Show();
}

void UiLauncherWindows::EndUpdateSplash()
{
    // The main windows take this loading window over; it only leaves the screen.
    if (Loading_ != nullptr)
        Loading_->Hide();
}

void UiLauncherWindows::RunFrame(float seconds)
{
    PollInput();
    if (MainFrame_ == nullptr)
        return;
    // The main frame ticks on every frame, and the loading window only while it is shown.
    MainFrame_->Tick(seconds);
    if (Loading_ != nullptr && Loading_->IsShown())
        Loading_->Tick(seconds);
    TickGame(seconds);
    // The rest needs the loading window, built after the main frame's first paint.
    if (Loading_ == nullptr)
        return;
    // Runs at most once per object. A non-empty auto login parameter becomes the game arguments,
    // and the loading window replaces the main frame on screen.
    if (!LoginFromCommandLineDone) {
        LoginFromCommandLineDone = true;
        GameProfile& profile = Profile();
        if (!profile.AutoLoginUrlParam.IsEmpty()) {
            profile.SetGameArgs(profile.AutoLoginUrlParam);
            MainFrame_->Hide();
            ShowLoadingWindow();
        }
    }
    // Selections asked for by the command line or the login page.
    xString requested;
    // At most one pending selection is taken per frame and handed to the loading window.
    if (TakePendingSelection(requested))
        Loading_->RunSelection(requested);
}

void UiLauncherWindows::RunSplashFrame(float seconds)
{
    PollInput();
    if (Loading_ != nullptr)
        Loading_->Tick(seconds);
}

bool UiLauncherWindows::IsBusy() const
{
    return Loading_ != nullptr && Loading_->IsShown();
}

void UiLauncherWindows::TickGame(float) {}

void UiLauncherWindows::ShowLoadingWindow()
{
    if (Loading_ == nullptr)
        return;
    Loading_->CenterOnMonitor();
    Loading_->Show();
}

void UiLauncherWindows::ShowMainFrame()
{
    if (MainFrame_ == nullptr)
        return;
    MainFrame_->CenterOnMonitor();
    MainFrame_->Show();
}

void UiLauncherWindows::ReturnFromGame()
{
    if (Loading_ != nullptr)
        Loading_->Hide();
    if (MainFrame_ != nullptr)
        MainFrame_->Show();
}

void UiLauncherWindows::AskToExit()
{
    if (MainFrame_ != nullptr)
        MainFrame_->AskToExit();
}

void UiLauncherWindows::ToggleGameWindow() {}

bool UiLauncherWindows::IsHostingGame() const
{
    return false;
}

// Reports whether a shown loading window was there to bring back.
bool UiLauncherWindows::BringLoadingWindowBack()
{
    if (Loading_ == nullptr || !Loading_->IsShown())
        return false;
    Loading_->BringBack();
    return true;
}

void UiLauncherWindows::ShowTrayBalloon(const xString& text, const xString& title)
{
    if (MainFrame_ != nullptr)
        MainFrame_->Tray().ShowBalloon(text, title);
}

void UiLauncherWindows::OpenGameWindow()
{
    if (MainFrame_ == nullptr)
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
