#pragma once
// Empties the launcher's cache on the player's request: manifests, packages and temporary
// downloads in the launcher folder, and the client files in the client folder, so that the next
// check fetches the client anew. Executables and fonts survive.
#include "Engine/Common/xString.h"

// Text from the last "." to the end, lower-cased for units below 256; empty when a "/", "\" or
// ":" follows that "." or there is none.
xString CacheExtension(const xString& path);
// Whether a file directly in the launcher folder is kept (.exe, .fnt, .ttf, .ttc).
bool KeepsInLauncherFolder(const xString& path);
// Whether a file under the client folder is kept (.exe, and the folder's lock file).
bool KeepsInClientFolder(const xString& path);

// Stops the running check/download thread and waits for it before anything is deleted, sets the
// download state to Idle, then deletes in the launcher folder and below the client folder (when
// not empty). Returns when all deletions are done.
void CleanCacheIn(const xString& launcherFolder, const xString& clientFolder);
