/*
 * Formats transfer progress as text. FormatByteSize and FormatDuration build the amounts, the bar
 * wraps them, and FormatProgressLine adds the label and detail. ProgressDisplay keeps the last
 * label, tenth and draw time, so repeated Update calls decide whether anything is written. Finish
 * closes a terminal line.
 */
#include "Tools/Common/ProgressText.h"

#include <cmath>

xNarrowString FormatByteSize(uint64_t bytes)
{
    // For example, 3,145,728 bytes divides to 3072 KiB, then to 3.0 MiB. That is below 10, so it
    // prints "3.00 MiB".
    if (bytes < 1024)
        return xNarrowString::Printf("%u B", unsigned(bytes));
    static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
    double value = double(bytes) / 1024.0;
    int unit = 0;
    // The loop stops at TiB, so larger sizes print as many TiB.
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    return xNarrowString::Printf(value < 10.0 ? "%.2f %s" : "%.1f %s", value, kUnits[unit]);
}

xNarrowString FormatDuration(double seconds)
{
    // !(seconds >= 0) also catches NaN. The upper limit, 99:59:59, keeps the hours at two digits.
    if (!(seconds >= 0.0) || !std::isfinite(seconds) || seconds > 359999.0)
        return xNarrowString("--:--");
    unsigned total = unsigned(seconds + 0.5);
    unsigned hours = total / 3600, minutes = total / 60 % 60, rest = total % 60;
    if (hours)
        return xNarrowString::Printf("%u:%02u:%02u", hours, minutes, rest);
    return xNarrowString::Printf("%u:%02u", minutes, rest);
}

namespace {

double Fraction(uint64_t done, uint64_t total)
{
    // A zero total counts as complete, and done above total is clamped to 100%.
    double fraction = total ? double(done) / double(total) : 1.0;
    return fraction > 1.0 ? 1.0 : fraction;
}

}  // namespace

xNarrowString FormatProgressAmounts(uint64_t done, uint64_t total, double elapsedSeconds)
{
    xNarrowString text = xNarrowString::Printf("%3u%%  %s/%s", unsigned(Fraction(done, total) * 100.0),
                                               FormatByteSize(done).CStr(), FormatByteSize(total).CStr());
    // Speed is shown only after 0.2 s and some progress, so there is no division by zero or wild
    // first estimate. The time left uses the remaining bytes clamped at zero, so done greater than
    // total cannot wrap.
    if (elapsedSeconds > 0.2 && done > 0) {
        double speed = double(done) / elapsedSeconds;
        text.AppendFormat("  %s/s  ETA %s", FormatByteSize(uint64_t(speed)).CStr(),
                          FormatDuration(double(total - (done < total ? done : total)) / speed).CStr());
    }
    return text;
}

xNarrowString FormatProgressBar(uint64_t done, uint64_t total, double elapsedSeconds, uint32_t barWidth)
{
    uint32_t filled = uint32_t(Fraction(done, total) * barWidth);
    xNarrowString text("[");
    for (uint32_t i = 0; i < barWidth; ++i)
        text.Append(i < filled ? '#' : '.');
    text += "] ";
    text += FormatProgressAmounts(done, total, elapsedSeconds);
    return text;
}

xNarrowString FormatProgressLine(const ProgressSample& sample, bool withBar)
{
    xNarrowString line;
    if (!sample.Label.IsEmpty())
        line = xNarrowString::Printf("%-11s", sample.Label.CStr());
    if (sample.Total > 0) {
        if (!line.IsEmpty())
            line += " ";
        line += withBar ? FormatProgressBar(sample.Done, sample.Total, sample.Seconds)
                        : FormatProgressAmounts(sample.Done, sample.Total, sample.Seconds);
    }
    if (!sample.Detail.IsEmpty())
        line += "  " + sample.Detail;
    return line;
}

void ProgressDisplay::Update(const ProgressSample& sample)
{
    const bool labelChanged = !Started_ || sample.Label != LastLabel_;
    // For example, 45 of 100 done gives tenth 4. Reaching the total gives 10.
    const uint64_t tenth = sample.Total ? (sample.Done >= sample.Total ? 10 : sample.Done * 10 / sample.Total) : 0;
    const bool finished = sample.Total > 0 && sample.Done >= sample.Total;
    Started_ = true;
    LastLabel_ = sample.Label;
    if (Terminal_) {
        // On a terminal it redraws at most every 0.1 s of sample time, but a new label or finished
        // work always draws. \r returns to the line start, and \x1b[K erases what a longer earlier
        // line left.
        if (!labelChanged && !finished && sample.Seconds - LastDraw_ < 0.1)
            return;
        LastDraw_ = sample.Seconds;
        WriteToolText(Stream_, "\r" + FormatProgressLine(sample, true) + "\x1b[K");
        Drawn_ = true;
        return;
    }
    // Off a terminal a line is written only for a new label or a higher tenth, so a log gets at
    // most about ten lines per label.
    if (labelChanged || tenth > LastTenth_) {
        WriteToolText(Stream_, FormatProgressLine(sample, false) + "\n");
        LastTenth_ = tenth;
    }
}

void ProgressDisplay::Finish()
{
    if (Terminal_ && Drawn_)
        WriteToolText(Stream_, "\n");
    Drawn_ = false;
}
