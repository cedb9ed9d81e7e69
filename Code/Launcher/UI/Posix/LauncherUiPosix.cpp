#include "Launcher/UI/LauncherUi.h"

// The native build runs the tools and the tests; it has no windows.
void CreateLauncherApplication(void*) {}
void BuildLauncherWindows() {}
void BuildSplashWindow() {}
void TickLauncherWindows(float) {}
void TickSplashWindow(float) {}
