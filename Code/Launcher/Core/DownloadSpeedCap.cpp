#include "Launcher/Core/DownloadSpeedCap.h"

#include "Engine/Common/xLog.h"
#include "Launcher/Core/LauncherSettings.h"
#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"

void ApplyDownloadSpeedCap(uint64_t bytesPerSecond)
{
    // One token bucket for every download connection; running transfers take the new rate at once.
    SetDownloadSpeedLimit(bytesPerSecond);
    KLOG("Download speed cap: %llu bytes/s", (unsigned long long)bytesPerSecond);
}

uint64_t AppliedDownloadSpeedCap()
{
    return GetDownloadSpeedLimit();
}

void ApplySavedDownloadSpeedCap()
{
    ApplyDownloadSpeedCap(ParseSpeedCap(ReadSettingsFile()));
}
