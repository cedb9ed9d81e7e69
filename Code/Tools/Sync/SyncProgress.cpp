#include "SyncProgress.h"

#include "Launcher/LauncherShared/Module/Update/DownloadStatus.h"
#include "Tools/Common/ToolConsole.h"

xNarrowString FormatBytes(double bytes)
{
    static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    int unit = 0;
    while (bytes >= 1024.0 && unit < 4) {
        bytes /= 1024.0;
        ++unit;
    }
    return unit == 0 ? xNarrowString::Printf("%.0f %s", bytes, kUnits[unit]) : xNarrowString::Printf("%.1f %s", bytes, kUnits[unit]);
}

xNarrowString FormatProgress(const ProgressSample& sample, bool withBar)
{
    xNarrowString line = xNarrowString::Printf("%-11s", DownloadStateName(sample.State));
    if (sample.State != DownloadState::Downloading || sample.Total <= 0)
        return line;
    double total = double(sample.Total);
    double received = double(sample.Received) < total ? double(sample.Received) : total;
    double fraction = received / total;
    if (withBar) {
        const int width = 30;
        int filled = int(fraction * width);
        line += " [";
        for (int i = 0; i < width; ++i)
            line += i < filled ? '#' : '.';
        line += "]";
    }
    line.AppendFormat(" %3d%% %s / %s", int(fraction * 100.0), FormatBytes(received).Begin(), FormatBytes(total).Begin());
    if (sample.Seconds > 0.5 && received > 0) {
        double speed = received / sample.Seconds;
        double left = (total - received) / speed;
        line.AppendFormat("  %s/s  ETA %d:%02d", FormatBytes(speed).Begin(), int(left) / 60, int(left) % 60);
    }
    return line;
}

void ProgressDisplay::Update(const ProgressSample& sample)
{
    if (Terminal_) {
        xNarrowString line = "\r" + FormatProgress(sample, true) + "\x1b[K";
        WriteToolText(false, line);
        Drawn_ = true;
        return;
    }
    // Plain output: a line when the state changes and every five seconds while downloading.
    if (!Written_ || sample.State != LastState_ ||
        (sample.State == DownloadState::Downloading && sample.Seconds - LastLine_ >= 5.0)) {
        WriteToolText(false, FormatProgress(sample, false) + "\n");
        Written_ = true;
        LastState_ = sample.State;
        LastLine_ = sample.Seconds;
    }
}

void ProgressDisplay::Finish()
{
    if (Terminal_ && Drawn_)
        WriteToolText(false, "\n");
    Drawn_ = false;
}
