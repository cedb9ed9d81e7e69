#include "Launcher/LauncherShared/Module/Services/LauncherUpdate.h"

// The update steps are not connected yet: no update is ever found or applied.
bool CheckLauncherUpdate()
{
    return false;
}

bool RunUpdatingMode()
{
    return false;
}

void RunUpdatedMode() {}
