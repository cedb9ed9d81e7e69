#include "Launcher/LauncherShared/Module/Services/AutoLogin.h"

xString RunAutoLogin(const xString&)
{
    // The token-login exchange is not connected yet: no login arguments.
    return xString();
}
