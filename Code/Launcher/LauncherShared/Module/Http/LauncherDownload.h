#pragma once
// The resource-server HTTP client: short texts, whole files through a ".td" temporary file in
// the launcher folder, and byte ranges into memory. Synchronous; failures are empty results and
// log lines. The engine's callers also get how a fetch ended (FetchResult).
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"

#include <atomic>
#include <cstdint>
#include <functional>

// How a fetch ended.
enum class FetchResult : int32_t
{
    Complete = 0,
    Unreachable,  // no connection, or no usable answer to the size request
    Refused,      // an error status, or an answer that is not the bytes asked for
    NotFound,     // the server has no such file (404 or 410): asking again brings the same
    TooSlow,      // under the minimum speed for a whole speed window
    Incomplete,   // the body ended early or a read failed
    TooLarge,     // larger than the caller allows
    Rejected,     // arrived whole but its content was refused (checksum, not a manifest)
    WriteFailed,  // the local file could not be written
    NoSpace,      // not enough free disk space to begin
    Stopped,      // the caller asked to stop
};
const char* FetchResultText(FetchResult result);

// First line of the body (cut at "\r\n" then "\n"); empty on any failure, and when the line does
// not end within the text limit or holds a NUL (a line is never taken shortened).
xNarrowString DownloadText(const xNarrowString& url);
// The same, with how the fetch ended (Rejected for a line refused).
xNarrowString DownloadText(const xNarrowString& url, FetchResult& result);
// The first 2047 bytes of the body without the line cut; empty on any failure.
xNarrowString DownloadTextAll(const xNarrowString& url);
// The longest first line DownloadText takes, in bytes (the manifest's size limit by default).
inline constexpr uint64_t kDefaultTextLimit = 16ull << 20;
void SetDownloadTextLimit(uint64_t bytes);
// Fetches url into LauncherFolder() + its last path component, through a ".td" file; the final
// file is replaced only when every byte arrived. `progress` (optional) counts the bytes received,
// piece by piece.
void DownloadFile(const xNarrowString& url, std::atomic<uint64_t>* progress, uint64_t* sizeOut);
// DownloadFile into another folder (ends with "/").
void DownloadFileTo(const xString& folder, const xNarrowString& url, std::atomic<uint64_t>* progress,
                    uint64_t* sizeOut);

// What DownloadFileChecked holds a fetched file to.
struct FileFetchRules
{
    uint64_t MaxSize = UINT64_MAX;  // a larger remote file is refused before anything is written
    // Looks at the complete temporary file before it replaces the final one; false deletes it.
    std::function<bool(const xString& temporaryPath)> Accept;
    // Given the remote size as soon as it is known, for another thread's progress display.
    std::atomic<uint64_t>* SizeKnown = nullptr;
    // The progress counter goes on from where it stands instead of from 0 (a caller that counts
    // several fetches in one figure).
    bool KeepCount = false;
};
// DownloadFileTo with rules and a result; a free-space check comes before the temporary file.
FetchResult DownloadFileChecked(const xString& folder, const xNarrowString& url, const FileFetchRules& rules,
                                std::atomic<uint64_t>* progress, uint64_t* sizeOut);

// Fetches `length` bytes from `start` into `out` (sized to length; bytes that did not arrive stay
// zero); each chunk is also added to `received` when given (the download status counter). A
// server that ignores Range and answers 200 still gives the bytes: they are taken from the whole
// body. Complete only when every byte came.
FetchResult DownloadRangeToBuffer(const xNarrowString& url, uint64_t start, uint64_t length, ByteVector& out,
                                  std::atomic<uint64_t>* received);

// DownloadRangeToBuffer for a file whose size the caller already knows (a signed index, or one
// size request for many ranges): no size request before the range. A 206 that gives the file
// another total size is Refused (the file was replaced on the server), and logged.
FetchResult DownloadRangeOfSize(const xNarrowString& url, uint64_t start, uint64_t length, uint64_t size,
                                ByteVector& out, std::atomic<uint64_t>* received);

class RangeAnswerSink;
// One GET for the sink's ranges (no size request before it): "Range: bytes=a-b,c-d,..."; the
// sink takes whatever form the answer has. Complete when every range came whole.
FetchResult DownloadRanges(const xNarrowString& url, RangeAnswerSink& sink);

// What a HEAD request tells about a remote file (no log line): its HTTP status (0 when no answer
// came) and its Content-Length (-1 when absent).
struct RemoteFileInfo
{
    int Status = 0;
    int64_t Size = -1;
};
RemoteFileInfo QueryRemoteFile(const xNarrowString& url);

// Limits of every request: connecting, and the minimum speed (TransferPace): under
// MinimumBytesPerSecond over a window of SpeedWindowSeconds, waiting for headers included, ends
// the request as too slow.
struct DownloadTimeouts
{
    uint32_t ConnectSeconds = 15;
    uint32_t MinimumBytesPerSecond = 1024;
    uint32_t SpeedWindowSeconds = 30;
    // One deadline for each whole call to an online service (token login, version file,
    // activation record), redirects and headers included.
    uint32_t ServiceCallSeconds = 60;
};
void SetDownloadTimeouts(const DownloadTimeouts& timeouts);
DownloadTimeouts GetDownloadTimeouts();
// One speed cap for every download of the process together, in bytes a second; 0 (the default)
// sets none. Any thread may change it at any time; running transfers follow at once. Requests
// that reach online services (token login, activation record) are not capped.
void SetDownloadSpeedLimit(uint64_t bytesPerSecond);
uint64_t GetDownloadSpeedLimit();
// Download transfers that the calling thread starts end, as stopped, once `stop` becomes true:
// it is looked at with every piece and at least once a second while the server sends nothing.
// Null (the default) clears it. The check/download run sets its stop request here, so pausing
// it ends its transfers at once.
void SetThreadTransferStop(const std::atomic<bool>* stop);
// A rate as "RATE": bytes a second, or with the suffix K (1024 bytes) or M (1024 K), for example
// "500K", "2M", "65536"; "0" sets no cap. False for other text.
bool ParseRateText(const xNarrowString& text, uint64_t& bytesPerSecond);

// "BYTES/SECONDS" (for example "1024/30") as the minimum-speed rule; false for other text.
bool ParseSpeedRule(const xNarrowString& text, DownloadTimeouts& timeouts);
