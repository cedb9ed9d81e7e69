#pragma once
// The messages the sample game posts to the launcher's container window (WM_USER + 190 to 192).
// The game is a program of its own and keeps its own copy of them; the launcher's side is
// Launcher/Game/GameMessages.h.
#include <cstdint>

inline constexpr uint32_t kReportWindowMessage = 1214;  // wParam: the game's own window handle
inline constexpr uint32_t kReportEndedMessage = 1215;
inline constexpr uint32_t kReportReadyMessage = 1216;
