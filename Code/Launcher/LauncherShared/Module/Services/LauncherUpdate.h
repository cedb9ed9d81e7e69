#pragma once
// The launcher's own update: the check on a plain start and the two run modes of the update.

// True when a newer launcher was found and its download thread started; start-up then runs the
// update splash loop (the command line sets UpdatePending from this result).
bool CheckLauncherUpdate();
// The "updating" run mode; true when the updated launcher was started and this process must end.
bool RunUpdatingMode();
// The "updated" run mode: removes what the update left behind; start-up then continues.
void RunUpdatedMode();
