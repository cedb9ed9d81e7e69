// The launcher's "clear" button: asks the profile, reports the events, cleans this launcher's
// own folders.
#include "Launcher/Core/GameProfile.h"
#include "Launcher/LauncherShared/Module/CacheCleaning.h"
#include "Launcher/LauncherShared/Module/ClientFolder.h"
#include "Launcher/LauncherShared/Module/EventReporting.h"

void CleanCache()
{
    if (!Profile().IsCacheCleaningEnabled())
        return;
    ReportEvent("500,CleanCache");
    // Our own client folder: a numbered one belongs to us when another launcher holds "Publish/".
    CleanCacheIn(PackageLauncherFolder(), GetPublishFolder());
    ReportEvent("510,CacheCleaned");
}
