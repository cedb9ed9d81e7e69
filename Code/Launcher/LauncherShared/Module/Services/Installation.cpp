/*
 * Decides whether the running launcher must install itself and, if so, does it. RunInstallation
 * compares the running path with the install location; elsewhere it marks the install with flag
 * files in the install folder, copies itself there, checks the copy's version and starts the copy
 * with the auto-login key. The open ".installing" handle is the one piece of shared state:
 * RunInstallation opens it, and CloseInstallingFlag releases it on each path that returns after
 * the copy step. InstallClient runs all this over the platform's InstallSystem and calls exit for
 * the outcomes that end the process.
 */
#include "Launcher/LauncherShared/Module/Services/Installation.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/Services/EventReporting.h"
#include "Launcher/LauncherShared/Module/Services/InstallationRules.h"

#include <memory>

namespace
{
const char16_t* const InstallErrorText = u"微端安裝錯誤，請重新下載微端";

// The ".installing" flag file stays open without sharing until this installer ends.
std::unique_ptr<FileHandle> InstallingFlag;

// Closes the held flag file and clears the pointer; with no flag held it does nothing, so every
// failure path may call it without checking.
void CloseInstallingFlag()
{
    if (InstallingFlag)
        InstallingFlag->Close();
    InstallingFlag.reset();
}

// The count includes any process with this launcher's own file name, so a count of 1 is taken as
// this process alone and only 2 or more stops the install.
bool OtherInstallerRuns(InstallSystem& system, const xString& ownFileName, const xString& installExe)
{
    const uint32_t count =
        CountInstallerProcesses(system.RunningProcessNames(), ownFileName, GetLastPathComponent(installExe));
    if (count <= 1)
        return false;
    KLOG("Already installed %d", int(count));
    return true;
}

// Copies the launcher to the install location; null when the copy there is this launcher's
// version, otherwise why not.
const char* CheckInstalledCopy(InstallSystem& system, const xString& installExe, const xString& ownPath)
{
    // When the copy fails and a file is already there, the message says that file is not this
    // launcher, for example an older launcher that is running and cannot be overwritten.
    if (!CopyFileChecked(installExe, ownPath))
        return GetFileSystem().FileExists(installExe) ? "the copy failed; the file there is not this launcher"
                                                       : "the copy failed";
    uint32_t own = 0;
    uint32_t copy = 0;
    // A copy that reports success is still compared by version resource. A file without one counts
    // as a problem, like a different version.
    if (!system.FileVersion(ownPath, own) || !system.FileVersion(installExe, copy))
        return "the version resource cannot be read";
    if (own != copy)
        return "the copy's version resource differs from this launcher's";
    return nullptr;
}

// If the error message cannot be shown, the launcher goes on from where it is rather than ending
// unseen. After the player confirms it, the flag is released and a 10-second pause comes before
// the ending outcome.
InstallOutcome ReportStartFailure(const InstallSettings& settings, InstallSystem& system)
{
    ReportEvent("560,InstallFailed");
    KLOG("InstallFailed");
    if (!system.ShowInstallError(xString(InstallErrorText), settings.ProductTitle + u"微端"))
        return InstallOutcome::RunInPlace;
    CloseInstallingFlag();
    system.Sleep(10000);
    return InstallOutcome::StartFailedReported;
}
}

// Only AtInstallLocation and RunInPlace let the launcher continue; every other outcome ends the
// process.
bool InstallEndsProcess(InstallOutcome outcome)
{
    return outcome != InstallOutcome::AtInstallLocation && outcome != InstallOutcome::RunInPlace;
}

