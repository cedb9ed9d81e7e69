/*
 * Windows side of the launcher's install services: one function-local static object answers the
 * path, app-data, file-version, process-list, start, error-box and sleep calls, mostly by
 * forwarding to shared helpers or to Win32.
 */
#include "Engine/Common/FileSystem.h"
#include "Engine/Common/Windows/Win32Owners.h"
#include "Launcher/LauncherShared/Module/Services/Installation.h"
#include "Launcher/LauncherShared/Module/Services/LauncherProcess.h"

#include <tlhelp32.h>

namespace
{
class WindowsInstallSystem : public InstallSystem
{
public:
    xString OwnPath() override { return ModulePath(); }
    xString AppDataFolder() override { return ::AppDataFolder(); }
    bool FileVersion(const xString& path, uint32_t& version) override { return ReadExecutableVersion(path, version); }

    xStringList RunningProcessNames() override
    {
        xStringList names;
        // An empty list, not a failure, is returned when the Toolhelp snapshot of processes cannot
        // be taken.
        KernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        if (!snapshot)
            return names;
        PROCESSENTRY32W entry{};
        // Process32FirstW fails unless dwSize is set to the structure size first.
        entry.dwSize = sizeof(entry);
        for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry))
            names.PushBack(FromWide(entry.szExeFile));
        return names;
    }

    uint32_t StartProcess(const xString& executable, const xString& arguments, const xString& directory) override
    {
        return StartLauncherProcess(executable, arguments, directory);
    }

    bool ShowInstallError(const xString& text, const xString& caption) override
    {
        // True only when the user dismisses the box with OK.
        return MessageBoxExW(nullptr, Wide(text), Wide(caption), MB_OK, 0x800) == IDOK;
    }

    void Sleep(uint32_t milliseconds) override { ::Sleep(milliseconds); }
};
}

InstallSystem& PlatformInstallSystem()
{
    // Built on the first call and shared by every caller after it.
    static WindowsInstallSystem system;
    return system;
}
