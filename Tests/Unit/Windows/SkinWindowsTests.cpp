// The skinned windows under Wine, built from the skin's resource pack linked into this program as
// the launcher has it: pictures, styles, regions, placement, hit tests, clicks through the
// window procedure, the exit question and the portal addresses through their seams, and the
// loading window's bar and texts as drawn.
#include "DeploySettings.h"
#include "Engine/Common/Windows/xApplication.h"
#include "Launcher/Core/LauncherPlatform.h"
#include "Launcher/LauncherShared/Module/Package/ResourcePack.h"
#include "Launcher/LauncherShared/Module/Update/DownloadStatus.h"
#include "Launcher/UI/Skin/SkinLayout.h"
#include "Launcher/UI/Widgets/LoadingSource.h"
#include "Launcher/UI/Widgets/WindowPlacement.h"
#include "Launcher/UI/Windows/LoadingWindow.h"
#include "Launcher/UI/Windows/MainFrameWindow.h"

#include "Support/Windows/SkinTestApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Copies the units of an xString into a std::u16string so gtest can compare it with u"" literals
// and print it.
std::u16string W(const xString& text) { return std::u16string(text.Begin(), text.End()); }

// Fixture shared by the skin tests; its helpers turn window-relative points into the screen points
// Win32 expects where needed.
class SkinWindows : public testing::Test
{
protected:
    // The application is started once for the whole suite, before its first test, not once per
    // test.
    static void SetUpTestSuite() { StartSkinTestApplication(); }
    void TearDown() override
    {
        // A default-constructed source replaces whatever fake a test installed, so the fake
        // globals below do not drive later tests.
        SetLoadingSource(LoadingSource());
    }

    // The work area of the monitor nearest the window is its rectangle minus taskbars, in screen
    // coordinates; centring is checked against it.
    static xRect WorkArea(HWND window)
    {
        MONITORINFO info = {};
        info.cbSize = sizeof(info);
        GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
        return xRect{info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
    }
    static RECT WindowRect(HWND window)
    {
        RECT rect = {};
        GetWindowRect(window, &rect);
        return rect;
    }
    // WM_NCHITTEST carries screen coordinates, so the window's top-left corner is added to the
    // window-relative (x, y) before sending.
    static LRESULT HitTest(HWND window, int32_t x, int32_t y)
    {
        const RECT rect = WindowRect(window);
        return SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(rect.left + x, rect.top + y));
    }
    // A left click at (x, y) of the window, through the window procedure, with the cursor there.
    static void Click(HWND window, int32_t x, int32_t y)
    {
        // The cursor is placed in screen coordinates, while the button messages carry the
        // window-relative point. SendMessageW is synchronous, so the click has been handled when
        // this returns.
        const RECT rect = WindowRect(window);
        SetCursorPos(rect.left + x, rect.top + y);
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    // Pixels of a box that differ between two snapshots of the same size.
    static size_t Differing(const ByteVector& a, const ByteVector& b, int32_t width, const xRect& box)
    {
        // Snapshots are rows of 4-byte pixels, width pixels per row. The box is half-open: Left
        // and Top are included, Right and Bottom excluded.
        size_t differing = 0;
        for (int32_t y = box.Top; y < box.Bottom; ++y)
            for (int32_t x = box.Left; x < box.Right; ++x)
                for (int channel = 0; channel < 4; ++channel) {
                    // For width 591, channel 3 of pixel (10, 2) sits at byte (2 × 591 + 10) × 4 +
                    // 3 = 4771.
                    const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4 + size_t(channel);
                    if (a[at] != b[at]) {
                        ++differing;
                        // A pixel counts once, however many of its channels differ.
                        break;
                    }
                }
        return differing;
    }
};

// The fake download state of the loading window's tests.
LoadingInputs FakeInputs;
// The lambdas below read these at every call, so a test steers the loading window by assigning
// them between ticks.
bool FakeUpdatePending = false;
uint64_t FakeReceived = 0, FakeTotal = 0;

void UseFakeLoadingState()
{
    // Each callback reads the globals as they are when the window asks, not as they were when the
    // source was installed.
    LoadingSource source;
    source.ReadInputs = [] { return FakeInputs; };
    source.UpdatePending = [] { return FakeUpdatePending; };
    source.ReadUpdate = [](uint64_t& received, uint64_t& total) {
        received = FakeReceived;
        total = FakeTotal;
    };
    SetLoadingSource(source);
}

}  // namespace

