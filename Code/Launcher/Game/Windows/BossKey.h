#pragma once
// The boss key: a global hot key registered on the game window host's window that hides and
// shows the game, chosen in a small dialog (resource 201 of the executable) and kept in
// "Setting.ini" beside the launcher.
#include "Launcher/Game/BossKeySetting.h"

#include <windows.h>

inline constexpr int kBossKeyDialog = 201;
inline constexpr int kBossKeyEnableBox = 2001;
inline constexpr int kBossKeyField = 2002;

// The process-wide choice (off until loaded or chosen).
BossKeySetting CurrentBossKey();
bool IsBossKeyEnabled();

// Reads "Setting.ini"; a key that is set and enabled is taken and registered on `host`.
void LoadBossKeySetting(HWND host);
// RegisterHotKey / UnregisterHotKey with id 0 on the host window, each logged with its result.
void RegisterBossKey(HWND host);
void UnregisterBossKey(HWND host);
// Shows the dialog (made on first use and kept), filled with the current choice; its OK registers
// the key on `host`, the game window host that showed it.
void ShowBossKeyDialog(HWND host);
// A host that goes: the dialog no longer registers the key on it.
void ForgetBossKeyHost(HWND host);
// The dialog's window, or null before its first use.
HWND BossKeyDialogWindow();
