/*
 * Formats byte counts, durations and a text progress bar; the bar uses the other two for its
 * amounts, speed and time left.
 */
#include "Tools/Publishing/ProgressText.h"

#include <cmath>

xNarrowString FormatByteSize(uint64_t bytes)
{
    if (bytes < 1024)
        return xNarrowString::Printf("%u B", unsigned(bytes));
    static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
    double value = double(bytes) / 1024.0;
    int unit = 0;
    // Divides until the value is below 1024 or the unit reaches TiB: 1,572,864 bytes gives 1536
    // KiB, then 1.50 MiB. Beyond TiB the number simply grows.
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    // Two decimals below 10 and one from 10 up, so "1.50 MiB" but "12.3 MiB".
    return xNarrowString::Printf(value < 10.0 ? "%.2f %s" : "%.1f %s", value, kUnits[unit]);
}

xNarrowString FormatDuration(double seconds)
{
    // !(seconds >= 0.0) also rejects NaN; 359999 seconds is 99:59:59, the longest time shown.
    if (!(seconds >= 0.0) || !std::isfinite(seconds) || seconds > 359999.0)
        return xNarrowString("--:--");
    // Rounds to the nearest second: 59.6 becomes 60, shown as "1:00".
    unsigned total = unsigned(seconds + 0.5);
    unsigned hours = total / 3600, minutes = total / 60 % 60, rest = total % 60;
    if (hours)
        return xNarrowString::Printf("%u:%02u:%02u", hours, minutes, rest);
    return xNarrowString::Printf("%u:%02u", minutes, rest);
}

xNarrowString FormatProgressBar(uint64_t done, uint64_t total, double elapsedSeconds, uint32_t barWidth)
{
    // A zero total counts as complete, which avoids dividing by zero and shows a full bar.
    double fraction = total ? double(done) / double(total) : 1.0;
    if (fraction > 1.0)
        fraction = 1.0;
    // Truncates, so 40% of 24 cells (9.6) fills 9.
    uint32_t filled = uint32_t(fraction * barWidth);
    xNarrowString text("[");
    for (uint32_t i = 0; i < barWidth; ++i)
        text.Append(i < filled ? '#' : '.');
    text.AppendFormat("] %3u%%  %s/%s", unsigned(fraction * 100.0), FormatByteSize(done).CStr(),
                      FormatByteSize(total).CStr());
    // Speed and ETA wait for 0.2 s and at least one byte, so speed is never zero. The remaining
    // amount is clamped at zero when `done` passes `total`.
    if (elapsedSeconds > 0.2 && done > 0) {
        double speed = double(done) / elapsedSeconds;
        text.AppendFormat("  %s/s  ETA %s", FormatByteSize(uint64_t(speed)).CStr(),
                          FormatDuration(double(total - (done < total ? done : total)) / speed).CStr());
    }
    return text;
}
