#include "Launcher/UI/Windows/LoadingWindow.h"

#include "Engine/Common/Windows/xApplication.h"
#include "Engine/Common/xLog.h"
#include "Engine/Common/xPlatformTime.h"
#include "Launcher/Core/GameProfile.h"
#include "Launcher/Core/ProfileActions.h"
#include "Launcher/LauncherShared/Module/Update/DownloadThread.h"
#include "Launcher/LauncherShared/Module/Update/OfflineRecord.h"
#include "Launcher/LauncherShared/Module/Update/VersionSelection.h"
#include "Launcher/UI/Widgets/LoadingSource.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kDetailColour = 0xE6D8BE;  // COLORREF of a pale steel blue, calmer than the status
const Gdiplus::RectF kStatusBox(440, 200, 500, 20);
const Gdiplus::RectF kDetailBox(87, 200, 345, 20);  // under the bar, left of the status text
constexpr int32_t kBarLeft = 87, kBarTop = 175;
constexpr int32_t kUpdateBarLeft = 64, kUpdateBarTop = 71;

// An offer under the status text, drawn from its pictures "<name>01.png" (normal), 02 (hover)
// and 03 (pressed); hidden until its moment.
SkinButton Offer(const char* id, const char* pictures, int32_t left)
{
    SkinButton button;
    button.ID = id;
    button.DesignX = left;
    button.DesignY = 228;
    button.Rect = xRect{left, 228, left + 64, 252};
    button.NormalName = xNarrowString(pictures) + "01.png";
    button.HoverName = xNarrowString(pictures) + "02.png";
    button.ClickName = xNarrowString(pictures) + "03.png";
    button.Visible = false;
    return button;
}

}  // namespace

LoadingWindow::LoadingWindow(WindowsAround& around) : Around(around) {}

LoadingWindow::~LoadingWindow() = default;

bool LoadingWindow::Create(const xString& name)
{
    if (!SkinWindow::Create(name))
        return false;
    RetryButton = AddButton(Offer("retry", "retry", 440));
    BackButton = AddButton(Offer("back", "back", 512));
    PauseButton = AddButton(Offer("pause", "pause", 512));
    ResumeButton = AddButton(Offer("resume", "resume", 512));
    OfflineButton = AddButton(Offer("offline", "offline", 368));
    HasOffers = true;
    return true;
}

void LoadingWindow::Show()
{
    RefreshView();
    SkinWindow::Show();
    if (HasWindow())
        SetForegroundWindow(GetHandle());
}

void LoadingWindow::OnClose()
{
    Around.AskToExit();
}

bool LoadingWindow::OnButtonClick(SkinButton& button)
{
    if (button.ID == xNarrowString("pause") && View.CanPause) {
        Pause();
        return true;
    }
    if (button.ID == xNarrowString("resume") && View.CanResume) {
        Continue();
        return true;
    }
    if (button.ID == xNarrowString("offline") && View.CanPlayOffline) {
        PlayOffline();
        return true;
    }
    if (View.Phase != LoadingPhase::Failed)
        return false;
    if (button.ID == xNarrowString("retry")) {
        // Run from the next tick, not inside the window procedure.
        RetryRequested = true;
        return true;
    }
    if (button.ID == xNarrowString("back")) {
        KLOG("Loading abandoned; back to the main frame");
        Hide();
        Around.ShowMainFrame();
        return true;
    }
    return false;
}

void LoadingWindow::Pause()
{
    // Pausing the run ends every transfer within a second; what was fetched stays on disk (the
    // package's kept part and its record), and the next run goes on from there.
    Paused = true;
    KLOG("Download paused by the player");
    const bool started = Stopping.Start("The pause", [] {
        if (!PauseDownloadThread())
            StopDownloadThread();  // not running any more, or a transfer slower to end: wait it out
        KLOG("Download paused: every transfer stopped");
    });
    if (!started)
        KLOG_ERROR("The pause could not stop the download");
    RefreshView();
    Invalidate();
}

void LoadingWindow::Continue()
{
    Paused = false;
    KLOG("Download continued by the player");
    RunSelection(LastRequest);
}

void LoadingWindow::PlayOffline()
{
    xNarrowString version;
    if (!CurrentOfflineOffer(version))
        return;
    // The lookup that still waits for the server ends; the game starts as usual from the next tick.
    RequestVersionLookupStop();
    KLOG("Offline play: the resource server cannot be reached; starting client version %s as last verified",
         version.CStr());
    OfflineStartRequested = true;
}

void LoadingWindow::RunSelection(const xString& requested)
{
    if (GApplication == nullptr)
        return;
    if (SelectionRunning) {
        // The latest request runs once this one has ended.
        HasNextRequest = true;
        NextRequest = requested;
        return;
    }
    LastRequest = requested;
    SelectionRunning = true;
    RefreshView();
    Invalidate();
    const VersionSelectionRequest request = ProfileSelectionRequest(requested);
    const UiInbox<LoadingWindow>::Address inbox = Inbox.AddressOn(GApplication->Queue());
    const bool started = Selection.Start("The version selection", [request, inbox] {
        // Only one check may work on the client folder: a finished or failed one is waited for
        // first, here and not on the user-interface thread.
        StopDownloadThread();
        SelectClientVersion(request);
        inbox.Post(&LoadingWindow::OnSelectionFinished, SelectionEnded{});
    });
    if (!started) {
        KLOG_ERROR("The version selection could not be started");
        SelectionRunning = false;
        RefreshView();
    }
}

