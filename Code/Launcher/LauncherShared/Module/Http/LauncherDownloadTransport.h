#pragma once
// The seam between the downloader's steps (portable) and the HTTP client of the platform
// (WinINet on Windows, libcurl elsewhere), plus the pure text helpers both sides share.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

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
// Reads the first position of "bytes <first>-<last>/<total>"; false when it is not of that form.
bool ParseContentRangeFirst(const std::string& contentRange, uint64_t& first);
// Whether a response to a range request carries exactly the bytes asked for from `start`: a 206
// whose Content-Range starts there, or a 200 (whole body) when the range starts at 0 and covers
// the whole remote file of `remoteSize` bytes.
bool IsRangeResponseUsable(int status, const std::string& contentRange, uint64_t start, uint64_t length,
                           int64_t remoteSize);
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
};

enum class HttpBodyEnd
{
    Complete,       // the body ended as the server meant it to
    Stopped,        // the sink refused the response or stopped the body
    ReadFailed,     // the connection failed, timed out or ended before the announced length
    RequestFailed,  // the request could not be sent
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
    // GET request (HTTP/1.1, never answered from a cache) with `extraHeader` ("" or
    // "Name: value\r\n").
    virtual HttpBodyEnd Get(const std::string& path, const std::string& extraHeader, HttpBodySink& sink) = 0;
    // POST request (HTTP/1.1) with a form body ("application/x-www-form-urlencoded").
    virtual HttpBodyEnd Post(const std::string& path, const std::string& body, HttpBodySink& sink) = 0;
};

struct TransportTimeouts
{
    uint32_t ConnectSeconds;
    uint32_t StallSeconds;
};

// Certificates of https servers are always checked. By default against the system's trusted
// roots; a file named here (PEM) replaces them for the native client, so tests can trust their
// own authority. The Windows client always uses the system store (tests add their authority
// to the Wine prefix's roots). Empty restores the default.
void SetTrustedAuthorityFile(const std::string& pemPath);

// Opens a connection for the URL's host and port (platform file); null on failure.
std::unique_ptr<HttpConnection> OpenHttpConnection(const HttpUrl& url, const TransportTimeouts& timeouts);