InstallOutcome RunInstallation(const InstallSettings& settings, InstallSystem& system)
{
    const xString ownPath = ToForwardSlashes(system.OwnPath());
    xString installExe = InstallLocation(system.AppDataFolder(), settings.DataFolder, settings.ProductCode);
    // This is the normal start of an installed copy. Case and slash direction are ignored.
    if (IsSameFilePath(installExe, ownPath))
        return InstallOutcome::AtInstallLocation;
    const xString ownFileName = GetLastPathComponent(ownPath);
    const xString ownBaseName = GetBaseFileName(ownPath);
    xString installDir = GetPathDirectory(installExe);
    // Both flag names come from the running file's base name, so installers under different names
    // use different flags.
    const xString installing = installDir + ownBaseName + u".installing";
    const xString installed = installDir + ownBaseName + u".install";

    FileSystem& files = GetFileSystem();
    // A leftover ".installing" file from an installer that ended does not block: the running
    // processes decide.
    if (files.FileExists(installing) && OtherInstallerRuns(system, ownFileName, installExe))
        return InstallOutcome::AlreadyInstalled;

    // When the folder still does not exist afterwards, the else branch installs beside the running
    // launcher instead, and no flag file is held on that path.
    MakeDirectory(installDir, true);
    if (files.DirectoryExists(installDir))
    {
        files.OpenWrite(installed, false, ShareRead);  // made empty and closed at once
        // Opening without sharing makes the same open fail for a second installer while this one
        // holds it. That installer then ends with FlagFileFailed.
        InstallingFlag = files.OpenWrite(installing, false, ShareNone);
        if (!InstallingFlag)
        {
            KLOG("InstallFlagFile Failed");
            return InstallOutcome::FlagFileFailed;
        }
    }
    else
    {
        // For example, running C:/Downloads/game_abc.exe with product code Game installs to
        // C:/Downloads/Game.exe.
        installDir = GetPathDirectory(ownPath);
        installExe = installDir + settings.ProductCode + u".exe";
        // The fallback copy would be this very file: starting it would install it again, forever.
        if (IsSameFilePath(installExe, ownPath))
        {
            KLOG("InstallFailed: the install folder %s cannot be made and the launcher already runs as %s",
                 Utf16ToUtf8(GetPathDirectory(InstallLocation(system.AppDataFolder(), settings.DataFolder,
                                                              settings.ProductCode)))
                     .CStr(),
                 Utf16ToUtf8(ownPath).CStr());
            ReportEvent("570,InstallFileError");
            system.ShowInstallError(xString(InstallErrorText), settings.ProductTitle + u"微端");
            return InstallOutcome::RunInPlace;
        }
    }

    // A copy that failed may leave an older launcher at the install location (a running one cannot
    // be overwritten): only a complete copy of this very version is started as installed.
    const char* copyProblem = CheckInstalledCopy(system, installExe, ownPath);
    // On any copy problem the flag is released and the launcher continues uninstalled, with the
    // reason logged.
    if (copyProblem)
    {
        CloseInstallingFlag();
        ReportEvent("570,InstallFileError");
        KLOG("InstallFailed");
        KLOG("%s: %s", Utf16ToUtf8(installExe).CStr(), copyProblem);
        return InstallOutcome::RunInPlace;
    }

    // The key comes from this launcher's base name. Without one the argument text is empty and the
    // copy starts with no arguments.
    const xString arguments = InstallArguments(InstallKeyFromBaseName(ownBaseName));
    if (system.StartProcess(installExe, arguments, installDir) == 0)
        return ReportStartFailure(settings, system);
    ReportEvent("550,Installed");
    KLOG("Installed");
    CloseInstallingFlag();
    // The flag is released before the one-second pause and the Started outcome that ends this
    // process.
    system.Sleep(1000);
    return InstallOutcome::Started;
}

void InstallClient(const InstallSettings& settings, const std::function<void()>& exit)
{
    if (InstallEndsProcess(RunInstallation(settings, PlatformInstallSystem())))
        exit();
}

// Both flags are version thresholds, so this is true for 7 up to but not including 10.
bool IsTaskbarPinSupported(bool atLeastSeven, bool atLeastTen)
{
    return atLeastSeven && !atLeastTen;
}
