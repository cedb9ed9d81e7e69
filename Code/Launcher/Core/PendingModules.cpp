// TEMPORARY: to be deleted when the engine branch merges. Stand-ins for version selection and
// the client folder, so the launcher links until their real modules land.
#include "Launcher/LauncherShared/Module/ClientFolder.h"
#include "Launcher/LauncherShared/Module/VersionSelection.h"

void SelectClientVersion(const xString&) {}

const xString& GetPublishFolder()
{
    static const xString none;
    return none;
}

void ClosePublishLock() {}
