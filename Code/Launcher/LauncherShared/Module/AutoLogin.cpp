#include "Launcher/LauncherShared/Module/AutoLogin.h"

xString RunAutoLogin(const xString&)
{
    // The token-login exchange is not connected yet: no login arguments.
    return xString();
}
