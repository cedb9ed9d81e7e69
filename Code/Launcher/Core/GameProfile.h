#pragma once
// Everything that differs between games, publishers or regions sits behind GameProfile.
// Exactly one profile object exists (a TaiwanGameProfile made by static initialisation);
// the virtual operations keep this slot order.
#include "Engine/Common/Desktop.h"
#include "Engine/Common/xString.h"

#include <cstdint>

class GameProfile
{
public:
    virtual ~GameProfile();
    virtual bool IsLauncherUpdateEnabled() = 0;
    virtual xString GetProductTitle() = 0;
    virtual xString GetProductCode() = 0;
    virtual bool ValidateCommandLine(const xStringList& arguments) = 0;
    virtual bool SetGameArgs(const xString& args) = 0;
    virtual xString GetGameArgs() = 0;
    virtual void OpenGameWindow() = 0;
    virtual bool IsInstallEnabled();
    virtual bool IsDesktopShortcutEnabled();
    virtual bool IsHomePageShortcutEnabled();
    virtual bool IsCacheCleaningEnabled();
    virtual xString GetShortcutName();
    virtual xString GetHomePageShortcutName();
    virtual xString GetServerNameTemplate();
    virtual void ReservedHook();
    virtual xString ReservedText();
    virtual bool OnStartup();
    virtual bool ExitWithGame();
    virtual xString GetDataFolder();
    virtual xString GetHomePageUrl();
    virtual xString GetUrlSuffix();
    virtual xNarrowString GetResourceBaseUrl() = 0;
    // Every resource server in the order the client update tries them (CDN mirrors); by default
    // GetResourceBaseUrl() alone.
    virtual xNarrowStringList GetResourceBaseUrls();
    virtual xNarrowString GetLauncherUpdateUrl();
    virtual xNarrowString GetChannelCode() = 0;
    virtual xNarrowString GetTokenLoginUrl();
    virtual bool OnInitialized();
    virtual bool ReservedCheckA(uint32_t value);
    virtual void ReservedNotify(uint32_t value);
    virtual void OnPortalButton(const xNarrowString& name, Desktop& desktop);
    virtual bool ReservedCheckB();
    virtual bool ReservedCheckC(uint32_t value);
    virtual void ParseClientArgs(const xString& text);
    virtual void ReportStage(const char* code);
    virtual void ProcessFinishedJobs();

    xString AutoLoginUrlParam;   // client argument text from the command line
    xNarrowString SidString;     // chosen game server id ("sid")
    xNarrowString ClientVersion; // client version named by the page ("cversion")
};

// The process's one profile.
GameProfile& Profile();

// Process-wide values set by static initialisation.
extern xNarrowString ResourceBaseUrl;        // default resource-server address until a version is selected
extern const xNarrowString StartupMarker;    // "Startup": prefix of package and manifest names
