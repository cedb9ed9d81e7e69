/*
 * Fills the shared login, activation and start-up modules with this launcher's values. These are
 * the profile's token-login address, the deployment's admin and statistics servers, and the login
 * globals as they stand at the call.
 */
#include "Launcher/Core/LauncherServices.h"

#include "DeploySettings.h"
#include "Engine/Common/xPlatformTime.h"
#include "Launcher/Core/GameProfile.h"
#include "Launcher/Game/ClientArguments.h"
#include "Launcher/LauncherShared/Module/AutoLogin.h"
#include "Launcher/LauncherShared/Module/HardwareSurvey.h"
#include "Launcher/LauncherShared/Module/MacAddress.h"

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
    login.Uid = Utf8ToUtf16(L_UidString);
    // The promotion code comes only from the parsed command-line arguments; without a
    // "promotecode" entry the field keeps its ActivationLogin default.
    const auto promoteCode = ClientArgumentMap.Find(xString(u"promotecode"));
    if (promoteCode != ClientArgumentMap.End())
        login.PromoteCode = promoteCode->Value;
    login.Token = Utf8ToUtf16(LoginToken);
    return login;
}

void QueueLauncherActivationRecord()
{
    QueueActivationRecord(CurrentActivationLogin(), xNarrowString(Deploy::kStatisticsServer) + "/BoxActiveRec");
}

void InstallPlatformStartupSteps()
{
    // The hooks only run when platform start-up calls them; the returned MAC text is not kept
    // here.
    PlatformReadMacAddressHook = [] { GetMacAddressText(); };
    PlatformStartHardwareSurveyHook = [] { StartHardwareSurvey(); };
}
