#pragma once
// Login arguments on the command line ask for a client version selection before any window
// exists. The version lookup may wait on the resource server for a long time, and a launcher
// without a window cannot be closed; so the request is kept here and the windows run it once the
// loading window shows it (and keeps it responsive while the lookup pauses).
#include "Engine/Common/xString.h"

// Records a selection request; a later one replaces an earlier one.
void RequestClientVersionSelection(const xString& requested);
// Takes the waiting request, if any.
bool TakePendingSelection(xString& requested);
