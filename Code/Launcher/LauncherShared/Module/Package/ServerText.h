#pragma once
// Text taken from a server (version lines, versions, names) on its way to a log line or a
// terminal: nothing in it may move the cursor, change colours or the window title.
#include "Engine/Common/xString.h"

// Control characters (below 0x20, DEL, and U+0080 to U+009F), bytes that are not UTF-8 and the
// backslash itself are written as \xNN (\u00NN for U+0080 to U+009F); all else stays.
xNarrowString EscapeServerText(const xNarrowString& text);
