#pragma once
// The window messages the running game sends to the launcher's game container window
// (WM_USER + 190 to 192).
#include <cstdint>

inline constexpr uint32_t kGameWindowMessage = 1214;  // wParam: the game's own window handle
inline constexpr uint32_t kGameEndedMessage = 1215;   // no parameters
inline constexpr uint32_t kGameReadyMessage = 1216;   // no parameters
