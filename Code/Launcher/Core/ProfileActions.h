#pragma once
// What the command line and the windows start in the modules below, with this launcher's profile
// settings, run flags and event sink filled in.
#include "Engine/Common/xString.h"

// Version selection for the profile's server id and resource address, with the forced version
// of the command line.
void SelectClientVersionForProfile(const xString& requested);

// The "clear" button: when the profile allows it, reports the events and cleans this launcher's
// own folders (the check/download thread is stopped and waited for first).
void CleanCache();
