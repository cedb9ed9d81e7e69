#pragma once
// The launcher's entry routine and its single way to end.

class LauncherWindows;

// Runs the start-up sequence and then the frame loop (or the update splash loop) over the given
// windows; never returns. `instance` is the module instance handle on Windows, null elsewhere.
[[noreturn]] void LauncherMain(void* instance, LauncherWindows& windows);
// Closes the client-folder lock and terminates the process with exit code 0.
[[noreturn]] void ExitLauncher();
// The update-splash mode: runs until the update thread ends the process, and returns (with the
// splash put away and UpdatePending cleared) only when the update was given up.
void RunSplashLoop(void* instance, LauncherWindows& windows);
