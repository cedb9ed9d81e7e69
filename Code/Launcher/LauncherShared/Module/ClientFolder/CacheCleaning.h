#pragma once
// Empties the launcher's cache on the player's request: the packages, manifests, indexes,
// temporary downloads, staged chunks and logs it made in the launcher folder, and the client files
// in the client folder, so that the next check fetches the client anew. The launcher folder may be
// a player's own folder (Downloads, when the installer could not copy itself away): nothing else
// there is touched. No link is ever followed.
#include "Engine/Common/xString.h"

// Text from the last "." to the end, lower-cased for units below 256; empty when a "/", "\" or
// ":" follows that "." or there is none.
xString CacheExtension(const xString& path);
// Whether the file `name` (no folder) directly in the launcher folder is one the launcher made as
// cache: "Startup" + version + ".pkg", ".crc", ".idx" or ".chk", any temporary download (".td"), or a
// log of `logBase` (IsLogFileOf). Executables, fonts and every other file stay.
bool IsLauncherCacheFile(const xString& name, const xString& logBase);
// Whether a file under the client folder is kept (.exe, and the folder's lock file).
bool KeepsInClientFolder(const xString& path);

// Stops the running check/download thread and waits for it before anything is deleted, sets the
// download state to Idle, then deletes the cache files of the launcher folder, every file below
// its chunk staging folder, and below the client folder (when not empty) every file but those
// KeepsInClientFolder keeps. A folder that is itself a link is skipped. Returns when all
// deletions are done.
void CleanCacheIn(const xString& launcherFolder, const xString& clientFolder, const xString& logBase);
