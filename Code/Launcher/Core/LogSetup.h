#pragma once
// Where the launcher's log goes: next to an installed launcher, or in the application-data
// folder while it runs from anywhere else.
#include "Engine/Common/xString.h"

// The log's base name: "Launcher" (relative, so it lands in the launcher's folder) when
// executableFolder lies inside appDataFolder + dataFolder or installation is disabled;
// otherwise appDataFolder followed by "OrrLauncher". Folders may use either separator.
xNarrowString ChooseLogName(const xString& appDataFolder, const xString& dataFolder,
                            const xString& executableFolder, bool installEnabled);

// Engine set-up's step: sets GEngineContext->AppName from this process's folders and profile, and
// the application-data log as its fallback.
void ChooseLogName();
