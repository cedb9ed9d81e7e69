#pragma once
// How the launcher core calls the online services: with the profile's and the deployment
// settings' values, and the login values as they stand when a call is made.
#include "Engine/Common/xString.h"

#include "Launcher/LauncherShared/Module/ActivationRecord.h"

// The command line's auto-login: the key exchanged at the profile's token-login address.
xString RunLauncherAutoLogin(const xString& key);
// The login values the page or the command line set last (account id, promotion code, token).
ActivationLogin CurrentActivationLogin();
// Queues the activation record for the current login values (copied now).
void QueueLauncherActivationRecord();
// Makes platform start-up read the MAC address and start the hardware survey thread.
void InstallPlatformStartupSteps();
