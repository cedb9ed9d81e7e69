#include "Launcher/Core/DownloadSpeedCap.h"

#include "Engine/Common/xLog.h"
#include "Launcher/Core/LauncherSettings.h"

#include <atomic>

namespace {

// Read by the download threads, written by the user-interface thread.
std::atomic<uint64_t> AppliedCap{0};

}  // namespace

void ApplyDownloadSpeedCap(uint64_t bytesPerSecond)
{
    AppliedCap.store(bytesPerSecond);
    KLOG("Download speed cap: %llu bytes/s", (unsigned long long)bytesPerSecond);
}

uint64_t AppliedDownloadSpeedCap()
{
    return AppliedCap.load();
}

void ApplySavedDownloadSpeedCap()
{
    ApplyDownloadSpeedCap(ParseSpeedCap(ReadSettingsFile()));
}
