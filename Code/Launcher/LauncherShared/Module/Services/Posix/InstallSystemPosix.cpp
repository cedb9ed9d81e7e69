/*
 * Provides the InstallSystem used by the native build. The path, app-data folder and file version
 * come from the shared engine helpers, and Sleep really waits. No process is ever listed or
 * started, and no error box is shown: StartProcess returns 0 and ShowInstallError returns false.
 */
#include "Engine/Common/FileSystem.h"
#include "Launcher/LauncherShared/Module/Services/Installation.h"

#include <chrono>
#include <thread>

namespace
{
// The native build never installs a launcher: no process list, no process start, no message box.
class PosixInstallSystem : public InstallSystem
{
public:
    xString OwnPath() override { return ModulePath(); }
    xString AppDataFolder() override { return ::AppDataFolder(); }
    bool FileVersion(const xString& path, uint32_t& version) override { return ReadExecutableVersion(path, version); }
    xStringList RunningProcessNames() override { return xStringList(); }
    uint32_t StartProcess(const xString&, const xString&, const xString&) override { return 0; }
    bool ShowInstallError(const xString&, const xString&) override { return false; }
    void Sleep(uint32_t milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
};
}

InstallSystem& PlatformInstallSystem()
{
    // A function-local static is built once on first use, and C++ makes that construction
    // thread-safe.
    static PosixInstallSystem system;
    return system;
}
