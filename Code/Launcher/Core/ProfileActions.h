#pragma once
// What the command line, start-up and the windows start in the modules below, with this
// launcher's profile settings, deployment settings, run flags and event sink filled in.
#include "Engine/Common/xString.h"
#include "Launcher/LauncherShared/Module/Services/ActivationRecord.h"
#include "Launcher/LauncherShared/Module/Services/LauncherUpdate.h"

#include "Launcher/LauncherShared/Module/Update/VersionSelection.h"

// The version selection's request for the profile's server id and resource address, with the
// forced version of the command line; made on the user-interface thread, run on a worker.
VersionSelectionRequest ProfileSelectionRequest(const xString& requested);

// How long the "clear" button waits for the check/download thread to stop.
inline constexpr uint32_t kCleanCacheStopMilliseconds = 10000;
// The "clear" button's work, run on a worker: when the profile allows it, reports the events and
// cleans this launcher's own folders once the check/download thread has stopped. A thread that
// does not stop within kCleanCacheStopMilliseconds leaves every file in place: false, logged.
bool CleanCache();

// The command line's auto-login: the key exchanged at the profile's token-login address.
xString RunLauncherAutoLogin(const xString& key);
// The login values the page or the command line set last (account id, promotion code, token).
ActivationLogin CurrentActivationLogin();
// Queues the activation record for the current login values (copied now).
void QueueLauncherActivationRecord();
// Start-up's font check: the profile's resource address, the launcher's folder, the system's
// Fonts folder and the deployment's expected font checksum.
void StartLauncherFontInstall();
// The installation step with this profile's data folder, product code and title; may end the
// process.
void InstallLauncherClient();
// The launcher update's settings: the profile's update address, the pinned publisher, the exit.
LauncherUpdateSettings LauncherUpdateSettingsForProfile();
// The desktop shortcut to this launcher, rewritten at every start, and its taskbar pin when
// asked (ChooseStartupShortcuts); failures are ignored.
void WriteDesktopShortcut(bool pinToTaskbar);
// The desktop link to the home page, unless it exists.
void CreateProfileHomePageShortcut();
// Makes platform start-up read the MAC address.
void InstallPlatformStartupSteps();
