#include "Launcher/LauncherShared/Module/Services/FontInstall.h"

#include "Engine/Common/Windows/Win32Owners.h"
#include "Engine/Common/FileSystemPlatform.h"

#include <shlobj.h>

// The Windows fonts folder as a forward-slash directory path, or an empty string when the shell
// cannot give it.
xString SystemFontsFolder()
{
    wchar_t buffer[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, buffer, CSIDL_FONTS, FALSE))
        return xString();
    return ForwardDirectoryPath(FromWide(buffer));
}
