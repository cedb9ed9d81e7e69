#pragma once
// The download speed cap the player chose, handed to the update engine: one cap for every
// transfer together, in bytes a second (0: none).
#include <cstdint>

// Sets the engine's cap for every transfer, running ones included, and logs it.
void ApplyDownloadSpeedCap(uint64_t bytesPerSecond);
// The cap last applied (0 until one is).
uint64_t AppliedDownloadSpeedCap();
// Applies the cap saved in "Setting.ini" (none when the file has no cap line).
void ApplySavedDownloadSpeedCap();
