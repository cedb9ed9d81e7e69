#pragma once
// What outside text may show in a log line: secrets (the auto-login key, the login token) never
// in clear, and nothing that could end the line or forge another.
#include "Engine/Common/xString.h"

// Stars followed by the secret's length in bytes, e.g. "****(12)": no character is readable,
// and the same form whatever the secret holds.
xNarrowString MaskSecret(const xNarrowString& secret);
// `text` with every occurrence of `secret` masked (for URLs and answers that carry it); an
// empty secret leaves the text as it is.
xNarrowString MaskSecretIn(const xNarrowString& text, const xNarrowString& secret);
// `text` with every control character written as "\r", "\n", "\t" or "\xNN": an answer from
// a server stays one log line, whatever it holds.
xNarrowString EscapeControlText(const xNarrowString& text);
// Whether `text` holds a control character (below U+0020, U+007F, U+0080 to U+009F): such a
// value would break a log line or another program's command line.
bool HoldsControlCharacters(const xString& text);