TEST_F(SkinWindows, EveryPictureTheLayoutsNameDecodesAtItsSize)
{
    // The three layouts are loaded for the skin named Korvane.
    for (const char16_t* name : {u"SplashScreen", u"MainFrame", u"GameWindow"}) {
        SkinLayout layout;
        ASSERT_TRUE(LoadSkinLayout(xString(name), xString(u"Korvane"), layout));
        // Every image element must decode and have exactly the width and height its layout
        // declares.
        for (const SkinImageElement& image : layout.Images) {
            SkinPicture picture = LoadSkinPicture(image.Path);
            ASSERT_NE(picture, nullptr) << image.Path.CStr();
            EXPECT_EQ(int32_t(picture->GetWidth()), image.Width) << image.Path.CStr();
            EXPECT_EQ(int32_t(picture->GetHeight()), image.Height) << image.Path.CStr();
        }
        // Each button has three pictures, for normal, hover and pressed, and all must match the
        // button's size.
        for (const SkinButtonElement& button : layout.Buttons)
            for (const xNarrowString* path : {&button.Normal, &button.Hover, &button.Click}) {
                SkinPicture picture = LoadSkinPicture(*path);
                ASSERT_NE(picture, nullptr) << path->CStr();
                EXPECT_EQ(int32_t(picture->GetWidth()), button.Width) << path->CStr();
                EXPECT_EQ(int32_t(picture->GetHeight()), button.Height) << path->CStr();
            }
    }
    // A name absent from the pack, a file that is present but not an image, and an empty name each
    // give a null picture.
    EXPECT_EQ(LoadSkinPicture("missing.png"), nullptr);
    EXPECT_EQ(LoadSkinPicture("MainFrame.xml"), nullptr) << "bytes that do not decode";
    EXPECT_EQ(LoadSkinPicture(""), nullptr);
}

TEST_F(SkinWindows, MainFrameIsBuiltCentredLayeredAndRoundedInTheTaskbar)
{
    NotedWindowsAround around;
    MainFrameWindow frame(around);
    ASSERT_TRUE(frame.Create(xString(u"MainFrame")));
    HWND window = frame.GetHandle();
    wchar_t text[64] = {};
    GetClassNameW(window, text, 64);
    EXPECT_EQ(std::wstring(text), L"OrrWindow");
    GetWindowTextW(window, text, 64);
    EXPECT_EQ(std::wstring(text), L"Korvane");
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
    // The window is a popup without a caption, so the skin draws the whole window, title area
    // included.
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & WS_CAPTION);
    EXPECT_TRUE(exStyle & WS_EX_APPWINDOW) << "in the taskbar";
    EXPECT_FALSE(exStyle & WS_EX_TOPMOST);
    EXPECT_EQ(frame.Tray().Marker(), 0) << "the tray icon waits for the first paint";
    ASSERT_TRUE(frame.AddTrayIcon());
    EXPECT_NE(frame.Tray().Marker(), 0) << "the tray icon is present";
    EXPECT_FALSE(frame.AddTrayIcon()) << "and added once";
    RECT box = {};
    // GetWindowRgnBox returns ERROR when no region is set. The box is in window coordinates, so it
    // starts at 0 and spans at least the 1280-pixel width.
    ASSERT_NE(GetWindowRgnBox(window, &box), ERROR) << "a rounded region for the system to honour";
    EXPECT_EQ(box.left, 0);
    EXPECT_GE(box.right, 1280);

    // The window is shown first and centred after. The layered style is checked only once it is
    // visible.
    frame.Show();
    frame.CenterOnMonitor();
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED);
    const RECT rect = WindowRect(window);
    EXPECT_EQ(rect.right - rect.left, 1280);
    EXPECT_EQ(rect.bottom - rect.top, 829);
    // The expected corner comes from the same centring helper, given the 1280 × 829 size and the
    // monitor's work area.
    const xPoint expected = CenterInWorkArea(1280, 829, WorkArea(window));
    EXPECT_EQ(rect.left, expected.X);
    EXPECT_EQ(rect.top, expected.Y);

    // The close button's box runs from (1161, 166) to (1216, 222), so adding 27 and 28 lands in
    // its middle.
    EXPECT_EQ(HitTest(window, 1161 + 27, 166 + 28), HTCLIENT) << "the close button";
    EXPECT_EQ(HitTest(window, 630 + 5, 248 + 5), HTCLIENT) << "a portal button";
    // HTCAPTION makes the system move the window when the background is dragged.
    EXPECT_EQ(HitTest(window, 40, 40), HTCAPTION) << "the background drags the window";

    ByteVector pixels;
    int32_t width = 0, height = 0;
    ASSERT_TRUE(frame.Snapshot(pixels, width, height));
    // Byte 3 is the alpha of pixel (0, 0), the top-left corner.
    EXPECT_EQ(pixels[3], 0) << "the top-left corner is transparent";
    // The last pixel of the last row starts at byte ((height − 1) × width + width − 1) × 4, and
    // adding 3 picks its alpha.
    EXPECT_EQ(pixels[((size_t(height) - 1) * size_t(width) + size_t(width) - 1) * 4 + 3], 0) << "so is the bottom-right one";
    // Pixel (200, 400) lies well inside the rounded outline and must be fully opaque.
    EXPECT_EQ(pixels[(size_t(400) * size_t(width) + 200) * 4 + 3], 255) << "the inside is opaque";
}

