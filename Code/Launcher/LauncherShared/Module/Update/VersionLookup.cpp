/*
 * Finds the client version to download. It splits the server's "id=version,..." line into a map,
 * picks the server id's own version or "default", and refuses versions that cannot serve as a
 * single file-name component. LookUpClientVersion repeats the fetch over the mirrors and then with
 * growing pauses until a usable version comes, the pause refuses, or the attempt limit is reached.
 * DecideClientVersion lets a usable forced, then a usable requested, version skip the lookup.
 */
#include "Launcher/LauncherShared/Module/Update/VersionLookup.h"

#include "Engine/Common/RetryPause.h"
#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/Package/EntryNames.h"
#include "Launcher/LauncherShared/Module/Package/ServerText.h"
#include "Launcher/LauncherShared/Module/Update/MirrorSet.h"

void ParseVersionLine(const xNarrowString& line, VersionMap& map, xNarrowStringList& errors)
{
    xNarrowStringList pieces;
    // For example, "default=1.2,7=1.3,bad,a=b=c" gives default→1.2 and 7→1.3, with "bad" and
    // "a=b=c" as errors.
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
    // A "default" is required even when the server id has its own entry: {7→1.3} with sid "7"
    // still gives empty.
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

namespace {

// The version the line names for the server id, logged as the launcher logs it; empty when none.
xString VersionFromLine(const xNarrowString& text, const xNarrowString& sid)
{
    KLOG("check ClientVersionSID.txt return %s", EscapeServerText(text).Begin());
    VersionMap map;
    xNarrowStringList errors;
    ParseVersionLine(text, map, errors);
    for (const xNarrowString& piece : errors)
        KLOG_ERROR("SidVersionError: %s", EscapeServerText(piece).Begin());
    // Checked here only to log this specific error; ChooseVersion would also return empty.
    if (map.Find(xNarrowString("default")) == map.end()) {
        KLOG_ERROR("SidVersionError: No default version");
        return xString();
    }
    xString version = Utf8ToUtf16(ChooseVersion(map, sid));
    // For example, "../x" is refused, the version is emptied and the lookup treats the line as
    // giving no version.
    if (!IsUsableVersion(version)) {
        KLOG_ERROR("SidVersionError: unusable version %s", EscapeServerText(Utf16ToUtf8(version)).Begin());
        version.Clear();
    }
    return version;
}

}  // namespace

xString LookUpClientVersion(const xNarrowString& resourceBaseUrl, const xNarrowString& sid, const VersionLookupIo& io)
{
    const char kName[] = "ClientVersionSID.txt";
    for (uint32_t attempt = 1;; ++attempt) {
        // Without mirrors, every attempt asks the same base address.
        const xNarrowString server = io.Mirrors ? io.Mirrors->Current() : resourceBaseUrl;
        const xNarrowString text = io.FetchText(server + kName);
        xString version = VersionFromLine(text, sid);
        if (!version.IsEmpty()) {
            if (io.Mirrors)
                io.Mirrors->NoteServed(server, kName);
            KLOG("CurrentVersion: %s", Utf16ToUtf8(version).Begin());
            return version;
        }
        xNarrowString problem = io.Problem ? io.Problem() : xNarrowString();
        // The fetch's own reason comes first; otherwise an empty text means the fetch failed and a
        // non-empty one means the line held nothing usable.
        if (problem.IsEmpty())
            problem = text.IsEmpty() ? "not fetched" : "no usable version in its line";
        const xNarrowString why = xNarrowString(kName) + ": " + problem;
        if (io.Mirrors && io.Mirrors->HasNext()) {
            io.Mirrors->Leave(server, why);
            // The next mirror is asked at once without a pause. Resetting to 0 lets the loop's
            // increment start that mirror at attempt 1.
            attempt = 0;
            continue;
        }
        // The last mirror gave up after its attempts is left too; a lookup ended by its pause
        // (a closing launcher) leaves nothing.
        if (io.MaxAttempts && attempt >= io.MaxAttempts) {
            if (io.Mirrors)
                io.Mirrors->Leave(server, why);
            return xString();
        }
        if (io.Pause && !io.Pause(RetryPauseMilliseconds(attempt)))
            return xString();
    }
}

xString DecideClientVersion(const xString& requested, const xString& forced, const xNarrowString& resourceBaseUrl,
                            const xNarrowString& sid, const VersionLookupIo& io)
{
    // An unusable forced version is logged and passed over; an unusable requested one falls
    // through silently.
    if (!forced.IsEmpty() && IsUsableVersion(forced))
        return forced;
    if (!forced.IsEmpty())
        KLOG_ERROR("Forced version %s refused: not a usable version", EscapeServerText(Utf16ToUtf8(forced)).Begin());
    if (!requested.IsEmpty() && IsUsableVersion(requested))
        return requested;
    return LookUpClientVersion(resourceBaseUrl, sid, io);
}
