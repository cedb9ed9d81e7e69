/*
 * Turns a LoadingInputs picture into what the loading window draws. ChooseLoadingView first picks
 * one phase by a fixed precedence, then fills the text, bar fraction and offers for that phase.
 * The bar math runs through LoadingRatio, EaseLoadingRatio and LoadingPercent, with every fraction
 * passed through Clamp01. ChooseTaskbarProgress and LoadingBarWidth derive further values from a
 * finished view, while ChooseUpdateView serves the separate self-update mode.
 */
#include "Launcher/UI/Widgets/LoadingView.h"

#include "Launcher/LauncherShared/Module/Update/DownloadStatus.h"
#include "Launcher/UI/Widgets/TransferText.h"

#include <cmath>

namespace {

float Clamp01(float value)
{
    if (!(value > 0.0f))
        return 0.0f;  // NaN included
    return value > 1.0f ? 1.0f : value;
}

const char16_t* ReasonText(FailureReason reason)
{
    switch (reason) {
    case FailureReason::ServerUnreachable: return u"無法連線到伺服器";
    case FailureReason::NotVerified: return u"無法驗證遊戲檔案";
    case FailureReason::DiskFull: return u"磁碟空間不足";
    case FailureReason::FolderNotWritable: return u"無法寫入遊戲資料夾";
    case FailureReason::Stopped: return u"下載已中斷";
    case FailureReason::GameDataFaulty: return u"遊戲資料有誤，請聯絡客服";
    // Every FailureReason not listed above, None included, shows the missing-data text.
    default: return u"找不到遊戲資料";  // the server has no such files, or no manifest was found
    }
}

float Fraction(uint64_t part, uint64_t whole)
{
    return whole == 0 ? 0.0f : Clamp01(float(double(part) / double(whole)));
}

// Local mode never fails. Otherwise, a recorded failure, or a finished run that found no manifest,
// counts as failed.
bool RunFailed(const LoadingInputs& inputs)
{
    if (inputs.LocalMode)
        return false;
    return inputs.Failure != DownloadFailure::NoFailure || (inputs.State == DownloadState::Done && !inputs.ManifestFound);
}

}  // namespace

float LoadingRatio(uint64_t packageReceived, int64_t packageTotal, uint64_t fontReceived)
{
    const float received = float(packageReceived) + float(fontReceived);
    // The + 1 keeps the divisor above zero when nothing is known yet. Example: 1,000,000 of
    // 5,692,597 package bytes and no font bytes give 1,000,000 / 10,000,000 = 0.1.
    const float total = float(packageTotal) + 1.0f + float(kExpectedFontBytes);
    return Clamp01(received / total);
}

float EaseLoadingRatio(float ratio)
{
    // Continuing the example: sin(0.1 x pi/2) is about 0.156, which LoadingPercent shows as 16.
    return Clamp01(std::sin(Clamp01(ratio) * 1.57079632679f));
}

int32_t LoadingPercent(float fraction)
{
    return int32_t(std::floor(Clamp01(fraction) * 100.0f + 0.5f));
}

int32_t LoadingBarWidth(int32_t pictureWidth, float fraction)
{
    if (pictureWidth <= 0)
        return 0;
    const float scaled = float(pictureWidth) * fraction;
    // Example with a 200-pixel picture: fraction 0.5 draws 100, 0.004 draws 1 rather than 0, and
    // 1.2 draws 200. NaN also ends at 1, since both comparisons are false.
    int32_t width = scaled >= float(pictureWidth) ? pictureWidth : (scaled > 1.0f ? int32_t(scaled) : 1);
    return width;
}

xString FailureText(FailureReason reason)
{
    return xString(u"下載失敗：") + ReasonText(reason);
}

LoadingInputs LoadingInputsOf(const DownloadSnapshot& snapshot)
{
    LoadingInputs inputs;
    inputs.LocalMode = snapshot.LocalMode;
    inputs.State = snapshot.State;
    inputs.Failure = snapshot.Failure;
    inputs.ManifestFound = snapshot.ManifestFound;
    inputs.TotalBytes = snapshot.TotalBytes;
    inputs.ReceivedBytes = snapshot.ReceivedBytes;
    inputs.CheckedBytes = snapshot.CheckedBytes;
    inputs.CheckTotalBytes = snapshot.CheckTotalBytes;
    inputs.LastFetchProblem = snapshot.LastFetchProblem;
    inputs.LastDiskProblem = snapshot.LastDiskProblem;
    return inputs;
}

xString DownloadProgressText(int32_t percent)
{
    return xString(u"下載進度 ") + Utf8ToUtf16(xNarrowString::Printf("%d", int(percent))) + u" %";
}

