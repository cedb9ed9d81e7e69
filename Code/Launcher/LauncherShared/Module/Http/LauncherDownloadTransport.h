#pragma once
// The seam between the downloader's steps (portable) and the HTTP client of the platform
// (WinINet on Windows, libcurl elsewhere), plus the pure text helpers both sides share.
#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct HttpUrl
{
    bool Secure = false;  // https: TLS with the server certificate checked
    std::string Host;
    uint16_t Port = 80;
    std::string Path;     // from the first "/" after the host, query included; "/" when absent
};

// Splits scheme://host[:port]/path for the schemes http and https; false for anything else.
bool SplitHttpUrl(const std::string& url, HttpUrl& out);
// The text after the last "/" of the URL; empty when there is no "/" or nothing follows it.
std::string FileNameFromUrl(const std::string& url);
// name + ".td" for attempt -1, else name + "_" + attempt + ".td".
std::string TemporaryFileName(const std::string& name, int attempt);
// "Range: bytes=<start>-<start+length-1>\r\n" in unsigned 64-bit arithmetic.
std::string RangeHeaderText(uint64_t start, uint64_t length);
// The text up to the first "\r\n", then up to the first "\n".
std::string FirstLineOf(const std::string& text);
// The first line (FirstLineOf, after a UTF-8 byte-order mark) of a body read up to `limit` bytes
// plus one. False, with `line`
// empty, when the line does not end within `limit` bytes or holds a NUL: a line is taken whole or
// not at all, so "1.0.0" is never taken for "1.0".
bool FirstWholeLine(const std::string& body, size_t limit, std::string& line);
// The address a redirect's Location leads to from `current`: an absolute http(s) address as it
// is, "//host/.." with the current scheme, "/path" on the current origin, a relative path beside
// the current one. False for other schemes and for text that is no address.
bool ResolveRedirectTarget(const std::string& current, const std::string& location, std::string& next);
// Whether a request that carries a secret may follow a redirect from `first` (the configured
// address) to `next`: never from https to plain http, never to another host (letter case aside).
bool SecretRedirectAllowed(const HttpUrl& first, const HttpUrl& next);
// "bytes <first>-<last>/<total or *>" (the unit's letter case aside); false for anything else.
bool ParseContentRange(const std::string& contentRange, uint64_t& first, uint64_t& last);
// The total of "bytes <first>-<last>/<total>"; false when it is "*" or the text is not of that form.
bool ParseContentRangeTotal(const std::string& contentRange, uint64_t& total);
// Reads the first position of "bytes <first>-<last>/<total>"; false when it is not of that form.
bool ParseContentRangeFirst(const std::string& contentRange, uint64_t& first);
// Whether an answer to a request for the bytes from `start` can give them, and how many bytes of
// its body come before them: a 206 whose Content-Range starts there (none), or a 200 whose body
// is the whole file (a server or proxy that ignores Range: `start` bytes).
bool RangeAnswerUsable(int status, const std::string& contentRange, uint64_t start, uint64_t& skip);
// The header lines of a text of lines each ending "\r\n" (empty lines left out).
std::vector<std::string> HeaderLines(const std::string& headers);
// A signed decimal Content-Length; -1 when the text is not a non-negative number.
int64_t ParseContentLength(const std::string& text);

// Receives one response: Accept once its headers are in (false refuses the body), then Receive
// for each piece of the body (false stops the transfer).
class HttpBodySink
{
public:
    virtual ~HttpBodySink() = default;
    virtual bool Accept(int status, const std::string& contentRange) = 0;
    virtual bool Receive(const uint8_t* data, size_t count) = 0;
    // The answer's Location header, told before Accept when the answer has one (connections
    // that do not follow redirects leave the decision to their caller).
    virtual void Location(const std::string&) {}
    // The answer's ETag and Last-Modified ("" when absent), told before Accept.
    virtual void Validators(const std::string& /*etag*/, const std::string& /*lastModified*/) {}
    // The answer's Content-Type ("" when absent), told before Accept.
    virtual void ContentType(const std::string& /*contentType*/) {}
    // Looked at between pieces and, by the libcurl client, while the transfer waits for data (at
    // least once a second): true ends the transfer as Stopped. (WinINet's client looks before
    // each wait; a wait for a silent server ends by the minimum-speed rule.)
    virtual bool Cancelled() { return false; }
};

enum class HttpBodyEnd
{
    Complete,       // the body ended as the server meant it to
    Stopped,        // the sink refused the response or stopped the body
    ReadFailed,     // the connection failed or ended before the announced length
    RequestFailed,  // the request could not be sent
    TooSlow,        // the answer came slower than the minimum speed (TransferPace)
};

