#include "Launcher/Core/RunFlags.h"

std::atomic<bool> LocalMode{false};
bool ClientInstall = false;
xString ForceVersion;
bool UpdatePending = false;
