#include "Launcher/LauncherShared/Module/Services/DesktopShell.h"

// No desktop shell here: no folder, no links, no pin, no Windows version.
xString DesktopFolder()
{
    return xString();
}

bool WriteShellLinkFile(const xString&, const xString&, const xString&, const xString&)
{
    return false;
}

void ShellPinToTaskbar(const xString&) {}

bool IsOSVersionAtLeast(uint32_t, uint32_t)
{
    return false;
}