void LoadingWindow::OnSelectionFinished(const SelectionEnded&)
{
    SelectionRunning = false;
    RefreshView();
    Invalidate();
    if (HasNextRequest) {
        HasNextRequest = false;
        RunSelection(NextRequest);
    }
}

void LoadingWindow::Tick(float seconds)
{
    if (!IsShown() || !HasWindow())
        return;
    TickHover(seconds);
    RefreshView();
    LoadingTimer += seconds;
    if (LoadingTimer > 0.1f) {
        LoadingTimer = 0.0f;
        Invalidate();
        const TaskbarProgressChoice taskbar = ChooseTaskbarProgress(View);
        Around.GetDesktop().ShowTaskbarProgress(
            GetHandle(), taskbar.ShowProgress ? TaskbarProgress{true, taskbar.Value, 65535} : TaskbarProgress{});
    }
    if (RetryRequested) {
        RetryRequested = false;
        KLOG("Loading retried");
        RunSelection(LastRequest);
        return;
    }
    if (OfflineStartRequested) {
        OfflineStartRequested = false;
        Profile().OpenGameWindow();
        return;
    }
    if (View.StartGame && !IsUpdatePending())
        Profile().OpenGameWindow();
}

void LoadingWindow::RefreshView()
{
    LoadingInputs inputs = ReadLoadingInputs();
    inputs.SelectionRunning = inputs.SelectionRunning || SelectionRunning;
    inputs.Paused = Paused;
    // The speed is measured over the package's bytes while they are fetched; a new fetch (the
    // counter going back) or any other phase starts the measurement over.
    if (!Paused && !inputs.SelectionRunning && !inputs.LocalMode && inputs.State == DownloadState::Downloading &&
        inputs.Failure == DownloadFailure::NoFailure)
        Rate.Sample(GetSeconds(), inputs.ReceivedBytes);
    else
        Rate.Reset();
    inputs.Transfer = Rate.Estimate(uint64_t(inputs.TotalBytes > 0 ? inputs.TotalBytes : 0));
    const LoadingPhase before = View.Phase;
    View = ChooseLoadingView(inputs);
    if (View.Phase != before && View.Phase == LoadingPhase::Failed)
        KLOG("Loading failed: %s (%s)", Utf16ToUtf8(View.Text).CStr(), FailureReasonName(View.Reason));
    ShowOffers();
}

void LoadingWindow::ShowOffers()
{
    if (!HasOffers)
        return;
    const bool failed = View.Phase == LoadingPhase::Failed;
    Buttons[RetryButton].Visible = failed;
    Buttons[BackButton].Visible = failed;
    Buttons[PauseButton].Visible = View.CanPause;
    Buttons[ResumeButton].Visible = View.CanResume;
    Buttons[OfflineButton].Visible = View.CanPlayOffline;
}

void LoadingWindow::DrawContent(Gdiplus::Graphics& graphics)
{
    if (!BarLoaded) {
        Bar = LoadSkinPicture("loading_bar.png");
        UpdateBackground = LoadSkinPicture("loading_update_bg.png");
        BarLoaded = true;
    }
    if (IsUpdatePending())
        DrawUpdateMode(graphics);
    else
        DrawNormalMode(graphics);
}

void LoadingWindow::DrawNormalMode(Gdiplus::Graphics& graphics)
{
    if (Bar != nullptr) {
        const INT height = INT(Bar->GetHeight());
        const INT width = LoadingBarWidth(INT(Bar->GetWidth()), View.BarFraction);
        graphics.DrawImage(Bar.get(), Gdiplus::Rect(kBarLeft, kBarTop, width, height), 0, 0, width, height, Gdiplus::UnitPixel);
    }
    // A failure's sentence is the second line; the status place stays free above its offers.
    if (View.Phase == LoadingPhase::Failed) {
        DrawSkinText(graphics, View.Detail, kWhite, kDetailBox, false);
        return;
    }
    DrawSkinText(graphics, View.Text, kWhite, kStatusBox, false);
    if (!View.Detail.IsEmpty())
        DrawSkinText(graphics, View.Detail, kDetailColour, kDetailBox, false);
}

void LoadingWindow::DrawUpdateMode(Gdiplus::Graphics& graphics)
{
    // The update mode has its own picture, with a track for the bar and a band for the texts.
    if (UpdateBackground != nullptr)
        graphics.DrawImage(UpdateBackground.get(), 0, 0, INT(UpdateBackground->GetWidth()), INT(UpdateBackground->GetHeight()));
    uint64_t received = 0, total = 0;
    ReadUpdateProgress(received, total);
    const UpdateView update = ChooseUpdateView(received, total);
    if (Bar != nullptr) {
        const INT height = INT(Bar->GetHeight());
        const INT width = LoadingBarWidth(INT(Bar->GetWidth()), update.BarFraction);
        graphics.DrawImage(Bar.get(), Gdiplus::Rect(kUpdateBarLeft, kUpdateBarTop, width, height), 0, 0, width, height,
                           Gdiplus::UnitPixel);
    }
    const int32_t windowWidth = LayoutDefinition.WidthDesiredOnScreen;
    const struct
    {
        const xString& Text;
        float Top;
    } lines[] = {{update.ProgressText, 116.0f}, {update.Status, 136.0f}};
    for (const auto& line : lines) {
        const float left = float(CenteredTextLeft(windowWidth, MeasureSkinText(graphics, line.Text, false)));
        DrawSkinText(graphics, line.Text, kWhite, Gdiplus::RectF(left, line.Top, 500, 20), false);
    }
}
