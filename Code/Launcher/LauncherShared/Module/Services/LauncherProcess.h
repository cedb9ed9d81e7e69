#pragma once
// Starting another copy of the launcher: the installed copy, the downloaded update, the replaced
// main executable. The command line is "\"<executable>\" <arguments>"; the new process is
// detached and inherits the environment.
#include "Engine/Common/xString.h"
#include "Launcher/LauncherShared/Module/Services/PublisherSignature.h"

#include <cstdint>

// The new process's id, 0 when it could not be started. An empty currentDirectory keeps ours.
uint32_t StartLauncherProcess(const xString& executable, const xString& arguments, const xString& currentDirectory);
// True when VerifyPublisherSignature accepts the file for the publisher and its version resource
// gives exactly `version` (LauncherVersion's scheme); otherwise false with the reason in whyNot.
bool CheckLauncherFile(const xString& executable, const PublisherIdentity& publisher, uint32_t version,
                       xNarrowString& whyNot);
// Starts the executable only when CheckLauncherFile accepts it; the file is held open without
// write or delete sharing from the check until the start, so it cannot be swapped in between.
// 0 with the reason in whyNot otherwise.
uint32_t StartSignedLauncherProcess(const xString& executable, const xString& arguments,
                                    const PublisherIdentity& publisher, uint32_t version, xNarrowString& whyNot);
