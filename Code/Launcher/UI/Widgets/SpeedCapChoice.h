#pragma once
// The speed cap dialog's choices: a ladder of caps the arrows step through, and the text shown
// for a cap. Any saved value is shown as it is; a step from it goes to the next rung.
#include "Engine/Common/xString.h"

#include <cstdint>

// The rungs in bytes a second, rising; the first is 0 (no cap).
const uint64_t* SpeedCapRungs(uint32_t& count);
// The next rung above (`up`) or below the cap; the cap itself at either end of the ladder.
uint64_t StepSpeedCap(uint64_t bytesPerSecond, bool up);
// "不限速" for 0; otherwise "512 KB/s" or "2 MB/s" ("1.5 MB/s" with one decimal where needed),
// in units of 1024.
xString SpeedCapText(uint64_t bytesPerSecond);
