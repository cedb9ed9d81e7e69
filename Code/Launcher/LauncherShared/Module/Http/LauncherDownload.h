#pragma once
// The resource-server HTTP client: short texts, whole files through a ".td" temporary file in
// the launcher folder, and byte ranges into memory. Synchronous; failures are empty results and
// log lines, never error codes.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"

#include <atomic>
#include <cstdint>

// First line of the body (at most 2047 bytes, cut at "\r\n" then "\n"); empty on any failure.
xNarrowString DownloadText(const xNarrowString& url);
// The first read of the body without the line cut; empty on any failure.
xNarrowString DownloadTextAll(const xNarrowString& url);
// Fetches url into LauncherFolder() + its last path component, through a ".td" file; the final
// file is replaced only when every byte arrived. `progress` (optional) counts stored bytes.
void DownloadFile(const xNarrowString& url, std::atomic<uint64_t>* progress, uint64_t* sizeOut);
// DownloadFile into another folder (ends with "/").
void DownloadFileTo(const xString& folder, const xNarrowString& url, std::atomic<uint64_t>* progress,
                    uint64_t* sizeOut);
// Fetches `length` bytes from `start` into `out` (sized to length; bytes that did not arrive stay
// zero); each chunk is also added to `received` when given (the download status counter).
void DownloadRangeToBuffer(const xNarrowString& url, uint64_t start, uint64_t length, ByteVector& out,
                           std::atomic<uint64_t>* received);

// What a HEAD request tells about a remote file (no log line): its HTTP status (0 when no answer
// came) and its Content-Length (-1 when absent).
struct RemoteFileInfo
{
    int Status = 0;
    int64_t Size = -1;
};
RemoteFileInfo QueryRemoteFile(const xNarrowString& url);

// Time-outs of every request: connecting, and a transfer that stalls (less than one byte a
// second for StallSeconds) ends as a failed read.
struct DownloadTimeouts
{
    uint32_t ConnectSeconds = 15;
    uint32_t StallSeconds = 30;
};
void SetDownloadTimeouts(const DownloadTimeouts& timeouts);
DownloadTimeouts GetDownloadTimeouts();