TEST_F(SkinWindows, MainFrameButtonsChangePictureAndAct)
{
    NotedWindowsAround around;  // its desktop answers Cancel
    // Both are references into the recorder, so they show the questions and addresses added after
    // this point.
    const auto& Questions = around.Screen.Questions;
    const auto& OpenedUrls = around.Screen.Opened;
    MainFrameWindow frame(around);
    ASSERT_TRUE(frame.Create(xString(u"MainFrame")));
    frame.Show();
    frame.CenterOnMonitor();
    ASSERT_TRUE(frame.AddTrayIcon());
    HWND window = frame.GetHandle();
    // The marker is kept so that, after Cancel, the test can check the tray icon is still the
    // same.
    const int32_t trayMarker = frame.Tray().Marker();

    // Hover and press change the close button's picture; the rest of the frame stays.
    const xRect closeBox{1161, 166, 1216, 222};
    ByteVector away, hover, pressed;
    int32_t width = 0, height = 0;
    // The cursor rests on the background first. Each Tick is followed by a snapshot, so the
    // picture reflects the cursor position set just before it.
    SetCursorPos(WindowRect(window).left + 40, WindowRect(window).top + 40);
    frame.Tick(0.2f);
    ASSERT_TRUE(frame.Snapshot(away, width, height));
    // (1188, 194) is the middle of closeBox: 1161 + 27 and 166 + 28.
    SetCursorPos(WindowRect(window).left + 1188, WindowRect(window).top + 194);
    frame.Tick(0.2f);
    ASSERT_TRUE(frame.Snapshot(hover, width, height));
    // Only the button-down is sent here, so the pressed picture is captured while the button is
    // still held.
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1188, 194));
    ASSERT_TRUE(frame.Snapshot(pressed, width, height));
    EXPECT_GT(Differing(away, hover, width, closeBox), 100u);
    EXPECT_GT(Differing(hover, pressed, width, closeBox), 100u);
    // Everything left of x = 1100, over the frame's full height, must stay identical while the
    // close button changes.
    EXPECT_EQ(Differing(away, hover, width, xRect{0, 0, 1100, 829}), 0u);
    // Releasing over the same button completes the click.
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(1188, 194));
    ASSERT_EQ(Questions.size(), 1u) << "releasing over close asks the exit question";
    EXPECT_EQ(Questions[0].first, u"Korvane微端");
    EXPECT_EQ(Questions[0].second, u"確定退出微端嗎？");
    EXPECT_TRUE(IsWindow(window)) << "Cancel changes nothing";
    EXPECT_EQ(frame.Tray().Marker(), trayMarker);

    // Back to normal, the frame is the very same picture: what the buttons drew over the
    // background is put back exactly, and the rounded corners are not rounded twice.
    SetCursorPos(WindowRect(window).left + 40, WindowRect(window).top + 40);
    frame.Tick(0.2f);
    ByteVector back;
    ASSERT_TRUE(frame.Snapshot(back, width, height));
    // The whole frame is compared, width × height pixels, and not one may differ.
    EXPECT_EQ(Differing(away, back, width, xRect{0, 0, width, height}), 0u);

    // WM_CLOSE takes the same path: a second question is recorded, and Cancel again keeps the
    // window.
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(Questions.size(), 2u) << "closing through the system (Alt+F4) asks the same";

    // A press dragged off a button clicks nothing.
    SetCursorPos(WindowRect(window).left + 780, WindowRect(window).top + 260);
    // The press starts near the start of the second portal button, which begins at (772, 248). The
    // release at (700, 500) is away from every button.
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(780, 260));
    SetCursorPos(WindowRect(window).left + 700, WindowRect(window).top + 500);
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(700, 500));
    EXPECT_TRUE(OpenedUrls.empty());

    // The three portal buttons sit in a row at x 630, 772 and 914, all at y 248.
    Click(window, 630 + 48, 248 + 18);
    Click(window, 772 + 45, 248 + 15);
    Click(window, 914 + 45, 248 + 15);
    // The expected addresses are built from the deployed portal server, each narrow char becoming
    // one UTF-16 unit, so the test follows whatever server the build sets.
    const std::string portal = Deploy::kPortalServer;
    const std::u16string base(portal.begin(), portal.end());
    // Addresses are recorded in click order.
    EXPECT_EQ(OpenedUrls, (std::vector<std::u16string>{base + u"/qe/", base + u"/pay/?_game=qe",
                                                        base + u"/service.php?_game=qe"}));

    // The minimise button sits left of close, at x 1106.
    Click(window, 1106 + 27, 166 + 28);
    EXPECT_TRUE(IsIconic(window)) << "min minimises";
}

