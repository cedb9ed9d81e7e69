/*
 * Formats speeds, byte sizes and time left as UTF-16 text in 1024-based units, and joins whichever
 * of them are known into one line. Each unit switch tests the value as it will be printed after
 * rounding, so for example 1023.6 KiB never prints as "1024 KB".
 */
#include "Launcher/UI/Widgets/TransferText.h"

#include <cmath>

namespace {

constexpr double kKilo = 1024.0;
constexpr double kMega = 1024.0 * 1024.0;
constexpr double kGiga = 1024.0 * 1024.0 * 1024.0;

xString Narrow(const xNarrowString& text)
{
    return Utf8ToUtf16(text);
}

}  // namespace

xString SpeedText(double bytesPerSecond)
{
    // Negative values and NaN (whose comparison is false) show as 0 KB/s.
    if (!(bytesPerSecond > 0.0))
        bytesPerSecond = 0.0;
    // Rounded as shown: 1023.6 KB/s is already "1.0 MB/s".
    if (std::floor(bytesPerSecond / kKilo + 0.5) < 1024.0)
        return Narrow(xNarrowString::Printf("%.0f KB/s", bytesPerSecond / kKilo));
    return Narrow(xNarrowString::Printf("%.1f MB/s", bytesPerSecond / kMega));
}

xString ByteSizeText(uint64_t bytes)
{
    const double value = double(bytes);
    if (std::floor(value / kKilo + 0.5) < 1024.0)
        return Narrow(xNarrowString::Printf("%.0f KB", value / kKilo));
    // The GB switch comes at 1000 rounded MB, so 999.6 MiB prints as "1.0 GB" rather than "1000
    // MB".
    if (std::floor(value / kMega + 0.5) < 1000.0)
        return Narrow(xNarrowString::Printf("%.0f MB", value / kMega));
    return Narrow(xNarrowString::Printf("%.1f GB", value / kGiga));
}

xString TimeLeftText(double seconds)
{
    // The cap keeps the hours at two digits at most.
    constexpr double kLongest = 99.0 * 3600.0 + 59.0 * 60.0 + 59.0;
    if (!(seconds > 0.0))
        seconds = 0.0;
    if (seconds > kLongest)
        seconds = kLongest;
    // Rounded up, so 41.2 seconds shows "0:42".
    const uint32_t whole = uint32_t(std::ceil(seconds));
    const uint32_t hours = whole / 3600, minutes = whole / 60 % 60, rest = whole % 60;
    if (hours > 0)
        return xString(u"剩餘 ") + Narrow(xNarrowString::Printf("%u:%02u:%02u", hours, minutes, rest));
    return xString(u"剩餘 ") + Narrow(xNarrowString::Printf("%u:%02u", minutes, rest));
}

xString TransferLine(const TransferEstimate& estimate, uint64_t received, uint64_t total)
{
    xString line;
    const auto add = [&line](const xString& part) {
        // Separators go only between parts, so an empty estimate yields an empty line.
        if (!line.IsEmpty())
            line += u"   ";
        line += part;
    };
    if (estimate.HasSpeed)
        add(SpeedText(estimate.BytesPerSecond));
    if (estimate.HasTimeLeft)
        add(TimeLeftText(estimate.SecondsLeft));
    // A total of 0 leaves out the size part, and received is clamped so the shown progress never
    // exceeds the total.
    if (total > 0)
        add(ByteSizeText(received < total ? received : total) + u" / " + ByteSizeText(total));
    return line;
}
