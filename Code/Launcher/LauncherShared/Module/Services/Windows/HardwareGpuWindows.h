#pragma once
// The graphics part of the Windows hardware survey: Direct3D 9 adapter, video memory from WMI,
// format checks and whether a Direct3D 11 device can be made. Libraries are loaded at run time.
#include "Launcher/LauncherShared/Module/Services/HardwareSurvey.h"

void GetGpuInfo(HardwareInfo& info, bool windows6OrLater);
