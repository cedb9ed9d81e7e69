/*
 * Builds the settings of the shared version-selection, cache, login, font, install, update and
 * shortcut modules, then starts them or hands them back. The values come from the game profile,
 * the deployment constants and the run flags. Each function reads Profile() when it is called, so
 * changes made after start-up reach later calls. The install and launcher-update paths are given
 * ExitLauncher as their way to end the process, so the client-folder lock is closed before
 * termination. CleanCache only touches files after the check/download thread has stopped.
 */
#include "Launcher/Core/ProfileActions.h"

#include "DeploySettings.h"
#include "Engine/Common/FileSystem.h"
#include "Engine/Common/xEngineContext.h"
#include "Engine/Common/xLog.h"
#include "Engine/Common/xPlatformTime.h"
#include "Launcher/Core/ClientArguments.h"
#include "Launcher/Core/GameProfile.h"
#include "Launcher/Core/LauncherMain.h"
#include "Launcher/Core/RunFlags.h"
#include "Launcher/LauncherShared/Module/ClientFolder/CacheCleaning.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFolder.h"
#include "Launcher/LauncherShared/Module/Services/AutoLogin.h"
#include "Launcher/LauncherShared/Module/Services/EventReporting.h"
#include "Launcher/LauncherShared/Module/Services/FontInstall.h"
#include "Launcher/LauncherShared/Module/Services/DesktopShell.h"
#include "Launcher/LauncherShared/Module/Services/Installation.h"
#include "Launcher/LauncherShared/Module/Services/LauncherUpdate.h"
#include "Launcher/LauncherShared/Module/Services/LauncherUpdateRules.h"
#include "Launcher/LauncherShared/Module/Services/MacAddress.h"
#include "Launcher/LauncherShared/Module/Services/PublisherSignature.h"
#include "Launcher/LauncherShared/Module/Update/DownloadThread.h"
#include "Launcher/LauncherShared/Module/Update/VersionSelection.h"

VersionSelectionRequest ProfileSelectionRequest(const xString& requested)
{
    GameProfile& profile = Profile();
    VersionSelectionRequest request;
    request.Requested = requested;
    request.Forced = ForceVersion;
    request.ResourceBaseUrl = profile.GetResourceBaseUrl();
    request.ResourceBaseUrls = profile.GetResourceBaseUrls();
    request.Sid = profile.SidString;
    // The event sink goes along as a function pointer, so the worker running the selection reports
    // through the same ReportEvent.
    request.ReportEvent = &ReportEvent;
    // The publisher that signs the game also seals the version file and signs the version index.
    const PublisherIdentity publisher = ConfiguredPublisher();
    request.PublisherPinned = ConfiguredSignedUpdates();
    request.Publisher = publisher.Sha256;
    return request;
}

bool CleanCache()
{
    // A profile that disables cleaning counts as success: nothing is reported, stopped or removed.
    if (!Profile().IsCacheCleaningEnabled())
        return true;
    ReportEvent("500,CleanCache");
    // The thread must be stopped before any file is removed; on timeout nothing is cleaned and the
    // "510" event is never sent.
    if (!StopDownloadThreadWithin(kCleanCacheStopMilliseconds)) {
        KLOG_ERROR("Cache cleaning given up: the download did not stop within %u s",
                   unsigned(kCleanCacheStopMilliseconds / 1000));
        return false;
    }
    // Our own client folder: a numbered one belongs to us when another launcher holds "Publish/".
    // Logs count as ours only when this run writes its log beside the launcher (a relative name);
    // otherwise the launcher folder holds none of them.
    const xString logName = GEngineContext ? Utf8ToUtf16(GEngineContext->AppName) : xString();
    // Example: AppName "Launcher" has no separator and is passed as the log to clean. An
    // application-data name such as "C:/Data/OrrLauncher" has one, so an empty name is passed
    // instead.
    const bool logBesideLauncher =
        logName.FindLast(u'/') == xString::NotFound && logName.FindLast(u'\\') == xString::NotFound;
    CleanCacheIn(PackageLauncherFolder(), GetPublishFolder(), logBesideLauncher ? logName : xString());
    ReportEvent("510,CacheCleaned");
    return true;
}

