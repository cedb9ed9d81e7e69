#pragma once
// Looks up the client version for the chosen game server in the resource server's
// "ClientVersionSID.txt" (one line of server-id=version pairs; "default" for the rest) and lets
// a forced or requested version win.
#include "Engine/Common/OrderedMap.h"
#include "Engine/Common/xString.h"

#include <cstdint>
#include <functional>

class MirrorSet;

using VersionMap = OrderedMap<xNarrowString, xNarrowString>;

// Splits the line at "," and each piece at "="; a piece of exactly two parts is inserted (the
// first occurrence of a key wins), any other piece is appended to `errors`. Nothing is trimmed.
void ParseVersionLine(const xNarrowString& line, VersionMap& map, xNarrowStringList& errors);
// The version for the server id: its own entry, else "default"; empty when there is no "default".
xNarrowString ChooseVersion(const VersionMap& map, const xNarrowString& sid);
// False for a version that would make file names leave the launcher folder ("/", "\", "..").
bool IsUsableVersion(const xString& version);

// The lookup's seams: the text fetch and the pause between attempts (false ends the lookup, so a
// closing launcher or a tool's attempt limit can leave the wait).
struct VersionLookupIo
{
    std::function<xNarrowString(const xNarrowString& url)> FetchText;
    std::function<bool(uint32_t milliseconds)> Pause;
    uint32_t MaxAttempts = 0;  // 0: repeat until a version comes
    // The resource servers in order (null: the base address given alone). A mirror whose version
    // file gives no usable version is left and the next one asked at once; the last one is
    // asked as a single server is, and left once its attempts (MaxAttempts) are used up.
    MirrorSet* Mirrors = nullptr;
    // Why the last fetch gave no text, when the fetch knows (for the log line of a left mirror).
    std::function<xNarrowString()> Problem;
};

// One run of the lookup as the launcher does it: fetch, log, parse, choose; repeated with growing
// pauses (RetryPauseMilliseconds) until a usable version comes. Empty when the pause or the attempt limit ended it.
xString LookUpClientVersion(const xNarrowString& resourceBaseUrl, const xNarrowString& sid, const VersionLookupIo& io);
// A usable forced version wins, then a usable requested one; else the lookup decides.
xString DecideClientVersion(const xString& requested, const xString& forced, const xNarrowString& resourceBaseUrl,
                            const xNarrowString& sid, const VersionLookupIo& io);

