#pragma once
// How the start-up reaches the windows: the native application, the loading window and the main
// frame, and their part of each frame. Windows builds make the skinned windows; other builds have
// no windows and these calls do nothing.

// Starts GDI+, creates the native application with its message handler and lets the version
// lookup keep the windows alive while it pauses. `instance` is the module instance handle.
void CreateLauncherApplication(void* instance);
// Builds the loading window hidden, then builds, shows and centres the main frame.
void BuildLauncherWindows();
// Builds, shows and centres the loading window alone (the update splash).
void BuildSplashWindow();
// The windows' work of one frame after the message queue was drained: modifier keys, then the
// main frame's Tick (which drives the loading window).
void TickLauncherWindows(float seconds);
// The same for the update splash: the loading window's Tick.
void TickSplashWindow(float seconds);
