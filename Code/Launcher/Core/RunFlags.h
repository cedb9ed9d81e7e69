#pragma once
// Process-wide run flags: set by start-up and the command line, read by later modules. Local mode
// ("localmode") is DownloadStatus.LocalMode, since the check/download thread reads it.
#include "Engine/Common/xString.h"


extern bool ClientInstall;               // "clientinstall": no taskbar pin, no home-page shortcut
extern xString ForceVersion;             // "forceversion=": client version forced for every server
extern bool UpdatePending;               // a newer launcher is being downloaded: run the splash loop
