/*
 * ReportEvent drops every text, and ProgressStageCode turns download progress into a stage code.
 */
#include "Launcher/LauncherShared/Module/Services/EventReporting.h"

#include <cmath>

void ReportEvent(const xNarrowString&)
{
    // No statistics sink is connected in this launcher.
}

xNarrowString ProgressStageCode(bool downloading, bool ready, double fraction)
{
    if (ready)
        return xNarrowString("1013");
    if (!downloading)
        return xNarrowString();
    const double clamped = std::isnan(fraction) ? 0.0 : std::fmin(std::fmax(fraction, 0.0), 1.0);
    // Rounds to the nearest tenth: 0.04 gives 0 and no code, 0.06 gives 1 and "1004", 1.0 gives 10
    // and "1013".
    const int index = int(std::floor(clamped * 10.0 + 0.5));
    if (index < 1)
        return xNarrowString();
    return xNarrowString::Printf("%d", 1003 + index);
}
