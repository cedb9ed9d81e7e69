/*
 * Normalises the client argument text into comma-separated key:value pairs and records each pair
 * in ClientArgumentMap. The sid, uid and cversion values are also copied, in UTF-8, into the
 * profile or into process-wide strings.
 */
#include "Launcher/Core/ClientArguments.h"

#include "Engine/Common/xEngineContext.h"
#include "Engine/Common/xJobs.h"
#include "Engine/Common/xLog.h"
#include "Launcher/Core/GameProfile.h"
#include "Launcher/Core/RunFlags.h"

xNarrowString L_UidString;
OrderedMap<xString, xString> ClientArgumentMap;

namespace {

bool EqualsNoCase(const xString& a, const char16_t* b)
{
    return a.CompareNoCase(xString(b)) == 0;
}

}  // namespace

void ParseClientArgumentText(GameProfile& profile, const xString& text)
{
    // The activation record is posted through the background worker; make sure it exists.
    if (GEngineContext && !GEngineContext->JobManager)
        CreateJobSystem();

    xString s = text + u",";
    // Braces and quotes are dropped, '=' becomes ':' and '&' becomes ','. So {"sid":"12"} and
    // sid=12&uid=ab both end up in the sid:12 form.
    s = s.ReplaceAll(u"{", u"").ReplaceAll(u"}", u"").ReplaceAll(u"\"", u"");
    s = s.ReplaceAll(u"=", u":").ReplaceAll(u"&", u",");

    xStringList pieces;
    s.Split(u",", pieces);
    for (const xString& piece : pieces) {
        xStringList parts;
        piece.Split(u":", parts);
        if (parts.Size() != 2) {
            KLOG_ERROR("failed to parse arg: %s", Utf16ToUtf8(piece).CStr());
            continue;
        }
        const xString& key = parts[0];
        const xString& value = parts[1];
        ClientArgumentMap.Insert(key, value);
        // Keys match without regard to case, so SID or Sid also fills SidString. Values keep their
        // case.
        if (EqualsNoCase(key, u"sid")) {
            profile.SidString = Utf16ToUtf8(value);
            KLOG("SidString=%s", profile.SidString.CStr());
        } else if (EqualsNoCase(key, u"uid")) {
            L_UidString = Utf16ToUtf8(value);
            KLOG("L_UidString=%s", L_UidString.CStr());
        } else if (EqualsNoCase(key, u"cversion")) {
            profile.ClientVersion = Utf16ToUtf8(value);
            ForceVersion = value;
            KLOG("ClientVersion=%s", profile.ClientVersion.CStr());
        }
    }
}
