#include "Launcher/UI/Windows/LoadingWindow.h"

#include "Engine/Common/Windows/xApplication.h"
#include "Engine/Common/xLog.h"
#include "Launcher/Core/GameProfile.h"
#include "Launcher/Core/ProfileActions.h"
#include "Launcher/LauncherShared/Module/Update/DownloadThread.h"
#include "Launcher/UI/Widgets/LoadingSource.h"
#include "Launcher/UI/Windows/UiSeams.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
const Gdiplus::RectF kStatusBox(440, 200, 500, 20);
constexpr int32_t kBarLeft = 87, kBarTop = 175;
constexpr int32_t kUpdateBarLeft = 64, kUpdateBarTop = 71;

// The two offers of a failed run, under the status text.
SkinButton Offer(const char* id, int32_t left)
{
    SkinButton button;
    button.ID = id;
    button.DesignX = left;
    button.DesignY = 228;
    button.Rect = xRect{left, 228, left + 64, 252};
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
    RetryButton = AddButton(Offer("retry", 440));
    BackButton = AddButton(Offer("back", 512));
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
    std::weak_ptr<LoadingWindow*> self = Self;
    UiQueue& queue = GApplication->Queue();
    const bool started = Selection.Start("The version selection", [request, self, &queue] {
        // Only one check may work on the client folder: a finished or failed one is waited for
        // first, here and not on the user-interface thread.
        StopDownloadThread();
        SelectClientVersion(request);
        queue.Post([self] {
            if (const auto window = self.lock())
                (*window)->OnSelectionFinished();
        });
    });
    if (!started) {
        KLOG_ERROR("The version selection could not be started");
        SelectionRunning = false;
        RefreshView();
    }
}

void LoadingWindow::OnSelectionFinished()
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
        if (taskbar.ShowProgress)
            ReportTaskbarProgress(GetHandle(), TBPF_INDETERMINATE, taskbar.Value, 65535);
        else
            ReportTaskbarProgress(GetHandle(), TBPF_NOPROGRESS, 0, 0);
    }
    if (RetryRequested) {
        RetryRequested = false;
        KLOG("Loading retried");
        RunSelection(LastRequest);
        return;
    }
    if (View.StartGame && !IsUpdatePending())
        Profile().OpenGameWindow();
}

void LoadingWindow::RefreshView()
{
    LoadingInputs inputs = ReadLoadingInputs();
    inputs.SelectionRunning = inputs.SelectionRunning || SelectionRunning;
    const LoadingPhase before = View.Phase;
    View = ChooseLoadingView(inputs);
    if (View.Phase != before && View.Phase == LoadingPhase::Failed)
        KLOG("Loading failed: %s", Utf16ToUtf8(View.Text).CStr());
    ShowOffers(View.Phase == LoadingPhase::Failed);
}

void LoadingWindow::ShowOffers(bool shown)
{
    if (!HasOffers)
        return;
    Buttons[RetryButton].Visible = shown;
    Buttons[BackButton].Visible = shown;
}

void LoadingWindow::DrawContent(Gdiplus::Graphics& graphics)
{
    if (!BarLoaded) {
        Bar = LoadSkinPicture("loading_bar.png");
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
    DrawSkinText(graphics, View.Text, kWhite, kStatusBox, false);
    if (HasOffers && View.Phase == LoadingPhase::Failed) {
        DrawOffer(graphics, Buttons[RetryButton], xString(u"重試"));
        DrawOffer(graphics, Buttons[BackButton], xString(u"返回"));
    }
}

void LoadingWindow::DrawUpdateMode(Gdiplus::Graphics& graphics)
{
    uint64_t received = 0, total = 0;
    ReadUpdateProgress(received, total);
    const UpdateView update = ChooseUpdateView(received, total);
    if (Bar != nullptr) {
        const INT height = INT(Bar->GetHeight());
        const INT width = LoadingBarWidth(INT(Bar->GetWidth()), update.BarFraction);
        graphics.DrawImage(Bar.get(), Gdiplus::Rect(kUpdateBarLeft, kUpdateBarTop, width, height), 0, 0, width, height,
                           Gdiplus::UnitPixel);
    }
    const int32_t windowWidth = Definition.WidthDesiredOnScreen;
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

void LoadingWindow::DrawOffer(Gdiplus::Graphics& graphics, const SkinButton& button, const xString& label)
{
    const xRect& r = button.Rect;
    const int32_t shift = button.State == ButtonState::Pressed ? 1 : 0;
    const BYTE fill = button.State == ButtonState::Normal ? 150 : 210;
    Gdiplus::SolidBrush background(Gdiplus::Color(fill, 18, 40, 58));
    Gdiplus::Pen border(Gdiplus::Color(255, 214, 178, 98), 1.0f);
    const Gdiplus::Rect box(r.Left + shift, r.Top + shift, r.Width() - 1, r.Height() - 1);
    graphics.FillRectangle(&background, box);
    graphics.DrawRectangle(&border, box);
    Gdiplus::RectF textBox(float(box.X), float(box.Y), float(box.Width), float(box.Height));
    const float textWidth = MeasureSkinText(graphics, label, true);
    textBox.X += (textBox.Width - textWidth) / 2.0f;
    DrawSkinText(graphics, label, kWhite, textBox, true);
}