TEST_F(SkinWindows, LoadingWindowDrawsTheBarAndTheTextsOfEachState)
{
    // The fake source is installed before the window is created. FakeInputs is reset because other
    // tests in the same run assign it.
    UseFakeLoadingState();
    FakeInputs = LoadingInputs();
    NotedWindowsAround around;
    LoadingWindow loading(around);
    ASSERT_TRUE(loading.Create(xString(u"SplashScreen")));
    loading.Show();
    loading.CenterOnMonitor();
    HWND window = loading.GetHandle();
    // Unlike the main frame, the loading window stays above other windows.
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED);
    const RECT rect = WindowRect(window);
    EXPECT_EQ(rect.right - rect.left, 591);
    EXPECT_EQ(rect.bottom - rect.top, 304);

    // A fatal assertion inside this lambda returns only from the lambda, so the test goes on after
    // a failed snapshot.
    auto snapshot = [&](ByteVector& pixels) {
        loading.Tick(0.2f);
        int32_t width = 0, height = 0;
        ASSERT_TRUE(loading.Snapshot(pixels, width, height));
        ASSERT_EQ(width, 591);
    };
    ByteVector connecting, downloading, verifying, ready;
    // Selected is the state the connecting snapshot captures, the reference the later states are
    // compared with.
    FakeInputs.State = DownloadState::Selected;
    snapshot(connecting);
    EXPECT_EQ(W(loading.CurrentView().Text), u"正在與伺服器連接");

    FakeInputs.State = DownloadState::Downloading;
    FakeInputs.TotalBytes = 20000000;
    FakeInputs.ReceivedBytes = 12000000;
    snapshot(downloading);
    const LoadingView view = loading.CurrentView();
    EXPECT_EQ(W(view.Text), u"下載進度 70 %");
    SkinPicture bar = LoadSkinPicture("loading_bar.png");
    ASSERT_NE(bar, nullptr);
    // The expected drawn width is computed from the bar picture's width and the view's fraction.
    const int32_t barWidth = LoadingBarWidth(int32_t(bar->GetWidth()), view.BarFraction);
    // The bar's left edge is at x 87 and its top at y 175. A single row through its middle is
    // sampled.
    const int32_t middle = 175 + int32_t(bar->GetHeight()) / 2;
    // The box starts 2 pixels in and stops 2 short of the bar's end, so edge pixels do not decide;
    // more than half of that row must change.
    EXPECT_GT(Differing(connecting, downloading, 591, xRect{89, middle, 87 + barWidth - 2, middle + 1}), size_t(barWidth) / 2)
        << "the bar is drawn to its width";
    // From 2 pixels past the drawn end to the picture's full width, rows 170 to 194, nothing may
    // change.
    EXPECT_EQ(Differing(connecting, downloading, 591, xRect{87 + barWidth + 2, 170, 87 + int32_t(bar->GetWidth()), 195}), 0u)
        << "and not beyond";
    // The status text lies in the strip x 440 to 590, y 200 to 219.
    EXPECT_GT(Differing(connecting, downloading, 591, xRect{440, 200, 591, 220}), 20u) << "the status text really draws";
    // The detail matches dividing by 1048576 and dropping the fraction: 12000000 gives 11 and
    // 20000000 gives 19.
    EXPECT_EQ(W(view.Detail), u"11 MB / 19 MB");
    EXPECT_GT(Differing(connecting, downloading, 591, xRect{87, 200, 180, 220}), 20u) << "the second line draws";
    EXPECT_TRUE(view.CanPause);
    // The pause offer spans 512 to 576 by 228 to 252, so adding 32 and 12 lands in its middle.
    EXPECT_EQ(HitTest(window, 512 + 32, 228 + 12), HTCLIENT) << "the pause offer";
    EXPECT_GT(Differing(connecting, downloading, 591, xRect{512, 228, 576, 252}), 300u) << "drawn from its picture";

    // The check shows its own progress, then (counting nothing more) a full bar.
    FakeInputs.State = DownloadState::Verifying;
    // 250 of 1000 bytes checked is a quarter, so the bar should reach LoadingBarWidth at 0.25.
    FakeInputs.CheckTotalBytes = 1000;
    FakeInputs.CheckedBytes = 250;
    ByteVector checking;
    snapshot(checking);
    const int32_t quarter = LoadingBarWidth(int32_t(bar->GetWidth()), 0.25f);
    EXPECT_GT(Differing(connecting, checking, 591, xRect{89, middle, 87 + quarter - 2, middle + 1}), size_t(quarter) / 2);
    EXPECT_EQ(Differing(connecting, checking, 591, xRect{87 + quarter + 2, middle, 87 + int32_t(bar->GetWidth()), middle + 1}), 0u);
    // With the check total at zero, this snapshot is the one the ready state is compared with.
    FakeInputs.CheckTotalBytes = 0;
    snapshot(verifying);
    EXPECT_EQ(W(loading.CurrentView().Text), u"檢查當前版本");
    FakeInputs.State = DownloadState::Done;
    FakeInputs.ManifestFound = true;
    snapshot(ready);
    EXPECT_EQ(W(loading.CurrentView().Text), u"加載完成，愉快的玩耍吧！");
    EXPECT_GT(Differing(verifying, ready, 591, xRect{440, 200, 591, 220}), 20u);
    // Everything above y 199 matches, so the two differ only in the text below.
    EXPECT_EQ(Differing(verifying, ready, 591, xRect{0, 0, 591, 199}), 0u) << "both show a full bar";
}

