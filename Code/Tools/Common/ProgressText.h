#pragma once
// The progress text of the command-line tools: amounts, speed and time left, with or without a
// bar, and a display that redraws one line on a terminal or writes plain lines otherwise.
#include "Tools/Common/ToolConsole.h"

#include <cstdint>

// "512 B", "3.00 MiB", "12.3 MiB".
xNarrowString FormatByteSize(uint64_t bytes);
// "H:MM:SS" or "M:SS"; "--:--" when unknown (negative or not finite).
xNarrowString FormatDuration(double seconds);
// " 40%  4.00 MiB/10.0 MiB  2.00 MiB/s  ETA 0:03"; speed and time left appear once some time has
// passed.
xNarrowString FormatProgressAmounts(uint64_t done, uint64_t total, double elapsedSeconds);
// "[#########...............] " followed by the amounts.
xNarrowString FormatProgressBar(uint64_t done, uint64_t total, double elapsedSeconds, uint32_t barWidth = 24);

struct ProgressSample
{
    xNarrowString Label;   // shown first when given (a state name)
    uint64_t Done = 0;
    uint64_t Total = 0;    // 0: no amounts to show yet
    double Seconds = 0.0;  // since the work began
    xNarrowString Detail;  // shown after the amounts ("3/10 files")
};

// The sample as one line without line end.
xNarrowString FormatProgressLine(const ProgressSample& sample, bool withBar);

// On a terminal one line redrawn in place (at most ten times a second, and whenever the label
// changes or the work is done); otherwise a plain line whenever the label changes or another
// tenth of the work is done.
class ProgressDisplay
{
public:
    ProgressDisplay(ToolStream stream, bool terminal) : Stream_(stream), Terminal_(terminal) {}
    void Update(const ProgressSample& sample);
    // Ends a line drawn on a terminal.
    void Finish();

private:
    ToolStream Stream_;
    bool Terminal_;
    bool Started_ = false;
    xNarrowString LastLabel_;
    uint64_t LastTenth_ = 0;
    double LastDraw_ = 0.0;
    bool Drawn_ = false;
};
