/*
 * Holds the defaults for the profile's non-pure virtual operations and the process-wide values set
 * during static initialisation. The defaults enable installing, shortcuts and cache cleaning; the
 * other hooks mostly return false or an empty value. Argument parsing forwards to
 * ParseClientArgumentText, which writes back into this profile.
 */
#include "Launcher/Core/GameProfile.h"

#include "Engine/Common/xEngineContext.h"
#include "Engine/Common/xJobs.h"
#include "Launcher/Core/ClientArguments.h"
#include "Launcher/LauncherShared/Module/Update/MirrorSet.h"

#include "DeploySettings.h"

namespace
{
xNarrowString DefaultResourceBaseUrl()
{
    // The first of the deployment's resource servers.
    const xNarrowStringList servers = SplitMirrorList(xNarrowString(Deploy::kResourceServer));
    // With an empty deployment list the base is "/kg/"; otherwise it is the first entry with "kg/"
    // appended.
    return (servers.IsEmpty() ? xNarrowString("/") : servers[0]) + "kg/";
}
}

// Computed once, during static initialisation.
xNarrowString ResourceBaseUrl = DefaultResourceBaseUrl();
const xNarrowString StartupMarker("Startup");

GameProfile::~GameProfile() = default;

bool GameProfile::IsInstallEnabled() { return true; }
bool GameProfile::IsDesktopShortcutEnabled() { return true; }
bool GameProfile::IsHomePageShortcutEnabled() { return true; }
bool GameProfile::IsCacheCleaningEnabled() { return true; }
xString GameProfile::GetShortcutName() { return GetProductTitle(); }
xString GameProfile::GetHomePageShortcutName() { return xString(u"(官网)"); }
xString GameProfile::GetServerNameTemplate() { return xString(u"双线【$sid】服"); }
void GameProfile::ReservedHook() {}
xString GameProfile::ReservedText() { return xString(); }
bool GameProfile::OnStartup() { return false; }
bool GameProfile::ExitWithGame() { return false; }
xString GameProfile::GetDataFolder() { return xString(u"tolvarTW/"); }

// The portal server's address with a trailing slash, converted to UTF-16.
xString GameProfile::GetHomePageUrl()
{
    xNarrowString url(Deploy::kPortalServer);
    url.Append("/");
    return Utf8ToUtf16(url);
}

xString GameProfile::GetUrlSuffix() { return xString(); }
// Goes through the virtual GetResourceBaseUrl, so a profile that overrides it also moves the
// launcher update address.
xNarrowString GameProfile::GetLauncherUpdateUrl() { return GetResourceBaseUrl(); }

xNarrowStringList GameProfile::GetResourceBaseUrls()
{
    xNarrowStringList urls;
    urls.PushBack(GetResourceBaseUrl());
    return urls;
}
xNarrowString GameProfile::GetTokenLoginUrl() { return xNarrowString(); }
bool GameProfile::OnInitialized() { return false; }
bool GameProfile::ReservedCheckA(uint32_t) { return true; }
void GameProfile::ReservedNotify(uint32_t) {}
void GameProfile::OnPortalButton(const xNarrowString&, Desktop&) {}
bool GameProfile::ReservedCheckB() { return false; }
bool GameProfile::ReservedCheckC(uint32_t) { return false; }

void GameProfile::ParseClientArgs(const xString& text)
{
    ParseClientArgumentText(*this, text);
}

void GameProfile::ReportStage(const char*)
{
    // Stage codes have no sink in this launcher.
}

// The :: prefix calls the engine's global function rather than this member again. Without an
// engine context or job manager, this does nothing.
void GameProfile::ProcessFinishedJobs()
{
    // No caller in this launcher; a profile that hands jobs back calls this from its tick.
    if (GEngineContext && GEngineContext->JobManager)
        ::ProcessFinishedJobs(GEngineContext->JobManager);
}
