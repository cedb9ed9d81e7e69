#pragma once
// "Setting.ini" beside the launcher. Its first line is the boss key's ("%d,%d"), which older
// launchers read alone; the lines after it hold settings that older launchers never see, each as
// "Name=value". Pure text functions, plus reading and writing the file itself.
#include "Engine/Common/xString.h"

#include <cstdint>

// The file's line `index` (0 the first), without its line end; empty when there is none.
xNarrowString SettingsLine(const xNarrowString& text, uint32_t index);
// The text with line `index` replaced by `line` (which must hold no line end), adding empty lines
// where the file is shorter. The first line stays without a line end when it is the only one, as
// older launchers write it; lines are joined with "\r\n".
xNarrowString ReplaceSettingsLine(const xNarrowString& text, uint32_t index, const xNarrowString& line);

// The download speed cap for every transfer together, in bytes a second; 0: no cap.
inline constexpr uint32_t kSpeedCapLine = 1;
// The cap read from the file's text: 0 when the line is missing or not a plain decimal number.
uint64_t ParseSpeedCap(const xNarrowString& text);
// The file's text with the cap written on its line. A file without a boss key line gets "0,0"
// there, which older launchers ignore.
xNarrowString WithSpeedCap(const xNarrowString& text, uint64_t bytesPerSecond);

// The whole file (empty when missing or unreadable; at most 4 KiB are read).
xNarrowString ReadSettingsFile();
// Replaces the file's text; false when it could not be written.
bool WriteSettingsFile(const xNarrowString& text);
