#pragma once
// Mouse and keyboard input through SendInput, as a player's devices would give it: the system
// delivers it to the window under the cursor or with the keyboard focus, in whatever process.
#include <cstdint>
#include <vector>

// Moves the cursor to a pixel of the virtual screen; true when the cursor is there afterwards.
bool MoveMouseTo(int x, int y);
// Moves there and clicks (twice for a double click) with the left or right button.
bool ClickMouseAt(int x, int y, bool rightButton, bool doubleClick);
// Presses the keys in order and releases them in reverse order.
bool PressKeyChord(const std::vector<uint16_t>& virtualKeys);
