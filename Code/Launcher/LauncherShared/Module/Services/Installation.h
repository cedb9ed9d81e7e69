#pragma once
// Installation of the launcher into the user's application-data folder, and its shortcuts.
#include "Engine/Common/xString.h"

#include <cstdint>
#include <functional>

// What the installer needs of the product.
struct InstallSettings
{
    xString DataFolder;   // below the application-data folder, ends with "/"
    xString ProductCode;  // the installed file's base name
    xString ProductTitle; // the error message's caption starts with it
};

// What the installer does outside the file system; the launcher's is the system itself, tests
// record the calls.
class InstallSystem
{
public:
    virtual ~InstallSystem() = default;
    virtual xString OwnPath() = 0;             // the running executable, from the module
    virtual xString AppDataFolder() = 0;       // ends with "/"
    virtual xStringList RunningProcessNames() = 0;
    // The executable's version resource (ReadExecutableVersion); false when it has none.
    virtual bool FileVersion(const xString& path, uint32_t& version) = 0;
    // The new process's id, 0 when it could not be started.
    virtual uint32_t StartProcess(const xString& executable, const xString& arguments, const xString& directory) = 0;
    // The installer's error message; true when the player confirmed it, false when it could not show.
    virtual bool ShowInstallError(const xString& text, const xString& caption) = 0;
    virtual void Sleep(uint32_t milliseconds) = 0;
};

enum class InstallOutcome
{
    AtInstallLocation,   // nothing to do
    Started,             // the installed copy runs: this process ends
    AlreadyInstalled,    // another installer or the installed copy runs: this process ends
    FlagFileFailed,      // the ".installing" file could not be made: this process ends
    StartFailedReported, // the installed copy did not start and the player saw why: this process ends
    RunInPlace,          // installing failed; the launcher goes on from where it is
};
bool InstallEndsProcess(InstallOutcome outcome);

// Installs and starts the copy when the launcher does not run from its install location.
InstallOutcome RunInstallation(const InstallSettings& settings, InstallSystem& system);
// The launcher's step: RunInstallation over the system; exit() when the outcome ends the process.
void InstallClient(const InstallSettings& settings, const std::function<void()>& exit);

// The desktop shortcut's path: the desktop folder + "\" + shortcut name + ".lnk", computed on
// the first call; empty when the desktop folder is unknown.
const xString& GetDesktopLinkPath(const xString& shortcutName);
// Pins the desktop shortcut to the taskbar on Windows 7 to 8.1 (later ones refuse it).
void PinToTaskbar(const xString& shortcutName);
// A desktop link to the home page, unless a file of its name is there already.
void CreateHomePageShortcut(const xString& shortcutName, const xString& homePageUrl);
// Writes a shell link to target with a description and, when the resource pack has one, the
// game icon written beside the launcher. False when any step fails.
bool CreateShortcut(const xString& linkPath, const xString& target, const xString& description);
// The taskbar pin applies to Windows 7 to 8.1 only.
bool IsTaskbarPinSupported(bool atLeastSeven, bool atLeastTen);
// The system's InstallSystem.
InstallSystem& PlatformInstallSystem();
