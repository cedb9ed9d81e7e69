#pragma once
// The admin server's version file ("/version.js"): which client version each game server
// needs, read as "server id : version" entries between the first pair of braces. Also the
// lookup that auto-login runs to add "cversion" to the login arguments.
#include "Engine/Common/OrderedMap.h"
#include "Engine/Common/xString.h"

using ServerVersionMap = OrderedMap<xNarrowString, xNarrowString>;

// Lower-cases the text, drops line ends, tabs, spaces and double quotes, keeps what stands
// between the first "{" and the first "}" (from "{" to the end when "}" comes first; all of it
// without a pair), and maps every "key:value" item between commas; a later key wins. Items of
// one part or of more than two are ignored. Pure, for the tests and the fuzzer.
ServerVersionMap ReadServerVersionFile(const xNarrowString& text);
// The entry for `sid`, else the one for "default", else empty.
xNarrowString ChooseServerClientVersion(const ServerVersionMap& map, const xNarrowString& sid);

// The client version for the "sid" of the client arguments (narrow; "k=v&k=v" accepted too),
// from the version file at `versionFileUrl`; empty when the fetch fails, no entry applies or the
// entry is not a usable version (a log line says so).
xNarrowString QueryServerClientVersion(const xNarrowString& clientArguments, const xNarrowString& versionFileUrl);
