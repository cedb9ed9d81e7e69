// The operating system's entry point hands the module instance and the launcher's windows (the
// skinned windows with game hosting) to LauncherMain.
#include "Launcher/Core/LauncherMain.h"
#include "Launcher/Game/Windows/GameHosting.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    // Lives until the process is terminated: LauncherMain never returns.
    static GameLauncherWindows windows;
    LauncherMain(instance, windows);
    return 0;
}
