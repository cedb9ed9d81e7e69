/*
 * Sends every browser request through a replaceable opener; passing null restores the
 * system-browser opener.
 */
#include "Launcher/Core/LauncherPlatform.h"

namespace
{
UrlOpener CurrentUrlOpener = &OpenUrlWithSystemBrowser;
}

void OpenUrlInBrowser(const xString& url)
{
    CurrentUrlOpener(url);
}

UrlOpener SetUrlOpener(UrlOpener opener)
{
    UrlOpener previous = CurrentUrlOpener;
    CurrentUrlOpener = opener != nullptr ? opener : &OpenUrlWithSystemBrowser;
    return previous;
}
