#include "Launcher/LauncherShared/Module/EventReporting.h"

void ReportEvent(const xNarrowString&)
{
    // No statistics sink is connected in this launcher.
}
