#pragma once
// The resource server's version texts: "ClientVersionSID.txt" (one line of server id = client
// version pairs, "default" first) and "LauncherVersion.txt" (the launcher's version number).
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"

#include <cstdint>

// The launcher reads at most this many bytes of the line.
inline constexpr uint32_t kMaxVersionLineLength = 2047;

struct ServerVersion
{
    xNarrowString ServerId;
    xNarrowString Version;
};

// A client version becomes part of the package's file name and URL: letters, digits, ".", "_"
// and "-" only, and never "..".
bool IsUsableClientVersion(const xNarrowString& version, xNarrowString& error);
// "default=V,SID=V,...\n"; refuses unusable versions, server ids holding ",", "=", blanks or
// control characters, a repeated or "default" server id, and a line the launcher would cut.
bool BuildClientVersionFile(const xNarrowString& defaultVersion, const AlignedVector<ServerVersion>& servers,
                            xNarrowString& text, xNarrowString& error);
// A launcher version as a number (e.g. 1000002) or as four parts (1.0.0.2 gives
// ((1*100+0)*100+0)*100+2); it must lie in 1..2147483647, what the launcher can compare.
bool ParseLauncherVersion(const xNarrowString& text, uint32_t& number, xNarrowString& error);
xNarrowString BuildLauncherVersionFile(uint32_t number);
