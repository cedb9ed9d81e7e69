/*
 * Supplies the launcher's product profile as a TaiwanGameProfile, created on the first call to
 * Profile() and forced into existence during static initialisation. Most members return fixed
 * titles, codes and folders. Addresses are built by joining a server constant from DeploySettings
 * with a path, then converted to UTF-16 where the interface wants wide text. Game arguments pass
 * through SetGameArgs and GetGameArgs, which both rewrite the shared GameArgs field. Portal
 * buttons are resolved by name through PortalButtonUrl and opened in the desktop's browser.
 */
#include "Launcher/Core/TaiwanGameProfile.h"

#include "DeploySettings.h"
#include "Launcher/Core/LauncherPlatform.h"
#include "Launcher/Core/LauncherWindows.h"
#include "Launcher/LauncherShared/Module/Update/MirrorSet.h"

namespace
{
// Plain concatenation with no separator added, so every path passed here starts with "/".
xNarrowString Address(const char* server, const char* pathAndQuery)
{
    xNarrowString url(server);
    url.Append(pathAndQuery);
    return url;
}

xString PortalAddress(const char* pathAndQuery)
{
    return Utf8ToUtf16(Address(Deploy::kPortalServer, pathAndQuery));
}
}

// The one profile, made during static initialisation. The function-local object keeps it safe
// to reach from other files' static initialisers; the reference below forces its construction
// before the entry routine runs. It is never destroyed while the launcher runs: the process ends
// by termination.
GameProfile& Profile()
{
    static TaiwanGameProfile* profile = new TaiwanGameProfile();
    return *profile;
}

namespace
{
GameProfile& ProfileAtStart = Profile();
}

TaiwanGameProfile::~TaiwanGameProfile() = default;

bool TaiwanGameProfile::IsLauncherUpdateEnabled() { return true; }
xString TaiwanGameProfile::GetProductTitle() { return xString(u"Korvane"); }
xString TaiwanGameProfile::GetProductCode() { return xString(u"vrel"); }
bool TaiwanGameProfile::ValidateCommandLine(const xStringList&) { return true; }

bool TaiwanGameProfile::SetGameArgs(const xString& args)
{
    // The copy is skipped when the caller passes GameArgs itself. Braces and double quotes are
    // then removed in place, so {"a":"1"} becomes a:1.
    if (&args != &GameArgs)
        GameArgs = args;
    const xString nothing;
    GameArgs = GameArgs.ReplaceAll(xString(u"{"), nothing);
    GameArgs = GameArgs.ReplaceAll(xString(u"}"), nothing);
    GameArgs = GameArgs.ReplaceAll(xString(u"\""), nothing);
    return true;
}

xString TaiwanGameProfile::GetGameArgs()
{
    // Each & becomes a comma and the result is stored back, so a later call finds none left:
    // a=1&b=2 gives a=1,b=2.
    GameArgs = GameArgs.ReplaceAll(xString(u"&"), xString(u","));
    return GameArgs;
}

void TaiwanGameProfile::OpenGameWindow()
{
    if (LauncherWindows* windows = CurrentLauncherWindows())
        windows->OpenGameWindow();
}

bool TaiwanGameProfile::IsHomePageShortcutEnabled() { return false; }
xString TaiwanGameProfile::GetShortcutName() { return GetProductTitle(); }
xString TaiwanGameProfile::GetHomePageShortcutName() { return GetProductTitle(); }
xString TaiwanGameProfile::GetServerNameTemplate() { return xString(); }
xString TaiwanGameProfile::GetDataFolder() { return xString(u"Mirefell/tolvarTW/"); }
xString TaiwanGameProfile::GetHomePageUrl() { return PortalAddress("/qe/"); }
// ResourceServer lists the resource servers (mirrors) in order; the first also serves the
// launcher's own update and the font.
xNarrowStringList TaiwanGameProfile::GetResourceBaseUrls() { return SplitMirrorList(xNarrowString(Deploy::kResourceServer)); }

xNarrowString TaiwanGameProfile::GetResourceBaseUrl()
{
    const xNarrowStringList servers = GetResourceBaseUrls();
    // With no servers listed this yields "/", so GetLauncherUpdateUrl becomes "/launcher/".
    return servers.IsEmpty() ? xNarrowString("/") : servers[0];
}

xNarrowString TaiwanGameProfile::GetLauncherUpdateUrl() { return GetResourceBaseUrl() + "launcher/"; }
xNarrowString TaiwanGameProfile::GetChannelCode() { return xNarrowString("VRTW"); }

xNarrowString TaiwanGameProfile::GetTokenLoginUrl()
{
    // The address ends at "token=" with no value after it.
    return Address(Deploy::kTokenLoginServer, "/game_api/token_login.shtml?token=");
}

void TaiwanGameProfile::OnPortalButton(const xNarrowString& name, Desktop& desktop)
{
    const xString url = PortalButtonUrl(name);
    // A name with no matching page gives an empty URL, and nothing is opened.
    if (!url.IsEmpty())
        desktop.OpenInBrowser(url);
}

xString PortalButtonUrl(const xNarrowString& name)
{
    struct PortalPage
    {
        const char* Key;
        const char* PathAndQuery;
    };
    static const PortalPage pages[] = {
        {"mainpage", "/qe/"},
        {"charge", "/pay/?_game=qe"},
        {"service", "/service.php?_game=qe"},
    };
    for (const PortalPage& page : pages)
    {
        // The match ignores letter case, so "Charge" finds the charge entry and yields the portal
        // server followed by /pay/?_game=qe.
        if (name.CompareNoCase(xNarrowString(page.Key)) == 0)
            return PortalAddress(page.PathAndQuery);
    }
    return xString();
}
