#pragma once
// The loading window's second line: speed, time left and bytes done of the total, in the units a
// player reads at a glance (1 KB = 1024 bytes, as the system's own dialogs count).
#include "Engine/Common/xString.h"
#include "Launcher/UI/Widgets/TransferRate.h"

#include <cstdint>

// "850 KB/s" below 1 MB/s, "12.4 MB/s" from there.
xString SpeedText(double bytesPerSecond);
// "512 KB" below 1 MB, "412 MB" below 1000 MB, "1.1 GB" from there.
xString ByteSizeText(uint64_t bytes);
// "剩餘 0:42", "剩餘 1:05:09" from an hour on (seconds rounded up).
xString TimeLeftText(double seconds);
// The parts that are known, three spaces apart: speed, time left, "412 MB / 1.1 GB".
xString TransferLine(const TransferEstimate& estimate, uint64_t received, uint64_t total);
