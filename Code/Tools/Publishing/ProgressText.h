#pragma once
// Progress text for the command-line tools: a bar with percentage, amounts, speed and time left.
#include "Engine/Common/xString.h"

#include <cstdint>

// "12.3 MiB", "512 B", "1.50 GiB".
xNarrowString FormatByteSize(uint64_t bytes);
// "H:MM:SS" or "M:SS"; "--:--" when unknown (negative or not finite).
xNarrowString FormatDuration(double seconds);
// "[########............]  40%  4.0/10.0 MiB  2.0 MiB/s  ETA 0:03"; speed and time left appear
// once some time has passed.
xNarrowString FormatProgressBar(uint64_t done, uint64_t total, double elapsedSeconds, uint32_t barWidth = 24);