xString RunLauncherAutoLogin(const xString& key)
{
    AutoLoginSettings settings;
    settings.TokenLoginUrl = Profile().GetTokenLoginUrl();
    settings.AdminServer = Deploy::kAdminServer;
    return RunAutoLogin(key, settings);
}

ActivationLogin CurrentActivationLogin()
{
    ActivationLogin login;
    // The account id and token are held as UTF-8 and converted here; the promotion code already
    // comes as UTF-16 from the argument map.
    login.Uid = Utf8ToUtf16(L_UidString);
    const auto promoteCode = ClientArgumentMap.Find(xString(u"promotecode"));
    if (promoteCode != ClientArgumentMap.End())
        login.PromoteCode = promoteCode->Value;
    login.Token = Utf8ToUtf16(LoginToken);
    return login;
}

void QueueLauncherActivationRecord()
{
    // The record's address is the deployment's statistics server followed by "/BoxActiveRec".
    QueueActivationRecord(CurrentActivationLogin(), xNarrowString(Deploy::kStatisticsServer) + "/BoxActiveRec");
}

void StartLauncherFontInstall()
{
    FontInstallSettings settings;
    settings.ResourceBaseUrl = Profile().GetResourceBaseUrl();
    settings.LauncherFolder = LauncherFolder();
    settings.SystemFontsFolder = SystemFontsFolder();
    // HasExpectedChecksum records whether the deployment's checksum text parsed into
    // ExpectedChecksum.
    settings.HasExpectedChecksum = ParseFontChecksum(xNarrowString(Deploy::kFontCrc32c), settings.ExpectedChecksum);
    // The font's seal is demanded only when signed updates are configured, with the same publisher
    // digest version selection uses.
    settings.SealRequired = ConfiguredSignedUpdates();
    settings.Publisher = ConfiguredPublisher().Sha256;
    StartFontInstall(settings);
}

void InstallPlatformStartupSteps()
{
    // Only the MAC address is read at platform start-up; the returned text is not kept here.
    PlatformReadMacAddressHook = [] { GetMacAddressText(); };
    // The hardware survey is not a platform start-up step of the launcher: it loads the graphics
    // drivers, which holds the loader's lock for a second or more, so LauncherMain starts it once
    // the first window is on the screen (StartHardwareSurveyAfterFirstFrame).
}

void InstallLauncherClient()
{
    GameProfile& profile = Profile();
    InstallSettings settings;
    settings.DataFolder = profile.GetDataFolder();
    settings.ProductCode = profile.GetProductCode();
    settings.ProductTitle = profile.GetProductTitle();
    // The callback is ExitLauncher, so an install that ends the process also closes the
    // client-folder lock first.
    InstallClient(settings, [] { ExitLauncher(); });
}

LauncherUpdateSettings LauncherUpdateSettingsForProfile()
{
    LauncherUpdateSettings settings;
    settings.UpdateBaseUrl = Profile().GetLauncherUpdateUrl();
    settings.Publisher = ConfiguredPublisher();
    settings.SealRequired = ConfiguredSignedUpdates();
    // The size limit is parsed from the deployment's text constant by the update rules.
    settings.MaxBytes = LauncherUpdateSizeLimit(xNarrowString(Deploy::kLauncherUpdateMaxBytes));
    // Ending through ExitLauncher closes the client-folder lock before the process terminates.
    settings.Exit = [] { ExitLauncher(); };
    return settings;
}

void WriteDesktopShortcut(bool pinToTaskbar)
{
    const xString& linkPath = GetDesktopLinkPath(Profile().GetShortcutName());
    // An empty link path skips writing the link, but the taskbar pin is still made when asked.
    if (!linkPath.IsEmpty())
        WriteShellLinkFile(linkPath, ModulePath(), xString(), xString());
    if (pinToTaskbar)
        PinToTaskbar(Profile().GetShortcutName());
}

void CreateProfileHomePageShortcut()
{
    CreateHomePageShortcut(Profile().GetHomePageShortcutName(), Profile().GetHomePageUrl());
}
