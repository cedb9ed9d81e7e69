#pragma once
// Whether the resource pack linked into the launcher can build its windows: it loaded and holds
// the layouts of the main frame, the loading window and the game window. A launcher without
// them would run with no window and no way to end it, so start-up tells the player instead.
#include "Engine/Common/xString.h"

inline constexpr const char16_t* kLauncherDamagedText = u"啟動器已損壞，請重新安裝。";

bool LauncherPackUsable();
