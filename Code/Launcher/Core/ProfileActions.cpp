#include "Launcher/Core/ProfileActions.h"

#include "Launcher/Core/GameProfile.h"
#include "Launcher/Core/RunFlags.h"
#include "Launcher/LauncherShared/Module/ClientFolder/CacheCleaning.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFolder.h"
#include "Launcher/LauncherShared/Module/Services/EventReporting.h"
#include "Launcher/LauncherShared/Module/Update/VersionSelection.h"

void SelectClientVersionForProfile(const xString& requested)
{
    GameProfile& profile = Profile();
    VersionSelectionRequest request;
    request.Requested = requested;
    request.Forced = ForceVersion;
    request.ResourceBaseUrl = profile.GetResourceBaseUrl();
    request.Sid = profile.SidString;
    request.ReportEvent = &ReportEvent;
    SelectClientVersion(request);
}

void CleanCache()
{
    if (!Profile().IsCacheCleaningEnabled())
        return;
    ReportEvent("500,CleanCache");
    // Our own client folder: a numbered one belongs to us when another launcher holds "Publish/".
    CleanCacheIn(PackageLauncherFolder(), GetPublishFolder());
    ReportEvent("510,CacheCleaned");
}