TEST_F(SkinWindows, LoadingWindowUpdateModeDrawsItsOwnPictureBarAndCentredTexts)
{
    UseFakeLoadingState();
    FakeInputs = LoadingInputs();
    // Set explicitly, since the global keeps whatever value another test left in it.
    FakeUpdatePending = false;
    NotedWindowsAround around;
    LoadingWindow loading(around);
    ASSERT_TRUE(loading.Create(xString(u"SplashScreen")));
    loading.Show();
    ByteVector normal, empty, update;
    int32_t width = 0, height = 0;
    loading.Tick(0.2f);
    ASSERT_TRUE(loading.Snapshot(normal, width, height));
    // With an update pending, the window draws the update counts: 0 of 2 gives an empty bar, and 1
    // of 2 gives a half bar.
    FakeUpdatePending = true;
    FakeReceived = 0;
    FakeTotal = 2;
    loading.Tick(0.2f);
    ASSERT_TRUE(loading.Snapshot(empty, width, height));
    FakeReceived = 1;
    loading.Tick(0.2f);
    ASSERT_TRUE(loading.Snapshot(update, width, height));
    // It is cleared before the assertions, so an ASSERT that ends the test early still leaves it
    // false for later tests.
    FakeUpdatePending = false;
    // Rows 60 to 99 must differ in more than 591 × 20 pixels, as many as twenty full rows.
    EXPECT_GT(Differing(normal, empty, width, xRect{0, 60, 591, 100}), 591u * 20) << "a picture of its own";
    SkinPicture bar = LoadSkinPicture("loading_bar.png");
    ASSERT_NE(bar, nullptr);
    const int32_t half = int32_t(bar->GetWidth()) / 2;
    // In update mode the bar's left edge is at x 64 and its top at y 71.
    const int32_t middle = 71 + int32_t(bar->GetHeight()) / 2;
    EXPECT_GT(Differing(empty, update, width, xRect{66, middle, 64 + half - 2, middle + 1}), size_t(half) / 2);
    EXPECT_EQ(Differing(empty, update, width, xRect{64 + half + 2, middle, 64 + int32_t(bar->GetWidth()), middle + 1}), 0u);
    // Both lines are white on the art's dark band and centred: bright pixels on both sides of the
    // middle, none towards the left edge.
    const auto bright = [&](const xRect& box) {
        size_t count = 0;
        for (int32_t y = box.Top; y < box.Bottom; ++y)
            for (int32_t x = box.Left; x < box.Right; ++x) {
                const uint8_t* p = &update[(size_t(y) * size_t(width) + size_t(x)) * 4];
                // Bright means the first three channels are all above 200, near white.
                count += p[0] > 200 && p[1] > 200 && p[2] > 200 ? 1 : 0;
            }
        return count;
    };
    EXPECT_GT(bright(xRect{200, 116, 295, 156}), 20u);
    EXPECT_GT(bright(xRect{296, 116, 390, 156}), 20u);
    EXPECT_EQ(bright(xRect{66, 116, 150, 156}), 0u);
}

