// What the loading window shows: the bar's easing, the texts of each state in Traditional Chinese,
// the failures shown as failures (never "ready"), the taskbar progress, and the update mode.
#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"
#include "Launcher/LauncherShared/Module/Update/DownloadStatus.h"
#include "Launcher/UI/Widgets/LoadingView.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Copies the xString's code units into a std::u16string, so EXPECT_EQ can compare it with u""
// literals and print both sides when they differ.
std::u16string W(const xString& text) { return std::u16string(text.Begin(), text.End()); }

// Sets only the download state and whether a manifest was found. Every other field keeps what
// LoadingInputs default-constructs to, so each case below sets just what it tests.
LoadingInputs State(DownloadState state, bool manifestFound = true)
{
    LoadingInputs inputs;
    inputs.State = state;
    inputs.ManifestFound = manifestFound;
    return inputs;
}

}  // namespace

TEST(LoadingProgress, EasingPercentAndBarWidth)
{
    // Nothing received of nothing gives a zero ratio rather than a division by zero.
    EXPECT_EQ(LoadingRatio(0, 0, 0), 0.0f);
    // LoadingBarWidth keeps at least one pixel, so a bar at zero is still drawn.
    EXPECT_EQ(LoadingBarWidth(417, EaseLoadingRatio(LoadingRatio(0, 0, 0))), 1) << "an empty bar is one pixel";
    const int64_t total = 50000000;
    // Every package byte is received but no font bytes are. The denominator is total + 1 +
    // kExpectedFontBytes, so the ratio stays below 1 and the bar stays short of 417 pixels until
    // the font arrives too.
    const float all = LoadingRatio(uint64_t(total), total, 0);
    EXPECT_FLOAT_EQ(all, float(total) / float(total + 1 + kExpectedFontBytes));
    EXPECT_LT(LoadingBarWidth(417, EaseLoadingRatio(all)), 417) << "never full while downloading";
    // Ten bytes over a zero total, plus twice the expected font bytes, would exceed 1; the ratio
    // is clamped to exactly 1.
    EXPECT_EQ(LoadingRatio(10, 0, kExpectedFontBytes * 2), 1.0f) << "clamped";
    // Easing lifts the middle of the range: a raw half becomes about 0.7071, which LoadingPercent
    // then rounds to 71.
    EXPECT_NEAR(EaseLoadingRatio(0.5f), 0.7071f, 1e-4f);
    EXPECT_EQ(LoadingPercent(EaseLoadingRatio(0.5f)), 71);
    // LoadingPercent rounds to the nearest whole percent: 0.4 % gives 0 and 0.5 % gives 1.
    EXPECT_EQ(LoadingPercent(0.004f), 0);
    EXPECT_EQ(LoadingPercent(0.005f), 1);
    EXPECT_EQ(LoadingPercent(1.0f), 100);
    EXPECT_EQ(LoadingBarWidth(417, 1.0f), 417);
    // The width truncates: 417 × 0.5 = 208.5 gives 208. Fractions above 1 or below 0 are clamped
    // to the full 417 or to the one-pixel minimum.
    EXPECT_EQ(LoadingBarWidth(417, 0.5f), 208);
    EXPECT_EQ(LoadingBarWidth(417, 7.0f), 417);
    EXPECT_EQ(LoadingBarWidth(417, -1.0f), 1);
    // The percent text puts a space between the number and the percent sign.
    EXPECT_EQ(W(DownloadProgressText(71)), u"下載進度 71 %");
}

