#pragma once
// Installation of the launcher into the user's application-data folder, and its shortcuts.
#include "Engine/Common/xString.h"

// Installs and restarts a launcher that does not run from its install location (may end the
// process); returns otherwise.
void InstallClient();
// The desktop shortcut's path; empty when it cannot be determined.
const xString& GetDesktopLinkPath();
void PinToTaskbar();
void CreateHomePageShortcut();
