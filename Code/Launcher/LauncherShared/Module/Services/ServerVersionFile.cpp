/*
 * Reads the admin server's version file into a map and picks the client version for a server id.
 * QueryServerClientVersion fetches the file under one service deadline and takes the sid from the
 * client arguments. It then parses with ReadServerVersionFile, chooses with
 * ChooseServerClientVersion, and drops a choice IsUsableVersion rejects.
 */
#include "Launcher/LauncherShared/Module/Services/ServerVersionFile.h"

#include "Engine/Common/DeadlineCall.h"
#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"
#include "Launcher/LauncherShared/Module/Services/TokenAnswer.h"
#include "Launcher/LauncherShared/Module/Update/VersionLookup.h"

namespace {

void LowerAscii(xNarrowString& text)
{
    for (uint32_t i = 0; i < text.Length(); ++i) {
        if (text[i] >= 'A' && text[i] <= 'Z')
            text[i] = char(text[i] - 'A' + 'a');
    }
}

xNarrowString BetweenFirstBraces(const xNarrowString& text)
{
    // Only the first "{" and first "}" are considered: "}x{a:1}" has close before open and yields
    // "a:1}".
    const uint32_t open = text.Find("{");
    const uint32_t close = text.Find("}");
    if (open == xNarrowString::NotFound || close == xNarrowString::NotFound)
        return text;
    if (close < open)
        return text.Substring(open + 1);
    return text.Substring(open + 1, close - open - 1);
}

}  // namespace

ServerVersionMap ReadServerVersionFile(const xNarrowString& file)
{
    xNarrowString text = file;
    // Lower-casing comes before splitting, so keys are stored lower-case.
    LowerAscii(text);
    // The CRLF pairs are joined into "\n" first, and those are then dropped with the tabs, spaces
    // and quotes.
    text = text.ReplaceAll("\r\n", "\n");
    for (const char* drop : {"\n", "\t", " ", "\""})
        text = text.ReplaceAll(drop, "");
    text = BetweenFirstBraces(text);

    ServerVersionMap map;
    xNarrowStringList items;
    text.Split(",", items);
    for (const xNarrowString& item : items) {
        xNarrowStringList parts;
        // A value with its own ":" splits into three parts and is skipped.
        item.Split(":", parts);
        if (parts.Size() != 2)
            continue;
        auto inserted = map.Insert(parts[0], parts[1]);
        // When the key already exists, Insert keeps the old value, so it is overwritten here to
        // let the later entry win.
        if (!inserted.second)
            inserted.first->Value = parts[1];
    }
    return map;
}

xNarrowString ChooseServerClientVersion(const ServerVersionMap& map, const xNarrowString& sid)
{
    auto entry = map.Find(sid);
    if (entry == map.End())
        entry = map.Find("default");
    return entry == map.End() ? xNarrowString() : entry->Value;
}

xNarrowString QueryServerClientVersion(const xNarrowString& clientArguments, const xNarrowString& versionFileUrl)
{
    const xNarrowString sid = ClientArgumentValue(clientArguments, "sid", [](const xNarrowString& value) {
        KLOG("SidString=%s", value.CStr());
    });
    // The admin server is an online service too: one deadline for the whole fetch.
    xNarrowString text;
    if (!CallWithDeadline([versionFileUrl] { return DownloadTextAll(versionFileUrl); },
                          GetDownloadTimeouts().ServiceCallSeconds, text))
        LogMessage(LogLevelWarning, "version file refused: no answer within the call's deadline");
    const xNarrowString version = ChooseServerClientVersion(ReadServerVersionFile(text), sid);
    // An empty choice skips the check and is returned as it is, meaning no version.
    if (!version.IsEmpty() && !IsUsableVersion(Utf8ToUtf16(version))) {
        LogMessage(LogLevelWarning, "version file refused: the entry is not a usable version");
        return xNarrowString();
    }
    return version;
}
