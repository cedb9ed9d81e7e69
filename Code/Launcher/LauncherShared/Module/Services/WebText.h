#pragma once
// The online services' requests: a GET (token login) and a form POST (activation record) that
// return the answer's text. Both go through the downloader's HTTP client with its time-outs,
// so a service that does not answer cannot hold the launcher up; https certificates are checked.
#include "Engine/Common/xString.h"

// The body of a 2xx answer up to its first NUL byte; empty when the request failed, timed out,
// was answered with another status or sent more than WebAnswerLimit bytes (a log line says why).
xNarrowString WebGetText(const xNarrowString& url);
xNarrowString WebPostText(const xNarrowString& url, const xNarrowString& body);

// `text` with every byte other than letters, digits and "-._~" written as %XX: values put into
// a query or form body stay data.
xNarrowString PercentEncode(const xNarrowString& text);

constexpr size_t WebAnswerLimit = 64 * 1024;
// A request that is still receiving after this long is given up (a service that trickles).
constexpr uint32_t WebAnswerSeconds = 60;
