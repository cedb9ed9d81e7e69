#pragma once
// The game profile of this product: the Taiwanese edition of Korvane.
#include "Launcher/Core/GameProfile.h"

class TaiwanGameProfile : public GameProfile
{
public:
    ~TaiwanGameProfile() override;
    bool IsLauncherUpdateEnabled() override;
    xString GetProductTitle() override;
    xString GetProductCode() override;
    bool ValidateCommandLine(const xStringList& arguments) override;
    bool SetGameArgs(const xString& args) override;
    xString GetGameArgs() override;
    void OpenGameWindow() override;
    bool IsHomePageShortcutEnabled() override;
    xString GetShortcutName() override;
    xString GetHomePageShortcutName() override;
    xString GetServerNameTemplate() override;
    xString GetDataFolder() override;
    xString GetHomePageUrl() override;
    xNarrowString GetResourceBaseUrl() override;
    xNarrowStringList GetResourceBaseUrls() override;
    xNarrowString GetLauncherUpdateUrl() override;
    xNarrowString GetChannelCode() override;
    xNarrowString GetTokenLoginUrl() override;
    void OnPortalButton(const xNarrowString& name, Desktop& desktop) override;

    xString GameArgs;  // client argument text as normalised by SetGameArgs/GetGameArgs
};

// The portal page a main-frame button opens: "mainpage", "charge" or "service" in any letter
// case; empty for any other name.
xString PortalButtonUrl(const xNarrowString& name);
