/*
 * Picks the log's base name by comparing the launcher's folder with the install folder, both
 * normalised. It stores the result, with an application-data name as fallback, in the engine
 * context.
 */
#include "Launcher/Core/LogSetup.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/xEngineContext.h"
#include "Launcher/Core/GameProfile.h"

namespace
{
// Forward slashes, "/" at the end, "." and ".." collapsed.
xString NormalisedFolder(const xString& folder)
{
    const xString collapsed = CollapseRelativePath(ToDirectoryPath(ToForwardSlashes(folder)));
    return ToDirectoryPath(collapsed);
}
}

xNarrowString ChooseLogName(const xString& appDataFolder, const xString& dataFolder,
                            const xString& executableFolder, bool installEnabled)
{
    const xString appData = NormalisedFolder(appDataFolder);
    // dataFolder is appended unnormalised, so it only matches the normalised executable folder
    // when it already uses forward slashes and ends in "/".
    const xString installFolder = appData + dataFolder;
    const xString executable = NormalisedFolder(executableFolder);
    // A case-insensitive prefix test: with appData "C:/Data/" and dataFolder "Game/", an
    // executable folder "c:/data/game/bin/" counts as inside.
    const bool insideInstallFolder =
        executable.Length() >= installFolder.Length() &&
        executable.Substring(0, installFolder.Length()).CompareNoCase(installFolder) == 0;
    // Only a launcher outside its install folder with installation enabled logs to application
    // data, under an absolute name.
    if (!insideInstallFolder && installEnabled)
        return Utf16ToUtf8(appData) + "OrrLauncher";
    return xNarrowString("Launcher");
}

void ChooseLogName()
{
    GameProfile& profile = Profile();
    GEngineContext->AppName = ChooseLogName(AppDataFolder(), profile.GetDataFolder(), LauncherFolder(),
                                            profile.IsInstallEnabled());
    // An install folder the player cannot write (a copy under Program Files) still gets a log.
    GEngineContext->FallbackAppName = Utf16ToUtf8(AppDataFolder()) + "OrrLauncher";
}
