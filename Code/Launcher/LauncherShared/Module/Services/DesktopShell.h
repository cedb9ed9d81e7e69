#pragma once
// The shell's side of the shortcuts: the desktop folder, link files, the taskbar pin and the
// Windows version that decides the pin. The native build has none of them.
#include "Engine/Common/xString.h"

#include <cstdint>

// The user's desktop folder in system form, without a closing separator; empty when unknown.
xString DesktopFolder();
// Writes a shell link at linkPath to target (a path or an address), replacing any file there.
// An empty description or icon is left unset. False when any step fails.
bool WriteShellLinkFile(const xString& linkPath, const xString& target, const xString& description,
                        const xString& iconPath);
// Asks the shell to pin the link to the taskbar; the answer is not examined.
void ShellPinToTaskbar(const xString& linkPath);
// True when the running Windows is at least major.minor (false where it cannot be read).
bool IsOSVersionAtLeast(uint32_t major, uint32_t minor);
