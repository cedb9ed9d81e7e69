#pragma once
// What the loading window shows: the bar's fraction, the status text and whether the game may
// start, chosen from the shared download state, the font download and the launcher update.
#include "Engine/Common/xString.h"
#include "Launcher/LauncherShared/Module/Update/DownloadStatus.h"
#include "Launcher/LauncherShared/Module/Update/FailureReason.h"
#include "Launcher/UI/Widgets/TransferRate.h"

#include <cstdint>

// The font download's expected size, counted in the bar whether or not the font is fetched.
inline constexpr uint64_t kExpectedFontBytes = 4307402;

// r = received / (total + 1 + expected font size), clamped to [0, 1], in single precision.
float LoadingRatio(uint64_t packageReceived, int64_t packageTotal, uint64_t fontReceived);
// f = sin(r x pi/2), clamped to [0, 1].
float EaseLoadingRatio(float ratio);
// floor(f x 100 + 0.5).
int32_t LoadingPercent(float fraction);
// The drawn part of a bar picture: width x fraction truncated, at least 1, at most the width.
int32_t LoadingBarWidth(int32_t pictureWidth, float fraction);
// "下載進度 N %".
xString DownloadProgressText(int32_t percent);

struct LoadingInputs
{
    bool LocalMode = false;
    bool FontDownloading = false;
    uint64_t FontReceived = 0;
    DownloadState State = DownloadState::Idle;
    DownloadFailure Failure = DownloadFailure::NoFailure;
    bool ManifestFound = false;
    int64_t TotalBytes = 0;
    uint64_t ReceivedBytes = 0;
    uint64_t CheckedBytes = 0;      // the check's own progress while installed files are compared
    uint64_t CheckTotalBytes = 0;
    int32_t LastFetchProblem = 0;   // how the last failed fetch ended (a FetchResult)
    const char* LastDiskProblem = "";
    bool SelectionRunning = false;  // the version lookup (or a retry of it) is under way
    bool Paused = false;            // the player paused the download
    // The server could not be reached and the client folder is the one last verified.
    bool OfflineOffered = false;
    TransferEstimate Transfer;      // speed and time left, measured by the window
};

// The loading inputs of one consistent snapshot of the download record.
LoadingInputs LoadingInputsOf(const DownloadSnapshot& snapshot);

enum class LoadingPhase : int32_t
{
    Connecting,   // no version yet, or the check is about to start
    Downloading,  // the package or the font is being fetched
    Verifying,    // installed files are compared or a package is unpacked
    Ready,        // the client is complete (or local mode)
    Failed,       // the run ended without a usable client: the player is offered a way on
    Paused,       // the player paused the download: nothing is fetched until it goes on
};

struct LoadingView
{
    LoadingPhase Phase = LoadingPhase::Connecting;
    xString Text;
    float BarFraction = 0.0f;
    bool StartGame = false;  // call the profile's OpenGameWindow on this tick
    // The second line under the bar: speed, time left and bytes while downloading or paused; the
    // reason of a failure ("下載失敗：無法連線到伺服器"), which then stands in for the status text.
    xString Detail;
    FailureReason Reason = FailureReason::None;
    bool CanPause = false;   // the pause offer is shown (downloading)
    bool CanResume = false;  // the continue offer is shown (paused)
    bool CanPlayOffline = false;  // the offer to start the last verified client without the server
};

// "下載失敗：" and the reason in a player's words.
xString FailureText(FailureReason reason);

// The normal mode's view. A run that ended with a failure, or "done" without any manifest to
// compare against, is Failed rather than Ready: nothing was checked, so nothing may start. A
// paused download is Paused whatever its stopped run says; while the check compares installed
// files the bar shows how far it got. While the server cannot be reached (still connecting, or
// failed) and the folder is the one last verified, the second line offers to play offline.
LoadingView ChooseLoadingView(const LoadingInputs& inputs);

// The taskbar button while the loading window is shown: progress only while downloading.
struct TaskbarProgressChoice
{
    bool ShowProgress = false;
    uint32_t Value = 0;  // of 65535
};
TaskbarProgressChoice ChooseTaskbarProgress(const LoadingView& view);

// The update mode (the launcher downloads its own update).
struct UpdateView
{
    xString Status;        // "正在更新微端"
    xString ProgressText;  // "下載進度 N %"
    float BarFraction = 0.0f;
};
UpdateView ChooseUpdateView(uint64_t received, uint64_t total);
// Horizontal start of a text of measured width centred in the window, truncated.
int32_t CenteredTextLeft(int32_t windowWidth, float measuredWidth);
