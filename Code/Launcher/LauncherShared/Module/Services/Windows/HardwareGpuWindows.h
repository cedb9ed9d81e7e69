#pragma once
// The graphics part of the Windows hardware survey: the Direct3D 9 adapter, video memory from WMI,
// format checks and whether a Direct3D 11 device can be made, asked by the graphics probe process
// (GraphicsProbeWindows.h) so that no graphics driver is loaded into the launcher.
#include "Launcher/LauncherShared/Module/Services/HardwareSurvey.h"

// The program that answers the probe's arguments: the launcher's own executable (its entry point
// sets it). Until it is set the survey leaves the graphics fields empty, so that another program
// linking the survey (a test) never starts itself as a probe it cannot be.
void SetGraphicsProbeProgram(const xString& systemPath);

void GetGpuInfo(HardwareInfo& info, bool windows6OrLater);
