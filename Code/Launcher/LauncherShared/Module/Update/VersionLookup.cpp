#include "Launcher/LauncherShared/Module/Update/VersionLookup.h"

#include "Engine/Common/RetryPause.h"
#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/Package/EntryNames.h"
#include "Launcher/LauncherShared/Module/Package/ServerText.h"

void ParseVersionLine(const xNarrowString& line, VersionMap& map, xNarrowStringList& errors)
{
    xNarrowStringList pieces;
    line.Split(xNarrowString(","), pieces);
    for (const xNarrowString& piece : pieces) {
        xNarrowStringList parts;
        piece.Split(xNarrowString("="), parts);
        if (parts.Size() == 2)
            map.Insert(parts[0], parts[1]);
        else
            errors.PushBack(piece);
    }
}

xNarrowString ChooseVersion(const VersionMap& map, const xNarrowString& sid)
{
    auto fallback = map.Find(xNarrowString("default"));
    if (fallback == map.end())
        return xNarrowString();
    if (!sid.IsEmpty()) {
        auto own = map.Find(sid);
        if (own != map.end())
            return own->Value;
    }
    return fallback->Value;
}

bool IsUsableVersion(const xString& version)
{
    // The version becomes part of file names: it follows the entry-name rules, as one component.
    return version.Find(u"/") == xString::NotFound && version.Find(u"\\") == xString::NotFound &&
           version.Find(u"..") == xString::NotFound && CheckEntryName(version) == nullptr;
}

xString LookUpClientVersion(const xNarrowString& resourceBaseUrl, const xNarrowString& sid, const VersionLookupIo& io)
{
    const xNarrowString url = resourceBaseUrl + "ClientVersionSID.txt";
    for (uint32_t attempt = 1;; ++attempt) {
        xNarrowString text = io.FetchText(url);
        KLOG("check ClientVersionSID.txt return %s", EscapeServerText(text).Begin());
        VersionMap map;
        xNarrowStringList errors;
        ParseVersionLine(text, map, errors);
        for (const xNarrowString& piece : errors)
            KLOG_ERROR("SidVersionError: %s", EscapeServerText(piece).Begin());
        xString version;
        if (map.Find(xNarrowString("default")) == map.end()) {
            KLOG_ERROR("SidVersionError: No default version");
        } else {
            version = Utf8ToUtf16(ChooseVersion(map, sid));
            if (!IsUsableVersion(version)) {
                KLOG_ERROR("SidVersionError: unusable version %s", EscapeServerText(Utf16ToUtf8(version)).Begin());
                version.Clear();
            }
        }
        if (!version.IsEmpty()) {
            KLOG("CurrentVersion: %s", Utf16ToUtf8(version).Begin());
            return version;
        }
        if (io.MaxAttempts && attempt >= io.MaxAttempts)
            return xString();
        if (io.Pause && !io.Pause(RetryPauseMilliseconds(attempt)))
            return xString();
    }
}

xString DecideClientVersion(const xString& requested, const xString& forced, const xNarrowString& resourceBaseUrl,
                            const xNarrowString& sid, const VersionLookupIo& io)
{
    if (!forced.IsEmpty() && IsUsableVersion(forced))
        return forced;
    if (!forced.IsEmpty())
        KLOG_ERROR("Forced version %s refused: not a usable version", EscapeServerText(Utf16ToUtf8(forced)).Begin());
    if (!requested.IsEmpty() && IsUsableVersion(requested))
        return requested;
    return LookUpClientVersion(resourceBaseUrl, sid, io);
}
