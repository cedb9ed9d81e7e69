// The downloader's HTTP client over WinINet.
#include "Launcher/LauncherShared/Module/Http/LauncherDownloadTransport.h"

#include "Engine/Common/Windows/Win32Owners.h"
#include "Engine/Common/xPlatformTime.h"

#include <chrono>
#include <mutex>
#include <vector>

namespace {

// The largest single read; the loop reads at most this much per pass. With 600 KiB already
// waiting, it takes 256 KiB, 256 KiB, then 88 KiB over three passes, querying availability each
// time.
constexpr DWORD ReadPieceBytes = 256 * 1024;

// The process-wide internet handle: opened once by whichever thread comes first, never closed.
HINTERNET gInternetConnect = nullptr;

// Returns the shared session that every connection opened here hangs under. std::call_once runs
// InternetOpenA only once, even when several threads ask at the same moment.
HINTERNET InternetSession()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gInternetConnect = InternetOpenA("OrrDownload", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    });
    // If that single open failed, the null stays in the global, so every later call reports it
    // again and returns null. OpenHttpConnection checks for that null.
    if (!gInternetConnect)
        AssertFailed("gInternetConnect", "LauncherDownload", 80, nullptr);
    return gInternetConnect;
}

void SetTimeout(HINTERNET handle, DWORD option, uint32_t seconds)
{
    // WinINet time-out options are in milliseconds, so 30 seconds becomes 30000.
    DWORD milliseconds = seconds * 1000;
    InternetSetOptionA(handle, option, &milliseconds, sizeof(milliseconds));
}

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool QueryNumber(HINTERNET request, DWORD query, DWORD& value)
{
    DWORD length = sizeof(value);
    // HTTP_QUERY_FLAG_NUMBER makes WinINet write the header as a DWORD into `value`, not as text.
    return HttpQueryInfoA(request, query | HTTP_QUERY_FLAG_NUMBER, &value, &length, nullptr) != FALSE;
}

std::string QueryText(HINTERNET request, DWORD query)
{
    // A first try with 127 characters covers most headers without a second query.
    std::vector<char> buffer(128);
    DWORD length = DWORD(buffer.size() - 1);
    if (!HttpQueryInfoA(request, query, buffer.data(), &length, nullptr)) {
        // A missing header, any other error, or text over 8192 characters all come back as an
        // empty string. Callers treat empty as absent.
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || length > 8192)
            return std::string();
        buffer.assign(length + 1, 0);  // `length` now holds the size the text needs
        if (!HttpQueryInfoA(request, query, buffer.data(), &length, nullptr))
            return std::string();
    }
    // After a successful query, `length` is the text's length without the terminator.
    return std::string(buffer.data(), length);
}

class WinInetConnection : public HttpConnection
{
public:
    WinInetConnection(HINTERNET connection, bool secure, const TransportTimeouts& timeouts)
        : Connection_(connection), Secure_(secure), Timeouts_(timeouts)
    {
    }

    HttpHeadResult Head(const std::string& path) override
    {
        HttpHeadResult result;
        // HEAD is sent as HTTP/1.0 with no accept types. Only the status and Content-Length are
        // read back.
        InternetHandle request(HttpOpenRequestA(Connection_.Get(), "HEAD", path.c_str(), "HTTP/1.0", nullptr,
                                                nullptr, RequestFlags(), 0));
        DWORD status = 0;
        // If opening, sending or reading the status fails, the result comes back as
        // default-constructed.
        if (!request || !Send(request.Get(), std::string()) ||
            !QueryNumber(request.Get(), HTTP_QUERY_STATUS_CODE, status))
            return result;
        result.Status = int(status);
        char buffer[30] = {};
        DWORD length = sizeof(buffer);
        // The buffer is zeroed and read with strnlen, so a value that fills all 30 bytes with no
        // terminator still stays inside it.
        if (HttpQueryInfoA(request.Get(), HTTP_QUERY_CONTENT_LENGTH, buffer, &length, nullptr))
            result.ContentLength = ParseContentLength(std::string(buffer, strnlen(buffer, sizeof(buffer))));
        return result;
    }

    HttpBodyEnd Get(const std::string& path, const std::string& extraHeader, HttpBodySink& sink) override
    {
        const char* acceptTypes[] = {"*/*", nullptr};
        // The pace starts before the request is opened, so time spent connecting counts against
        // the minimum speed.
        TransferPace pace(Timeouts_.MinimumBytesPerSecond, Timeouts_.SpeedWindowSeconds, SteadySeconds());
        InternetHandle request(HttpOpenRequestA(Connection_.Get(), "GET", path.c_str(), "HTTP/1.1", nullptr,
                                                acceptTypes, RequestFlags(), 0));
        if (!request)
            return HttpBodyEnd::RequestFailed;
        return Exchange(request.Get(), extraHeader, std::string(), sink, pace);
    }

    HttpBodyEnd Post(const std::string& path, const std::string& body, HttpBodySink& sink) override
    {
        const char* acceptTypes[] = {"*/*", nullptr};
        TransferPace pace(Timeouts_.MinimumBytesPerSecond, Timeouts_.SpeedWindowSeconds, SteadySeconds());
        InternetHandle request(HttpOpenRequestA(Connection_.Get(), "POST", path.c_str(), "HTTP/1.1", nullptr,
                                                acceptTypes, RequestFlags(), 0));
        if (!request)
            return HttpBodyEnd::RequestFailed;
        // A POST body is always sent as a form-encoded content type.
        return Exchange(request.Get(), "Content-Type: application/x-www-form-urlencoded\r\n", body, sink, pace);
    }

private:
    DWORD RequestFlags() const
    {
        // Never answered from or stored in the WinINet cache: a stale version text or package
        // range would be taken for the server's.
        DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                      INTERNET_FLAG_KEEP_CONNECTION;
        if (Secure_)
            flags |= INTERNET_FLAG_SECURE;
        // With this flag set, a redirect reaches the sink as its status and Location instead of
        // being followed.
        if (!Timeouts_.FollowRedirects)
            flags |= INTERNET_FLAG_NO_AUTO_REDIRECT;
        return flags;
    }

