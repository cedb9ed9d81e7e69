#pragma once
// The installer's decisions, free of the system: where the launcher installs itself, which key
// its file name carries, and when a second installer must stop.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"

#include <cstdint>

// appData (ends with "/") + dataFolder (ends with "/") + productCode + ".exe".
xString InstallLocation(const xString& appData, const xString& dataFolder, const xString& productCode);
// True when both paths name the same file: "\" and "/" alike, letters compared without case.
bool IsSameFilePath(const xString& a, const xString& b);
// The auto-login key an installer's base name carries ("vrel_AbCdEf12" -> "abcdef12"): lower
// case, "-" read as "_", everything after the first "_"; shorter than 6 gives none, longer than 6
// is cut to 12.
xString InstallKeyFromBaseName(const xString& baseName);
// The installed copy's argument text for a key: "autologinkey=" + key, or empty without one.
xString InstallArguments(const xString& key);
// How many running processes are installers or installed copies: names equal to the own file
// name, plus (when it differs) those equal to the installed file name; compared exactly.
uint32_t CountInstallerProcesses(const xStringList& processNames, const xString& ownFileName,
                                 const xString& installFileName);
