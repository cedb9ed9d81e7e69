#include "Launcher/Core/GameProfile.h"

#include "DeploySettings.h"

namespace
{
xNarrowString DefaultResourceBaseUrl()
{
    xNarrowString url(Deploy::kResourceServer);
    url.Append("/kg/");
    return url;
}
}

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

xString GameProfile::GetHomePageUrl()
{
    xNarrowString url(Deploy::kPortalServer);
    url.Append("/");
    return Utf8ToUtf16(url);
}

xString GameProfile::GetUrlSuffix() { return xString(); }
xNarrowString GameProfile::GetLauncherUpdateUrl() { return GetResourceBaseUrl(); }
xNarrowString GameProfile::GetTokenLoginUrl() { return xNarrowString(); }
bool GameProfile::OnInitialized() { return false; }
bool GameProfile::ReservedCheckA(uint32_t) { return true; }
void GameProfile::ReservedNotify(uint32_t) {}
void GameProfile::OnPortalButton(const xNarrowString&) {}
bool GameProfile::ReservedCheckB() { return false; }
bool GameProfile::ReservedCheckC(uint32_t) { return false; }

void GameProfile::ParseClientArgs(const xString&)
{
    // Filled in with the web-page bridge, which owns the login values and ClientArgumentMap.
}

void GameProfile::ReportStage(const char*)
{
    // Stage codes have no sink in this launcher.
}

void GameProfile::ProcessFinishedJobs()
{
    // Nothing hands finished jobs back in this launcher; see the job system.
}
