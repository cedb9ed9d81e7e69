#include "Launcher/LauncherShared/Module/Services/LauncherUpdate.h"

// This launcher never finds or applies an update of itself.
bool CheckLauncherUpdate()
{
    return false;
}

bool RunUpdatingMode()
{
    return false;
}

void RunUpdatedMode() {}
