#pragma once
// Process-wide run flags: set by start-up and the command line, read by later modules.
#include "Engine/Common/xString.h"

#include <atomic>
#include <cstdint>

extern std::atomic<bool> LocalMode;      // "localmode": no check or download, the game starts at once
extern bool ClientInstall;               // "clientinstall": no taskbar pin, no home-page shortcut
extern xString ForceVersion;             // "forceversion=": client version forced for every server
extern bool UpdatePending;               // a newer launcher is being downloaded: run the splash loop
