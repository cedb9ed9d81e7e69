#pragma once
// The login values that the client argument text carries: the server id and requested client
// version go to the game profile, the account id and every key/value pair to process-wide values.
#include "Engine/Common/OrderedMap.h"
#include "Engine/Common/xString.h"

class GameProfile;

extern xNarrowString L_UidString;                       // account id ("uid")
extern OrderedMap<xString, xString> ClientArgumentMap;  // every well-formed pair; the first value stays

// Parses "sid:12,uid:ab,cversion:3" as well as {"sid":"12",...} and sid=12&uid=ab&cversion=3.
// "cversion" also sets the forced client version that version selection reads.
void ParseClientArgumentText(GameProfile& profile, const xString& text);
