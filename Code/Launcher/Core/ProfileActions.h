#pragma once
// What the command line, start-up and the windows start in the modules below, with this
// launcher's profile settings, deployment settings, run flags and event sink filled in.
#include "Engine/Common/xString.h"
#include "Launcher/LauncherShared/Module/Services/ActivationRecord.h"

// Version selection for the profile's server id and resource address, with the forced version
// of the command line.
void SelectClientVersionForProfile(const xString& requested);

// The "clear" button: when the profile allows it, reports the events and cleans this launcher's
// own folders (the check/download thread is stopped and waited for first).
void CleanCache();

// The command line's auto-login: the key exchanged at the profile's token-login address.
xString RunLauncherAutoLogin(const xString& key);
// The login values the page or the command line set last (account id, promotion code, token).
ActivationLogin CurrentActivationLogin();
// Queues the activation record for the current login values (copied now).
void QueueLauncherActivationRecord();
// Makes platform start-up read the MAC address and start the hardware survey thread.
void InstallPlatformStartupSteps();
