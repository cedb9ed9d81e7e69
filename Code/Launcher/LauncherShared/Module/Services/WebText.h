#pragma once
// The online services' requests: a GET (token login) and a form POST (activation record) that
// return the answer's text. Both go through the downloader's HTTP client with its time-outs and
// one deadline for the whole call (DownloadTimeouts::ServiceCallSeconds), so a service that does
// not answer, or answers a byte at a time, cannot hold the launcher up; https certificates are
// checked, and a redirect is followed only to the same host, never from https to http.
#include "Engine/Common/xString.h"

// The body of a 2xx answer up to its first NUL byte; empty when the request failed, timed out,
// was answered with another status or sent more than WebAnswerLimit bytes (a log line says why).
xNarrowString WebGetText(const xNarrowString& url);
xNarrowString WebPostText(const xNarrowString& url, const xNarrowString& body);

// `text` with every byte other than letters, digits and "-._~" written as %XX: values put into
// a query or form body stay data.
xNarrowString PercentEncode(const xNarrowString& text);

constexpr size_t WebAnswerLimit = 64 * 1024;
