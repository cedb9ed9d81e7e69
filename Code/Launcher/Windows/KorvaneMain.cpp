// The operating system's entry point does nothing but hand the module instance to LauncherMain.
#include "Launcher/Core/LauncherMain.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    LauncherMain(instance);
    return 0;
}