TEST(LoadingView, TextsAndBarOfEachState)
{
    // This is half of a package with no manifest yet. It shows 52 %, not the 71 % of an eased
    // half, because the ratio's denominator also holds the expected font bytes before easing.
    LoadingInputs downloading = State(DownloadState::Downloading, false);
    downloading.TotalBytes = 10000000;
    downloading.ReceivedBytes = 5000000;
    LoadingInputs localMode = State(DownloadState::Idle, false);
    localMode.LocalMode = true;
    // The package is done but the font is still arriving. Half the expected font bytes reads 71 %,
    // the same as an eased half, and the game does not start yet.
    LoadingInputs fontOnly = State(DownloadState::Done);
    fontOnly.FontDownloading = true;
    fontOnly.FontReceived = kExpectedFontBytes / 2;
    struct Case
    {
        const char* Name;
        LoadingInputs Inputs;
        LoadingPhase Phase;
        const char16_t* Text;
        bool StartGame;
    };
    // Idle and Selected both show the connecting text; only Done and local mode set StartGame.
    const Case cases[] = {
        {"idle", State(DownloadState::Idle, false), LoadingPhase::Connecting, u"正在與伺服器連接", false},
        {"selected", State(DownloadState::Selected, false), LoadingPhase::Connecting, u"正在與伺服器連接", false},
        {"verifying", State(DownloadState::Verifying), LoadingPhase::Verifying, u"檢查當前版本", false},
        {"downloading", downloading, LoadingPhase::Downloading, u"下載進度 52 %", false},
        {"done", State(DownloadState::Done), LoadingPhase::Ready, u"加載完成，愉快的玩耍吧！", true},
        {"local mode", localMode, LoadingPhase::Ready, u"加載完成，愉快的玩耍吧！", true},
        {"font still downloading", fontOnly, LoadingPhase::Downloading, u"下載進度 71 %", false},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the case name to every failure message of this iteration.
        SCOPED_TRACE(c.Name);
        const LoadingView view = ChooseLoadingView(c.Inputs);
        EXPECT_EQ(view.Phase, c.Phase);
        EXPECT_EQ(W(view.Text), c.Text);
        EXPECT_EQ(view.StartGame, c.StartGame);
    }
    EXPECT_EQ(ChooseLoadingView(State(DownloadState::Idle)).BarFraction, 0.0f);
    // Verifying with no CheckTotalBytes has nothing to count, so the bar shows full rather than
    // empty.
    EXPECT_EQ(ChooseLoadingView(State(DownloadState::Verifying)).BarFraction, 1.0f) << "nothing to count: finished";
    EXPECT_EQ(ChooseLoadingView(State(DownloadState::Done)).BarFraction, 1.0f);
    // The downloading bar equals the eased ratio of received to total bytes, with no font bytes
    // received.
    EXPECT_NEAR(ChooseLoadingView(downloading).BarFraction, EaseLoadingRatio(LoadingRatio(5000000, 10000000, 0)), 1e-6f);
}

