// The operating system's entry point hands the module instance and the launcher's windows (the
// skinned windows with game hosting) to LauncherMain, unless the launcher was started as the
// hardware survey's graphics probe.
#include "Engine/Common/FileSystemPlatform.h"
#include "Engine/Common/Windows/Win32Owners.h"
#include "Launcher/Core/CommandLine.h"
#include "Launcher/Core/LauncherMain.h"
#include "Launcher/Game/Windows/GameHosting.h"
#include "Launcher/LauncherShared/Module/Services/GraphicsProbeReport.h"
#include "Launcher/LauncherShared/Module/Services/Windows/GraphicsProbeWindows.h"
#include "Launcher/LauncherShared/Module/Services/Windows/HardwareGpuWindows.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    bool direct3d11 = false;
    if (IsGraphicsProbeCommand(xCommandLine(FromWide(GetCommandLineW()), true).Tokens, direct3d11))
        return RunGraphicsProbe(direct3d11);
    SetGraphicsProbeProgram(QueryModulePath());
    // Lives until the process is terminated: LauncherMain never returns.
    static GameLauncherWindows windows;
    LauncherMain(instance, windows);
    return 0;
}