TEST_F(SkinWindows, FailedRunOffersRetryAndBackToTheMainFrame)
{
    UseFakeLoadingState();
    FakeInputs = LoadingInputs();
    FakeInputs.State = DownloadState::Done;
    FakeInputs.ManifestFound = false;  // the run ended without any manifest
    NotedWindowsAround around;
    LoadingWindow loading(around);
    ASSERT_TRUE(loading.Create(xString(u"SplashScreen")));
    loading.Show();
    loading.CenterOnMonitor();
    loading.Tick(0.2f);
    // A finished run without a manifest ends in the failed phase and does not start the game.
    EXPECT_EQ(loading.CurrentView().Phase, LoadingPhase::Failed);
    EXPECT_EQ(W(loading.CurrentView().Text), u"下載失敗：找不到遊戲資料");
    EXPECT_FALSE(loading.CurrentView().StartGame);
    HWND window = loading.GetHandle();
    // The offers are pictures with a hover and a pressed state a player can tell apart.
    ByteVector away, hover, pressed;
    int32_t width = 0, height = 0;
    SetCursorPos(WindowRect(window).left + 40, WindowRect(window).top + 40);
    loading.Tick(0.2f);
    ASSERT_TRUE(loading.Snapshot(away, width, height));
    // The retry offer spans 440 to 504 by 228 to 252, so adding 32 and 12 lands in its middle.
    SetCursorPos(WindowRect(window).left + 440 + 32, WindowRect(window).top + 228 + 12);
    loading.Tick(0.2f);
    ASSERT_TRUE(loading.Snapshot(hover, width, height));
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(440 + 32, 228 + 12));
    ASSERT_TRUE(loading.Snapshot(pressed, width, height));
    const xRect retryBox{440, 228, 504, 252};
    EXPECT_GT(Differing(away, hover, width, retryBox), 300u);
    EXPECT_GT(Differing(hover, pressed, width, retryBox), 300u);
    // The back offer beside it, at 512, stays unchanged while only retry is hovered.
    EXPECT_EQ(Differing(away, hover, width, xRect{512, 228, 576, 252}), 0u) << "only the offer under the pointer";
    // Released elsewhere: no retry.
    SetCursorPos(WindowRect(window).left + 40, WindowRect(window).top + 40);
    // The button is released away from the pressed offer, so nothing is retried.
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(40, 40));
    loading.Tick(0.2f);
    // Both offers still take clicks, and the background still drags.
    EXPECT_EQ(HitTest(window, 440 + 32, 228 + 12), HTCLIENT) << "retry";
    EXPECT_EQ(HitTest(window, 512 + 32, 228 + 12), HTCLIENT) << "back";
    EXPECT_EQ(HitTest(window, 40, 40), HTCAPTION);

    // Back hides the loading window and records a request for the main frame.
    Click(window, 512 + 32, 228 + 12);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(around.Requests, std::vector<std::string>{"main frame"}) << "back to the main frame";

    // Once the offers are gone (a running check), the same place drags the window again.
    FakeInputs.State = DownloadState::Downloading;
    FakeInputs.Failure = DownloadFailure::NoFailure;
    // The window is shown again and ticked once so its view follows the new downloading state.
    loading.Show();
    loading.Tick(0.2f);
    // The downloading view draws no retry offer, so that spot is background again.
    EXPECT_EQ(HitTest(window, 440 + 32, 228 + 12), HTCAPTION);
}
