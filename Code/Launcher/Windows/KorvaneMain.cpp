// The operating system's entry point hands the module instance and the UI layer's windows to
// LauncherMain.
#include "Launcher/Core/LauncherMain.h"
#include "Launcher/UI/Windows/UiLauncherWindows.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    // Lives until the process is terminated: LauncherMain never returns.
    static UiLauncherWindows windows;
    LauncherMain(instance, windows);
    return 0;
}
