#pragma once
// Secrets (the auto-login key, the login token) never reach the log in clear.
#include "Engine/Common/xString.h"

// Stars followed by the secret's length in bytes, e.g. "****(12)": no character is readable,
// and the same form whatever the secret holds.
xNarrowString MaskSecret(const xNarrowString& secret);
// `text` with every occurrence of `secret` masked (for URLs and answers that carry it); an
// empty secret leaves the text as it is.
xNarrowString MaskSecretIn(const xNarrowString& text, const xNarrowString& secret);