TEST(LoadingView, FailedRunsAreShownAsFailuresNeverAsReady)
{
    // Each failure is paired with a state that alone would look healthy (Downloading, Selected,
    // Verifying), so the failure must win over the state.
    LoadingInputs gaveUp = State(DownloadState::Downloading, true);
    gaveUp.Failure = DownloadFailure::PackageGaveUp;
    gaveUp.TotalBytes = 100;
    gaveUp.ReceivedBytes = 40;
    LoadingInputs undecodable = State(DownloadState::Selected, false);
    undecodable.Failure = DownloadFailure::ManifestUndecodable;
    LoadingInputs noFolder = State(DownloadState::Verifying, false);
    noFolder.Failure = DownloadFailure::NoClientFolder;
    LoadingInputs stopped = State(DownloadState::Verifying);
    stopped.Failure = DownloadFailure::Stopped;
    LoadingInputs forged = State(DownloadState::Downloading, true);
    forged.Failure = DownloadFailure::NotVerified;
    struct Case
    {
        const char* Name;
        LoadingInputs Inputs;
        const char16_t* Text;
    };
    // This is the same given-up package, but the last fetch could not reach the server, and that
    // problem changes the sentence shown.
    LoadingInputs deadServer = gaveUp;
    deadServer.LastFetchProblem = int32_t(FetchResult::Unreachable);
    // Done without a manifest counts as a failure even with no Failure set. Several different
    // failures share the sentence about the game files.
    const Case cases[] = {
        {"done without any manifest", State(DownloadState::Done, false), u"下載失敗：找不到遊戲資料"},
        {"package given up, its bytes never matched", gaveUp, u"下載失敗：無法驗證遊戲檔案"},
        {"package given up, server gone", deadServer, u"下載失敗：無法連線到伺服器"},
        {"manifest undecodable", undecodable, u"下載失敗：無法驗證遊戲檔案"},
        {"no client folder", noFolder, u"下載失敗：無法寫入遊戲資料夾"},
        {"stopped", stopped, u"下載失敗：下載已中斷"},
        {"not the publisher's files", forged, u"下載失敗：無法驗證遊戲檔案"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const LoadingView view = ChooseLoadingView(c.Inputs);
        EXPECT_EQ(view.Phase, LoadingPhase::Failed);
        EXPECT_EQ(W(view.Text), c.Text);
        EXPECT_EQ(W(view.Detail), c.Text) << "the failure's sentence is the second line";
        EXPECT_FALSE(view.StartGame);
        // Every failure hides the pause button, empties the bar and turns taskbar progress off, so
        // nothing looks as if it were still running.
        EXPECT_FALSE(view.CanPause);
        EXPECT_EQ(view.BarFraction, 0.0f);
        EXPECT_FALSE(ChooseTaskbarProgress(view).ShowProgress);

        // A retry under way shows the connection again, whatever the last run left.
        LoadingInputs retrying = c.Inputs;
        // SelectionRunning outranks any failure: the view goes back to connecting and does not
        // start the game.
        retrying.SelectionRunning = true;
        EXPECT_EQ(ChooseLoadingView(retrying).Phase, LoadingPhase::Connecting);
        EXPECT_FALSE(ChooseLoadingView(retrying).StartGame);
    }
    // Local mode outranks both a given-up package and a missing manifest, and goes straight to
    // ready.
    LoadingInputs local = State(DownloadState::Done, false);
    local.LocalMode = true;
    local.Failure = DownloadFailure::PackageGaveUp;
    EXPECT_EQ(ChooseLoadingView(local).Phase, LoadingPhase::Ready) << "local mode checks nothing";
}

TEST(LoadingView, TaskbarShowsProgressOnlyWhileDownloading)
{
    LoadingInputs downloading = State(DownloadState::Downloading, false);
    // Received equals total, yet the ratio is still below 1 because of the expected font bytes.
    downloading.TotalBytes = 1000;
    downloading.ReceivedBytes = 1000;
    const LoadingView view = ChooseLoadingView(downloading);
    const TaskbarProgressChoice choice = ChooseTaskbarProgress(view);
    EXPECT_TRUE(choice.ShowProgress);
    // The taskbar takes the bar fraction scaled to 0..65535 and truncated to an integer.
    EXPECT_EQ(choice.Value, uint32_t(view.BarFraction * 65535.0f));
    // Done and Idle show no taskbar progress; here only the downloading phase does.
    EXPECT_FALSE(ChooseTaskbarProgress(ChooseLoadingView(State(DownloadState::Done))).ShowProgress);
    EXPECT_FALSE(ChooseTaskbarProgress(ChooseLoadingView(State(DownloadState::Idle))).ShowProgress);
}

TEST(LoadingView, UpdateModeTextsAndUneasedBar)
{
    // Update mode divides received by total directly: 500 of 1000 is 0.5 on the bar and 50 % in
    // the text, with no easing and no font bytes.
    const UpdateView half = ChooseUpdateView(500, 1000);
    EXPECT_EQ(W(half.Status), u"正在更新微端");
    EXPECT_EQ(W(half.ProgressText), u"下載進度 50 %");
    EXPECT_FLOAT_EQ(half.BarFraction, 0.5f) << "no easing in update mode";
    const UpdateView unknown = ChooseUpdateView(0, 0);
    EXPECT_EQ(unknown.BarFraction, 0.0f) << "no total yet: an empty bar, not a division by zero";
    EXPECT_EQ(W(unknown.ProgressText), u"下載進度 0 %");
    // The results match (width − text width) / 2 truncated toward zero. (591 − 72) / 2 = 259.5
    // gives 259, and (591 − 700) / 2 = −54.5 gives −54, so a text wider than the window starts
    // left of its edge.
    EXPECT_EQ(CenteredTextLeft(591, 72.0f), 259);
    EXPECT_EQ(CenteredTextLeft(591, 72.5f), 259);
    EXPECT_EQ(CenteredTextLeft(591, 700.0f), -54);
}

TEST(LoadingView, TheCheckShowsItsOwnProgress)
{
    LoadingInputs checking = State(DownloadState::Verifying);
    checking.CheckTotalBytes = 4000;
    // While verifying, the bar counts CheckedBytes against CheckTotalBytes without easing. 1000 of
    // 4000 is exactly 0.25, and 9000 of 4000 is clamped to 1.
    const float expected[] = {0.0f, 0.25f, 1.0f, 1.0f};
    const uint64_t checked[] = {0, 1000, 4000, 9000};
    for (size_t i = 0; i < 4; ++i) {
        checking.CheckedBytes = checked[i];
        const LoadingView view = ChooseLoadingView(checking);
        EXPECT_EQ(W(view.Text), u"檢查當前版本");
        EXPECT_FLOAT_EQ(view.BarFraction, expected[i]) << checked[i];
    }
}

TEST(LoadingView, SecondLineAndPauseWhileDownloading)
{
    LoadingInputs downloading = State(DownloadState::Downloading, true);
    // 1181116006 / 1024³ ≈ 1.1 and 432013312 / 1024² = 412 exactly, so the detail counts in units
    // of 1024 and shows gigabytes with one decimal.
    downloading.TotalBytes = int64_t(1181116006);  // 1.1 GB
    downloading.ReceivedBytes = 432013312;         // 412 MB
    LoadingView view = ChooseLoadingView(downloading);
    // Without a measured speed, the detail holds only the received and total sizes.
    EXPECT_EQ(W(view.Detail), u"412 MB / 1.1 GB") << "no speed measured yet";
    EXPECT_TRUE(view.CanPause);
    EXPECT_FALSE(view.CanResume);
    EXPECT_EQ(W(view.Text).substr(0, 5), u"下載進度 ") << "the progress text stays as it is";

    downloading.Transfer.HasSpeed = true;
    // The speed is 12.4 MB/s in units of 1024². The 41.2 seconds left show as 0:42, rounded up to
    // whole seconds, and the three parts are separated by three spaces.
    downloading.Transfer.BytesPerSecond = 12.4 * 1048576.0;
    downloading.Transfer.HasTimeLeft = true;
    downloading.Transfer.SecondsLeft = 41.2;
    EXPECT_EQ(W(ChooseLoadingView(downloading).Detail), u"12.4 MB/s   剩餘 0:42   412 MB / 1.1 GB");

    // Paused: the bar and the bytes stay where they were, whatever the stopped run reports.
    LoadingInputs paused = downloading;
    // Paused is set together with Stopped, as a paused run reports, and Paused wins over that
    // failure.
    paused.Paused = true;
    paused.Failure = DownloadFailure::Stopped;
    const LoadingView pausedView = ChooseLoadingView(paused);
    EXPECT_EQ(pausedView.Phase, LoadingPhase::Paused);
    EXPECT_EQ(W(pausedView.Text), u"下載已暫停");
    EXPECT_EQ(W(pausedView.Detail), u"412 MB / 1.1 GB");
    // The bar keeps the value of the running view above, not the zero a failure would give.
    EXPECT_FLOAT_EQ(pausedView.BarFraction, view.BarFraction);
    EXPECT_TRUE(pausedView.CanResume);
    EXPECT_FALSE(pausedView.CanPause);
    EXPECT_FALSE(pausedView.StartGame);
    // A paused download shows no taskbar progress.
    EXPECT_FALSE(ChooseTaskbarProgress(pausedView).ShowProgress);

    // Only the package's own download can be paused, not a font fetched after a finished check.
    LoadingInputs fontOnly = State(DownloadState::Done);
    fontOnly.FontDownloading = true;
    EXPECT_FALSE(ChooseLoadingView(fontOnly).CanPause);
}

TEST(LoadingView, OfflinePlayOnlyWhileTheServerCannotBeReached)
{
    // SelectionRunning with no manifest yet means the launcher is still looking for the server.
    LoadingInputs connecting = State(DownloadState::Idle, false);
    connecting.SelectionRunning = true;
    LoadingInputs unreachable = State(DownloadState::Downloading, false);
    unreachable.Failure = DownloadFailure::ManifestMissing;
    // The run failed for a missing manifest, and its last fetch found the server unreachable.
    unreachable.LastFetchProblem = int32_t(FetchResult::Unreachable);
    LoadingInputs unverified = State(DownloadState::Verifying);
    unverified.Failure = DownloadFailure::NotVerified;
    LoadingInputs downloading = State(DownloadState::Downloading);
    downloading.TotalBytes = 1000;
    struct Case
    {
        const char* Name;
        LoadingInputs Inputs;
        bool Offered;
        const char16_t* Detail;  // with the offer
    };
    const Case cases[] = {
        {"the lookup waits for the server", connecting, true, u"無法連線到伺服器，可離線開始遊戲"},
        {"the run could not reach the server", unreachable, true, u"下載失敗：無法連線到伺服器，可離線開始遊戲"},
        // The server answered: its files, not its absence, stopped the run.
        {"files not verified", unverified, false, u"下載失敗：無法驗證遊戲檔案"},
        {"a download under way", downloading, false, nullptr},
        {"ready", State(DownloadState::Done), false, nullptr},
    };
    for (const Case& c : cases) {
        LoadingInputs inputs = c.Inputs;
        // Without OfflineOffered, no case offers offline play, whatever its state.
        EXPECT_FALSE(ChooseLoadingView(inputs).CanPlayOffline) << c.Name << ": never without the verified folder";
        inputs.OfflineOffered = true;
        const LoadingView view = ChooseLoadingView(inputs);
        // With the offer, only the two cases where the server could not be reached set
        // CanPlayOffline. An answered server or a healthy run does not.
        EXPECT_EQ(view.CanPlayOffline, c.Offered) << c.Name;
        if (c.Offered) {
            // Offering offline play does not set StartGame; the game waits for the player's click.
            EXPECT_FALSE(view.StartGame) << c.Name << ": only the player's click starts it";
        }
        if (c.Detail != nullptr) {
            // When offered, the offline clause is appended after the connection sentence, with or
            // without the failure prefix before it.
            EXPECT_EQ(W(view.Detail), c.Detail) << c.Name;
        }
    }
}