LoadingView ChooseLoadingView(const LoadingInputs& inputs)
{
    LoadingView view;
    // Local mode is treated as finished whatever the record says, so it reaches Ready unless
    // something ranked above applies.
    const DownloadState state = inputs.LocalMode ? DownloadState::Done : inputs.State;
    const bool downloading = inputs.FontDownloading || (!inputs.LocalMode && inputs.State == DownloadState::Downloading);
    // The precedence is paused, then the version lookup, then failure, then any download, then
    // verifying, then done. With none of these, as with an idle record, Phase keeps its Connecting
    // default.
    if (inputs.Paused) {
        view.Phase = LoadingPhase::Paused;
    } else if (inputs.SelectionRunning) {
        view.Phase = LoadingPhase::Connecting;
    } else if (RunFailed(inputs)) {
        view.Phase = LoadingPhase::Failed;
    } else if (downloading) {
        view.Phase = LoadingPhase::Downloading;
    } else if (state == DownloadState::Verifying) {
        view.Phase = LoadingPhase::Verifying;
    } else if (state == DownloadState::Done) {
        view.Phase = LoadingPhase::Ready;
    }
    switch (view.Phase) {
    case LoadingPhase::Connecting:
        view.Text = u"正在與伺服器連接";
        if (inputs.OfflineOffered) {
            view.Detail = u"無法連線到伺服器，可離線開始遊戲";
            view.CanPlayOffline = true;
        }
        break;
    case LoadingPhase::Downloading: {
        const float ratio = LoadingRatio(inputs.ReceivedBytes, inputs.TotalBytes, inputs.FontReceived);
        view.BarFraction = EaseLoadingRatio(ratio);
        view.Text = DownloadProgressText(LoadingPercent(view.BarFraction));
        // A negative total is passed as 0.
        view.Detail = TransferLine(inputs.Transfer, inputs.ReceivedBytes, uint64_t(inputs.TotalBytes > 0 ? inputs.TotalBytes : 0));
        view.CanPause = !inputs.LocalMode && inputs.State == DownloadState::Downloading;
        break;
    }
    case LoadingPhase::Paused: {
        const float ratio = LoadingRatio(inputs.ReceivedBytes, inputs.TotalBytes, inputs.FontReceived);
        view.BarFraction = EaseLoadingRatio(ratio);
        view.Text = u"下載已暫停";
        // While paused, the measured Transfer is replaced by a default estimate; the byte counts
        // are still passed.
        view.Detail = TransferLine(TransferEstimate(), inputs.ReceivedBytes, uint64_t(inputs.TotalBytes > 0 ? inputs.TotalBytes : 0));
        view.CanResume = true;
        break;
    }
    case LoadingPhase::Verifying:
        view.Text = u"檢查當前版本";
        // The check's own progress; a check that counts nothing (unpacking a fetched package
        // after it) shows it finished.
        view.BarFraction = inputs.CheckTotalBytes != 0 ? Fraction(inputs.CheckedBytes, inputs.CheckTotalBytes) : 1.0f;
        break;
    case LoadingPhase::Ready:
        view.Text = u"加載完成，愉快的玩耍吧！";
        view.BarFraction = 1.0f;
        view.StartGame = !inputs.FontDownloading;
        break;
    case LoadingPhase::Failed:
        view.Reason = ReasonForFailure(inputs.Failure, inputs.LastFetchProblem, inputs.LastDiskProblem);
        view.Text = FailureText(view.Reason);
        // Detail repeats the failure text so the reason shows on the second line, and the offline
        // offer is appended there.
        view.Detail = view.Text;
        // Only a server that could not be reached leaves the verified client usable.
        if (inputs.OfflineOffered && view.Reason == FailureReason::ServerUnreachable) {
            view.Detail += u"，可離線開始遊戲";
            view.CanPlayOffline = true;
        }
        break;
    }
    return view;
}

TaskbarProgressChoice ChooseTaskbarProgress(const LoadingView& view)
{
    TaskbarProgressChoice choice;
    if (view.Phase != LoadingPhase::Downloading)
        return choice;
    choice.ShowProgress = true;
    // Example: a bar at 0.5 gives 32767 of 65535, since the product is truncated, not rounded.
    choice.Value = uint32_t(Clamp01(view.BarFraction) * 65535.0f);
    return choice;
}

UpdateView ChooseUpdateView(uint64_t received, uint64_t total)
{
    UpdateView view;
    view.Status = u"正在更新微端";
    // No easing and no clamping before the bar's own limits; no total yet shows an empty bar.
    view.BarFraction = total != 0 ? float(double(received) / double(total)) : 0.0f;
    view.ProgressText = DownloadProgressText(LoadingPercent(view.BarFraction));
    return view;
}

int32_t CenteredTextLeft(int32_t windowWidth, float measuredWidth)
{
    // Example: a 400-wide window and a 101.5-wide text start at 149. A text wider than the window
    // gives a negative start.
    return int32_t((float(windowWidth) - measuredWidth) / 2.0f);
}
