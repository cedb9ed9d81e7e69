#pragma once
// Starting the game process: only an executable that carries the pinned publisher's valid
// signature is started, and it is held open against writing, renaming and deleting from the
// check until the process exists, so the file checked is the file started.
#include "Engine/Common/Windows/Win32Owners.h"
#include "Launcher/LauncherShared/Module/Services/PublisherSignature.h"

// CreateProcessW with the command line "\"executable\" arguments" (paths in system form), the
// launcher's environment and the given current directory (null: the launcher's own). The
// process handle, or an empty one when the system refused.
KernelHandle CreateGameProcess(const xString& executable, const xString& arguments, const wchar_t* currentDirectory);

struct GameStart
{
    KernelHandle Process;  // empty when the game was not started
    bool Refused = false;  // the signature check refused the file (otherwise the start failed)
    xNarrowString WhyNot;  // why not, for the log
};

// Checks the executable (engine path) against `publisher` and starts it.
GameStart StartVerifiedGame(const xString& executable, const xString& arguments, const PublisherIdentity& publisher);

// Ends a game that announced its end but still runs: it is given `graceSeconds` to finish (its
// files may still be being written) and terminated only after them. Returns at once; a worker
// thread waits, owns the handle and logs the outcome.
void EndGameProcessAfterGrace(KernelHandle process, uint32_t graceSeconds);
