#pragma once
// Progress display of korvane-sync: a redrawn bar with bytes, speed and time left on a terminal,
// plain lines (at state changes and every few seconds) otherwise.
#include "Engine/Common/xString.h"
#include "Launcher/LauncherShared/Module/Update/DownloadStatus.h"

#include <cstdint>

struct ProgressSample
{
    DownloadState State = DownloadState::Idle;
    uint64_t Received = 0;
    int64_t Total = 0;
    double Seconds = 0.0;  // since the download began
};

// "12.3 MiB" style text.
xNarrowString FormatBytes(double bytes);
// One progress line without line end: state, bar (when asked), bytes, speed and time left.
xNarrowString FormatProgress(const ProgressSample& sample, bool withBar);

class ProgressDisplay
{
public:
    explicit ProgressDisplay(bool terminal) : Terminal_(terminal) {}
    void Update(const ProgressSample& sample);
    void Finish();

private:
    bool Terminal_;
    bool Written_ = false;  // a plain line was written, for LastState_
    DownloadState LastState_ = DownloadState::Idle;
    double LastLine_ = -1e9;
    bool Drawn_ = false;
};
