#include "Support/FolderLink.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/Windows/Win32Owners.h"

namespace fixture {

namespace {

bool IsReparsePoint(const xString& path)
{
    const DWORD attributes = GetFileAttributesW(Wide(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Wine 8 answers CreateSymbolicLinkW with success but makes nothing; it does list a Unix symbolic
// link to a folder as a directory reparse point, and it starts Unix programs. So under Wine the
// link is made by /bin/ln in the link's folder.
bool MakeUnixLink(const xString& link, const xString& target)
{
    using UnixName = char*(CDECL*)(LPCWSTR);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    auto unixName = kernel ? reinterpret_cast<UnixName>(
                                 reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_unix_file_name")))
                           : nullptr;
    if (!unixName)
        return false;
    char* unixTarget = unixName(Wide(target));
    if (!unixTarget)
        return false;
    const xString folder = link.Substring(0, link.FindLast(u'\\') + 1);
    xString command = u"/bin/ln -s \"" + Utf8ToUtf16(xNarrowString(unixTarget)) + u"\" \"" +
                      link.Substring(folder.Length()) + u"\"";
    HeapFree(GetProcessHeap(), 0, unixTarget);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(L"Z:\\bin\\ln", reinterpret_cast<wchar_t*>(command.Data()), nullptr, nullptr, FALSE, 0, nullptr, Wide(folder),
                        &startup, &process))
        return false;
    KernelHandle processHandle(process.hProcess);
    KernelHandle threadHandle(process.hThread);
    // The handle of a Unix program started by Wine does not wait for that program: the link is
    // looked for until it shows.
    for (int i = 0; i < 200 && !IsReparsePoint(link); ++i)
        Sleep(50);
    return IsReparsePoint(link);
}

// The path in the system's form without a separator at its end.
xString BarePath(const xString& path)
{
    xString system = GetFileSystem().ToSystemFilePath(path);
    while (system.Length() > 3 && (system[system.Length() - 1] == u'\\' || system[system.Length() - 1] == u'/'))
        system = system.Substring(0, system.Length() - 1);
    return system;
}

}  // namespace

bool MakeFolderLink(const xString& link, const xString& target)
{
    const xString linkPath = BarePath(link);
    const xString targetPath = BarePath(target);
    if (CreateSymbolicLinkW(Wide(linkPath), Wide(targetPath),
                            SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
        IsReparsePoint(linkPath))
        return true;
    return MakeUnixLink(linkPath, targetPath);
}

}  // namespace fixture