    // Sends the request and receives its answer.
    HttpBodyEnd Exchange(HINTERNET request, const std::string& headers, const std::string& body, HttpBodySink& sink,
                         TransferPace& pace)
    {
        if (!Send(request, headers, body))
            return GetLastError() == ERROR_INTERNET_TIMEOUT ? HttpBodyEnd::TooSlow : HttpBodyEnd::RequestFailed;
        return ReceiveAnswer(request, sink, pace);
    }

    bool Send(HINTERNET request, const std::string& headers, const std::string& body = std::string())
    {
        // A server silent for a whole speed window fails the minimum speed as a trickle does.
        SetTimeout(request, INTERNET_OPTION_CONNECT_TIMEOUT, Timeouts_.ConnectSeconds);
        SetTimeout(request, INTERNET_OPTION_SEND_TIMEOUT, Timeouts_.SpeedWindowSeconds);
        SetTimeout(request, INTERNET_OPTION_RECEIVE_TIMEOUT, Timeouts_.SpeedWindowSeconds);
        // Empty headers or an empty body are passed as null with length 0.
        return HttpSendRequestA(request, headers.empty() ? nullptr : headers.c_str(), DWORD(headers.size()),
                                body.empty() ? nullptr : const_cast<char*>(body.data()), DWORD(body.size())) != FALSE;
    }

    // Hands the answer's status, Content-Range and body to the sink, under the minimum speed.
    static HttpBodyEnd ReceiveAnswer(HINTERNET request, HttpBodySink& sink, TransferPace& pace)
    {
        DWORD status = 0;
        // If the status cannot be read, it stays 0 and the sink's Accept decides what to do with
        // it.
        QueryNumber(request, HTTP_QUERY_STATUS_CODE, status);
        const std::string location = QueryText(request, HTTP_QUERY_LOCATION);
        if (!location.empty())
            sink.Location(location);
        // Location, validators and content type reach the sink before Accept. A sink such as
        // RangeAnswerSink has therefore already stored the content type when it judges the status.
        sink.Validators(QueryText(request, HTTP_QUERY_ETAG), QueryText(request, HTTP_QUERY_LAST_MODIFIED));
        sink.ContentType(QueryText(request, HTTP_QUERY_CONTENT_TYPE));
        if (!sink.Accept(int(status), QueryText(request, HTTP_QUERY_CONTENT_RANGE)))
            return HttpBodyEnd::Stopped;
        // A negative value means the length is unknown, and the completeness check at the end is
        // skipped.
        int64_t announced = ParseContentLength(QueryText(request, HTTP_QUERY_CONTENT_LENGTH));

        std::vector<uint8_t> piece(ReadPieceBytes);
        uint64_t total = 0;
        for (;;) {
            if (sink.Cancelled())
                return HttpBodyEnd::Stopped;
            // Waits for some data (at most the receive time-out), then reads only what is there,
            // so a trickle cannot hold one read for days and the pace is looked at every time.
            DWORD available = 0;
            if (!InternetQueryDataAvailable(request, &available, 0, 0))
                return GetLastError() == ERROR_INTERNET_TIMEOUT ? HttpBodyEnd::TooSlow : HttpBodyEnd::ReadFailed;
            DWORD read = 0;
            // When nothing is available, `read` stays 0 and the loop ends as at the end of the
            // body.
            if (available > 0 &&
                !InternetReadFile(request, piece.data(), available < ReadPieceBytes ? available : ReadPieceBytes, &read))
                return HttpBodyEnd::ReadFailed;
            if (read == 0)
                break;
            // `total` is the running count of body bytes. The pace judges the speed from this
            // running count, not from the size of each piece.
            total += read;
            if (!sink.Receive(piece.data(), read))
                return HttpBodyEnd::Stopped;
            if (!pace.Update(SteadySeconds(), total))
                return HttpBodyEnd::TooSlow;
        }
        // WinINet reports a connection closed early as the end of the body.
        if (announced >= 0 && total < uint64_t(announced))
            return HttpBodyEnd::ReadFailed;
        return HttpBodyEnd::Complete;
    }

    // Holds the handle from InternetConnectA that every request of this connection is opened
    // under.
    InternetHandle Connection_;
    bool Secure_;
    TransportTimeouts Timeouts_;
};

}  // namespace

void SetTrustedAuthorityFile(const std::string&)
{
    // WinINet checks certificates against the system store only.
}

std::unique_ptr<HttpConnection> OpenHttpConnection(const HttpUrl& url, const TransportTimeouts& timeouts)
{
    HINTERNET session = InternetSession();
    if (!session)
        return nullptr;
    // The port from the URL is passed as given; HTTPS is chosen later per request through
    // INTERNET_FLAG_SECURE.
    HINTERNET connection = InternetConnectA(session, url.Host.c_str(), INTERNET_PORT(url.Port), nullptr, nullptr,
                                            INTERNET_SERVICE_HTTP, 0, 0);
    if (!connection)
        return nullptr;
    return std::make_unique<WinInetConnection>(connection, url.Secure, timeouts);
}
