/*
 * Windows side of the desktop shell services. It finds the desktop folder, writes a shortcut
 * through the shell link COM object and saves it with IPersistFile, asks the shell to pin a
 * shortcut to the taskbar, and compares the system version that RtlGetVersion reports. Paths are
 * turned to backslashes before they are handed to the shell.
 */
#include "Launcher/LauncherShared/Module/Services/DesktopShell.h"

#include "Engine/Common/Windows/Win32Owners.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace
{
xString ToBackslashes(const xString& path)
{
    // Every "/" is replaced, so "C:/Games/x.exe" becomes "C:\Games\x.exe".
    return path.ReplaceAll(xString(u"/"), xString(u"\\"));
}

// The extended version record RtlGetVersion fills (284 bytes).
using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);

RtlGetVersionFn LookUpRtlGetVersion()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll == nullptr)
        return nullptr;
    return reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
}
}

xString DesktopFolder()
{
    wchar_t folder[MAX_PATH] = {};
    // On failure the result is empty, never a partial path.
    if (!SHGetSpecialFolderPathW(nullptr, folder, CSIDL_DESKTOPDIRECTORY, FALSE))
        return xString();
    return FromWide(folder);
}

bool WriteShellLinkFile(const xString& linkPath, const xString& target, const xString& description,
                        const xString& iconPath)
{
    ComPtr<IShellLinkW> link;
    // CoCreateInstance needs COM to be set up on the calling thread; without it this call fails
    // and the function returns false.
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.ReceiveVoid())))
        return false;
    // A web address is kept as it is; a path gets the system's separators.
    const xString path = target.Find(xString(u"://")) == xString::NotFound ? ToBackslashes(target) : target;
    if (FAILED(link->SetPath(Wide(path))))
        return false;
    // The results of setting the description and the icon are ignored; only SetPath and Save
    // decide the result.
    if (!description.IsEmpty())
        link->SetDescription(Wide(description));
    if (!iconPath.IsEmpty())
        link->SetIconLocation(Wide(ToBackslashes(iconPath)), 0);
    ComPtr<IPersistFile> file = link.As<IPersistFile>();
    if (!file)
        return false;
    return SUCCEEDED(file->Save(Wide(ToBackslashes(linkPath)), TRUE));
}

void ShellPinToTaskbar(const xString& linkPath)
{
    // The shell's result is ignored, so a failed pin goes unnoticed.
    ShellExecuteW(nullptr, L"taskbarpin", Wide(linkPath), nullptr, nullptr, 0);
}

bool IsOSVersionAtLeast(uint32_t major, uint32_t minor)
{
    // The function is looked up once per process.
    static const RtlGetVersionFn rtlGetVersion = LookUpRtlGetVersion();
    if (rtlGetVersion == nullptr)
        return false;
    OSVERSIONINFOEXW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    // Any nonzero status counts as failure, the same as when the function is missing.
    if (rtlGetVersion(&version) != 0)
        return false;
    // For example, 10.0 against (6, 2) is true on the major number, while 6.1 against (6, 2) is
    // false on the minor.
    return version.dwMajorVersion > major || (version.dwMajorVersion == major && version.dwMinorVersion >= minor);
}
