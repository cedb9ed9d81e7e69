#include "Launcher/Core/RunFlags.h"

bool ClientInstall = false;
xString ForceVersion;
bool UpdatePending = false;