// What the answer to a HEAD request says.
struct HttpHeadResult
{
    int Status = 0;              // 0 when no answer came
    int64_t ContentLength = -1;  // -1 when absent or not a number
};

// One connection to host:port; requests run one after another on the caller's thread.
class HttpConnection
{
public:
    virtual ~HttpConnection() = default;
    // HEAD request (HTTP/1.0, never answered from a cache).
    virtual HttpHeadResult Head(const std::string& path) = 0;
    // GET request (HTTP/1.1, never answered from a cache) with `extraHeader` ("", or header lines
    // each ending "\r\n").
    virtual HttpBodyEnd Get(const std::string& path, const std::string& extraHeader, HttpBodySink& sink) = 0;
    // POST request (HTTP/1.1) with a form body ("application/x-www-form-urlencoded").
    virtual HttpBodyEnd Post(const std::string& path, const std::string& body, HttpBodySink& sink) = 0;
};

struct TransportTimeouts
{
    uint32_t ConnectSeconds;
    uint32_t MinimumBytesPerSecond;
    uint32_t SpeedWindowSeconds;
    // False: a redirect answer is handed to the sink (with its Location) instead of followed.
    bool FollowRedirects = true;
};

// The minimum-speed rule of every request: from the moment it is sent, each window of
// `windowSeconds` must bring at least bytesPerSecond x windowSeconds bytes. Waiting for the
// headers counts as receiving nothing, so a silent server fails the rule as a trickling one does,
// while a slow line that keeps up its rate over every window passes.
class TransferPace
{
public:
    TransferPace(uint32_t bytesPerSecond, uint32_t windowSeconds, double now);
    // `received` is the running total of body bytes at `now`; false once a window closed short.
    bool Update(double now, uint64_t received);
    // Seconds until the current window closes, or the deadline comes (how long a read may wait
    // for data).
    double SecondsLeft(double now) const;

private:
    uint64_t WindowBytes_;
    double WindowSeconds_;
    double WindowStart_;
    double Deadline_;  // TransferDeadline() when the request started
    uint64_t ReceivedAtStart_ = 0;
    bool Failed_ = false;
};

// An end for every request of the process, however steadily it moves, in seconds of the steady
// clock (std::chrono::steady_clock); 0, the default, sets none. Requests check it through their
// TransferPace: one that is still running then ends as too slow.
void SetTransferDeadline(double steadySeconds);
double TransferDeadline();

// Certificates of https servers are always checked. By default against the system's trusted
// roots; a file named here (PEM) replaces them for the native client, so tests can trust their
// own authority. The Windows client always uses the system store (tests add their authority
// to the Wine prefix's roots). Empty restores the default.
void SetTrustedAuthorityFile(const std::string& pemPath);

// Opens a connection for the URL's host and port (platform file); null on failure.
std::unique_ptr<HttpConnection> OpenHttpConnection(const HttpUrl& url, const TransportTimeouts& timeouts);

// A connection for the URL with the downloader's limits (SetDownloadTimeouts), and the URL's
// path; null when the URL cannot be split or the host cannot be reached.
std::unique_ptr<HttpConnection> OpenDownloadConnection(const std::string& url, std::string& path);
FetchResult FetchResultOf(HttpBodyEnd end);

// The bytes start .. start+length-1 of a remote file out of one answer: a 206 that starts at
// `start`, or a 200 (a server or proxy that ignores Range) whose body is the whole file, of which
// the bytes before `start` are skipped. The transfer is stopped once the asked bytes are in, so
// an over-long body never reaches Store.
class RangeReceiver : public HttpBodySink
{
public:
    RangeReceiver(uint64_t start, uint64_t length) : Start_(start), Length_(length) {}
    bool Accept(int status, const std::string& contentRange) override;
    bool Receive(const uint8_t* data, size_t count) override;

    bool Whole() const { return Taken_ == Length_ && !Failed_; }
    bool Refused() const { return Refused_; }
    uint64_t Taken() const { return Taken_; }
    // How the answer ended, from the transport's end and what arrived.
    FetchResult Result(HttpBodyEnd end) const;

protected:
    // Takes the next asked bytes; false (a local failure) stops the transfer.
    virtual bool Store(const uint8_t* data, size_t count) = 0;

private:
    uint64_t Start_;
    uint64_t Length_;
    uint64_t Skip_ = 0;
    uint64_t Taken_ = 0;
    bool Refused_ = false;
    bool Failed_ = false;
};
