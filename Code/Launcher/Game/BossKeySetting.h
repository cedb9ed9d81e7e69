#pragma once
// The boss key's settings file "Setting.ini" beside the launcher: one line "%d,%d", the hot-key
// control's value (low byte the virtual key, high byte the HOTKEYF_ flags) and 1 or 0 for
// enabled. Also the conversion of those flags to RegisterHotKey's modifiers.
#include "Engine/Common/xString.h"

#include <cstdint>

inline constexpr uint16_t kDefaultBossKey = 0x0445;  // Alt+E, offered when none was chosen

struct BossKeySetting
{
    uint16_t Key = 0;
    bool Enabled = false;
};

// Reads the file's text as the launcher's scanf("%d,%d") would: true, with the setting, only
// when both numbers are there and neither is 0 (a file saying "disabled" is ignored).
bool ParseBossKeySetting(const xNarrowString& text, BossKeySetting& out);
// The file's text: the key in decimal, a comma, 1 or 0. No line end.
xNarrowString FormatBossKeySetting(const BossKeySetting& setting);

// HOTKEYF_SHIFT (1), HOTKEYF_CONTROL (2), HOTKEYF_ALT (4) of the key's high byte as
// RegisterHotKey's MOD_SHIFT (4), MOD_CONTROL (2), MOD_ALT (1).
uint32_t BossKeyModifiers(uint16_t key);
uint32_t BossKeyVirtualKey(uint16_t key);
