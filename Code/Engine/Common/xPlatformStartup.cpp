// The platform start-up step: clock, launcher folder as current directory, file system, log.
#include "Engine/Common/FileSystem.h"
#include "Engine/Common/xEngineContext.h"
#include "Engine/Common/xLog.h"
#include "Engine/Common/xPlatformTime.h"

// Stays null unless a launcher module sets it, and start-up then skips that step.
void (*PlatformReadMacAddressHook)() = nullptr;

namespace
{
xString& BaseDirectoryStorage()
{
    static xString folder;
    return folder;
}
}  // namespace

const xString& BaseDirectory()
{
    return BaseDirectoryStorage();
}

void PlatformStartup()
{
    if (!InitializeClock())
        AssertFailed("QueryPerformanceFrequency( &Frequency )",
                     "..\\..\\Code\\Engine\\Common\\Windows\\xPlatformTimeWindows", 42, nullptr);

    xString& base = BaseDirectoryStorage();
    // The folder is computed and made current only on the first call, and later calls keep it.
    if (base.IsEmpty()) {
        base = LauncherFolder();
        SetProcessCurrentDirectory(base);
    }

    // Without an engine context no file system or log is set up. The clock and folder steps above
    // still run.
    if (!GEngineContext)
        return;
    GEngineContext->FileSystem = &GetFileSystem();
    GEngineContext->Log = CreateLogOutput();
    // The devices are created after the output object is stored in the context, and the hook runs
    // after both.
    CreateLogDevices(GEngineContext->Log);

    if (PlatformReadMacAddressHook)
        PlatformReadMacAddressHook();
}
