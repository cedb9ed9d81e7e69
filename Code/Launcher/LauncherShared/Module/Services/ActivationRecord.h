#pragma once
// The activation record: one form POST to the statistics endpoint ("/BoxActiveRec") each time
// the command line supplied login arguments, sent by a job of the "BkgDownload" pool.
#include "Engine/Common/xString.h"

#include <cstdint>

// The login values the record carries, copied when the record is queued: a later login through
// the page rewrites the process-wide values while the job may still be waiting.
struct ActivationLogin
{
    xString Uid;          // the account id
    xString PromoteCode;  // the "promotecode" argument, or empty
    xString Token;        // the auto-login token, or empty
};

// "uid=..&promotecode=..&ip=&mac=..&time=..&token=..&hash=.." with the MAC upper-cased and the
// hash the MD5 of MAC, uid, promotion code, time and token joined without separators (UTF-8).
xNarrowString FormActivationRecordBody(const ActivationLogin& login, const xString& macAddress, int64_t unixMilliseconds);
// Milliseconds since 1970-01-01 00:00:00 UTC on the system clock.
int64_t CurrentUnixMilliseconds();

// Queues one record for `statisticsUrl` (scheme://host[:port]/BoxActiveRec), creating the job
// system on first use. Returns at once.
void QueueActivationRecord(const ActivationLogin& login, const xNarrowString& statisticsUrl);
// The job's work: forms the body now and posts it; logs the request (token and hash masked) and
// the answer. The token is sent only to an https address: to any other the record goes without
// it (the hash then covers no token) and a warning says so.
void PostActivationRecord(const ActivationLogin& login, const xNarrowString& statisticsUrl);
// The body as the log shows it: the token (as sent, percent-encoded) and the hash masked.
xNarrowString MaskActivationRecordBody(const xNarrowString& body, const xNarrowString& token);
// Whether the address is an https one.
bool IsSecureAddress(const xNarrowString& url);
