/*
 * Pure string rules for the installer: the install path, path comparison, the auto-login key and
 * its argument, and the count of installer processes. Nothing here touches the file system or
 * processes.
 */
#include "Launcher/LauncherShared/Module/Services/InstallationRules.h"

xString InstallLocation(const xString& appData, const xString& dataFolder, const xString& productCode)
{
    return appData + dataFolder + productCode + u".exe";
}

bool IsSameFilePath(const xString& a, const xString& b)
{
    return ToForwardSlashes(a).CompareNoCase(ToForwardSlashes(b)) == 0;
}

xString InstallKeyFromBaseName(const xString& baseName)
{
    xString lower = baseName.ReplaceAll(xString(u"-"), xString(u"_"));
    for (uint32_t i = 0; i < lower.Length(); ++i)
    {
        if (lower[i] >= u'A' && lower[i] <= u'Z')
            lower[i] = char16_t(lower[i] - u'A' + u'a');
    }
    // Only the first underscore splits. "My-Game-Key" becomes "my_game_key", which gives
    // "game_key": 8 characters, kept whole.
    const uint32_t separator = lower.Find(xString(u"_"));
    if (separator == xString::NotFound)
        return xString();
    xString key = lower.Substring(separator + 1);
    if (key.Length() < 6)
        return xString();
    return key.Substring(0, 12);
}

xString InstallArguments(const xString& key)
{
    return key.IsEmpty() ? xString() : xString(u"autologinkey=") + key;
}

uint32_t CountInstallerProcesses(const xStringList& processNames, const xString& ownFileName,
                                 const xString& installFileName)
{
    // When the installed file name equals the own name, each matching process is counted once, not
    // twice.
    const bool countInstalled = installFileName != ownFileName;
    uint32_t count = 0;
    for (const xString& name : processNames)
    {
        if (name == ownFileName || (countInstalled && name == installFileName))
            ++count;
    }
    return count;
}
