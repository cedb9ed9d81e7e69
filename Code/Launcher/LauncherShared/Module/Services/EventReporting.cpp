#include "Launcher/LauncherShared/Module/Services/EventReporting.h"

void ReportEvent(const xNarrowString&)
{
    // No statistics sink is connected in this launcher.
}
