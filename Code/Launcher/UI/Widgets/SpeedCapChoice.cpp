/*
 * Keeps a fixed rising ladder of speed caps, steps a cap to its neighbouring rung, and formats a
 * cap in KB/s or MB/s. Stepping looks for the first rung strictly above or below, so a saved value
 * between rungs, say 700 KiB, goes to 1 MiB up or 512 KiB down.
 */
#include "Launcher/UI/Widgets/SpeedCapChoice.h"

namespace {

constexpr uint64_t KiB = 1024, MiB = 1024 * 1024;
const uint64_t kRungs[] = {0,       128 * KiB, 256 * KiB, 512 * KiB, 1 * MiB,  2 * MiB,  3 * MiB,
                           5 * MiB, 8 * MiB,   10 * MiB,  20 * MiB,  50 * MiB, 100 * MiB};
constexpr uint32_t kRungCount = uint32_t(sizeof(kRungs) / sizeof(kRungs[0]));

// value / unit with at most one decimal, the decimal left out when it is 0.
xNarrowString Amount(uint64_t value, uint64_t unit)
{
    // Rounds to the nearest tenth. Example: 1.5 MiB at unit MiB gives (15728640 + 524288) /
    // 1048576 = 15, printed "1.5"; 2 MiB gives 20, printed "2".
    const uint64_t tenths = (value * 10 + unit / 2) / unit;
    if (tenths % 10 == 0)
        return xNarrowString::Printf("%llu", (unsigned long long)(tenths / 10));
    return xNarrowString::Printf("%llu.%llu", (unsigned long long)(tenths / 10), (unsigned long long)(tenths % 10));
}

}  // namespace

const uint64_t* SpeedCapRungs(uint32_t& count)
{
    count = kRungCount;
    return kRungs;
}

uint64_t StepSpeedCap(uint64_t bytesPerSecond, bool up)
{
    if (up) {
        for (uint32_t i = 0; i < kRungCount; ++i)
            if (kRungs[i] > bytesPerSecond)
                return kRungs[i];
        // At or above the top rung the value comes back unchanged.
        return bytesPerSecond;
    }
    for (uint32_t i = kRungCount; i-- > 0;)
        if (kRungs[i] < bytesPerSecond)
            return kRungs[i];
    // Going down from 0 gives 0 again.
    return bytesPerSecond;
}

xString SpeedCapText(uint64_t bytesPerSecond)
{
    if (bytesPerSecond == 0)
        return xString(u"不限速");
    // Below 1 MB/s in KB/s, as the download's own speed is shown.
    const bool megabytes = bytesPerSecond >= MiB;
    // The threshold is 1 MiB, so 1023 KiB still shows in KB/s.
    const xNarrowString text = megabytes ? Amount(bytesPerSecond, MiB) + " MB/s" : Amount(bytesPerSecond, KiB) + " KB/s";
    return Utf8ToUtf16(text);
}
