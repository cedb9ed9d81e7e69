#pragma once
// Key chords as the probe's "key" command takes them: names joined by "+" ("alt+f4", "return",
// "ctrl+shift+a", "0x41"), turned into Windows virtual-key codes in pressing order.
#include <cstdint>
#include <string>
#include <vector>

// False for an empty chord, an empty part or an unknown name.
bool ParseKeyChord(const std::string& chord, std::vector<uint16_t>& virtualKeys);
