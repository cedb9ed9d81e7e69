#pragma once
// Auto-login: exchanges the key from the command line at the token-login service for the login
// arguments, and adds the client version the chosen server needs from the admin server's
// version file. Runs on the first thread before any window exists; every request has the
// downloader's time-outs.
#include "Engine/Common/xString.h"

struct AutoLoginSettings
{
    xNarrowString TokenLoginUrl;  // https address ending in "?token="
    xNarrowString AdminServer;    // http://host[:port] of the admin server
};

// The token sent for a key: its first 6 bytes of UTF-8, never cutting a character in two.
xNarrowString LoginTokenOfKey(const xString& key);

// The client argument text for the key ("sid:3,uid:77,pid:188,admin_url:host,cversion:1.0.7"),
// or empty on any failure (a log line says why). Sets LoginToken when the key is long enough.
xString RunAutoLogin(const xString& key, const AutoLoginSettings& settings);

// The token sent by the last auto-login (empty when none ran); written once, before the
// activation record that reads it is queued.
extern xNarrowString LoginToken;
