#pragma once
// The offline-play record on disk and the offer the loading window reads. The record is written
// after a run that brought the client folder to its manifest; the offer is decided when the
// resource server cannot be reached (OfflinePlay.h says what has to match).
#include "Engine/Common/xString.h"
#include "Launcher/LauncherShared/Module/Update/OfflinePlay.h"

// Writes "VerifiedClient.txt" in the launcher folder for the stored manifest "<manifestName>"
// there and the files it lists under the client folder. False (logged) when it could not.
bool RecordVerifiedClient(const xString& launcherFolder, const xString& clientFolder, const xNarrowString& sid,
                          const xNarrowString& version, const xNarrowString& manifestName);

struct OfflineCheck
{
    OfflineVerdict Verdict = OfflineVerdict::NeverVerified;
    xNarrowString Version;  // the verified version, when offered
};

// Reads the record, the stored manifest it names and the stamps of the files; `version` empty
// when no version was chosen yet (the server id then decides).
OfflineCheck CheckOfflinePlay(const xString& launcherFolder, const xString& clientFolder, const xNarrowString& sid,
                              const xNarrowString& version);

// The process's offer, set where the server was found unreachable, cleared by a new selection.
void SetOfflineOffer(const OfflineCheck& check);
void ClearOfflineOffer();
// True, with the verified version, while the offer stands.
bool CurrentOfflineOffer(xNarrowString& version);
