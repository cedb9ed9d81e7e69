/*
 * Creates desktop links and the taskbar pin on top of the DesktopShell layer. Link paths are built
 * from the desktop folder, which is empty where there is no shell, and then nothing is written.
 * CreateShortcut first writes the packed game icon next to the launcher so that the link can use
 * it.
 */
#include "Engine/Common/FileSystem.h"
#include "Launcher/LauncherShared/Module/Package/ResourcePack.h"
#include "Launcher/LauncherShared/Module/Services/DesktopShell.h"
#include "Launcher/LauncherShared/Module/Services/Installation.h"

#include <memory>

namespace
{
xString DesktopLink(const xString& name)
{
    const xString desktop = DesktopFolder();
    return desktop.IsEmpty() ? xString() : desktop + u"\\" + name + u".lnk";
}
}

const xString& GetDesktopLinkPath(const xString& shortcutName)
{
    // Built once on the first call, so later calls return that first path whatever name they pass.
    static const xString path = DesktopLink(shortcutName);
    return path;
}

void PinToTaskbar(const xString& shortcutName)
{
    if (IsTaskbarPinSupported(IsOSVersionAtLeast(6, 1), IsOSVersionAtLeast(10, 0)))
        ShellPinToTaskbar(GetDesktopLinkPath(shortcutName));
}

void CreateHomePageShortcut(const xString& shortcutName, const xString& homePageUrl)
{
    const xString link = DesktopLink(shortcutName);
    // An existing link is left untouched, so calling this at every start writes it only once.
    if (!link.IsEmpty() && !GetFileSystem().FileExists(link))
        CreateShortcut(link, homePageUrl, shortcutName);
}

bool CreateShortcut(const xString& linkPath, const xString& target, const xString& description)
{
    const xString icon = GetPathDirectory(ModulePath()) + u"game.ico";
    ByteVector bytes;
    if (FindPackedFile(xString(u"game.ico"), bytes))
    {
        std::unique_ptr<FileHandle> file(GetFileSystem().OpenWrite(icon, false, ShareNone));
        if (file)
            file->Write(bytes.Data(), int64_t(bytes.Size()));
    }
    // The icon is checked on disk, not by whether it was packed, so one written by an earlier run
    // is still used.
    return WriteShellLinkFile(linkPath, target, description, GetFileSystem().FileExists(icon) ? icon : xString());
}
