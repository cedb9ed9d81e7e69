#include "Launcher/LauncherShared/Module/Services/AutoLogin.h"

xString RunAutoLogin(const xString&)
{
    // This launcher makes no token-login exchange: no key gives login arguments.
    return xString();
}
