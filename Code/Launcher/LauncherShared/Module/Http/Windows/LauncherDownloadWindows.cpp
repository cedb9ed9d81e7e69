// The downloader's HTTP client over WinINet, and its temporary files over Win32 file calls.
#include "Launcher/LauncherShared/Module/Http/LauncherDownloadTransport.h"

#include "Engine/Common/Windows/Win32Owners.h"
#include "Engine/Common/xPlatformTime.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFiles.h"

#include <chrono>
#include <mutex>
#include <vector>

namespace {

constexpr DWORD ReadPieceBytes = 256 * 1024;

// The process-wide internet handle: opened once by whichever thread comes first, never closed.
HINTERNET gInternetConnect = nullptr;

HINTERNET InternetSession()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gInternetConnect = InternetOpenA("OrrDownload", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    });
    if (!gInternetConnect)
        AssertFailed("gInternetConnect", "LauncherDownload", 80, nullptr);
    return gInternetConnect;
}

void SetTimeout(HINTERNET handle, DWORD option, uint32_t seconds)
{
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
    return HttpQueryInfoA(request, query | HTTP_QUERY_FLAG_NUMBER, &value, &length, nullptr) != FALSE;
}

std::string QueryText(HINTERNET request, DWORD query)
{
    char buffer[128] = {};
    DWORD length = sizeof(buffer) - 1;
    if (!HttpQueryInfoA(request, query, buffer, &length, nullptr))
        return std::string();
    return std::string(buffer, length);
}

class WinInetConnection : public HttpConnection
{
public:
    WinInetConnection(HINTERNET connection, bool secure, const TransportTimeouts& timeouts)
        : Connection_(connection), Secure_(secure), Timeouts_(timeouts)
    {
    }

    int64_t QueryContentLength(const std::string& path) override
    {
        InternetHandle request(HttpOpenRequestA(Connection_.Get(), "HEAD", path.c_str(), "HTTP/1.0", nullptr,
                                                nullptr, RequestFlags(), 0));
        if (!request || !Send(request.Get(), std::string()))
            return -1;
        DWORD status = 0;
        if (!QueryNumber(request.Get(), HTTP_QUERY_STATUS_CODE, status) || status < 200 || status > 299)
            return -1;
        char buffer[30] = {};
        DWORD length = sizeof(buffer);
        if (!HttpQueryInfoA(request.Get(), HTTP_QUERY_CONTENT_LENGTH, buffer, &length, nullptr))
            return -1;
        return ParseContentLength(std::string(buffer, strnlen(buffer, sizeof(buffer))));
    }

    HttpBodyEnd Get(const std::string& path, const std::string& extraHeader, HttpBodySink& sink) override
    {
        const char* acceptTypes[] = {"*/*", nullptr};
        TransferPace pace(Timeouts_.MinimumBytesPerSecond, Timeouts_.SpeedWindowSeconds, SteadySeconds());
        InternetHandle request(HttpOpenRequestA(Connection_.Get(), "GET", path.c_str(), "HTTP/1.1", nullptr,
                                                acceptTypes, RequestFlags(), 0));
        if (!request)
            return HttpBodyEnd::RequestFailed;
        if (!Send(request.Get(), extraHeader))
            return GetLastError() == ERROR_INTERNET_TIMEOUT ? HttpBodyEnd::TooSlow : HttpBodyEnd::RequestFailed;
        return ReceiveAnswer(request.Get(), sink, pace);
    }

    HttpBodyEnd Post(const std::string& path, const std::string& body, HttpBodySink& sink) override
    {
        const char* acceptTypes[] = {"*/*", nullptr};
        TransferPace pace(Timeouts_.MinimumBytesPerSecond, Timeouts_.SpeedWindowSeconds, SteadySeconds());
        InternetHandle request(HttpOpenRequestA(Connection_.Get(), "POST", path.c_str(), "HTTP/1.1", nullptr,
                                                acceptTypes, RequestFlags(), 0));
        if (!request)
            return HttpBodyEnd::RequestFailed;
        if (!Send(request.Get(), "Content-Type: application/x-www-form-urlencoded\r\n", body))
            return GetLastError() == ERROR_INTERNET_TIMEOUT ? HttpBodyEnd::TooSlow : HttpBodyEnd::RequestFailed;
        return ReceiveAnswer(request.Get(), sink, pace);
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
        return flags;
    }

    bool Send(HINTERNET request, const std::string& headers, const std::string& body = std::string())
    {
        // A server silent for a whole speed window fails the minimum speed as a trickle does.
        SetTimeout(request, INTERNET_OPTION_CONNECT_TIMEOUT, Timeouts_.ConnectSeconds);
        SetTimeout(request, INTERNET_OPTION_SEND_TIMEOUT, Timeouts_.SpeedWindowSeconds);
        SetTimeout(request, INTERNET_OPTION_RECEIVE_TIMEOUT, Timeouts_.SpeedWindowSeconds);
        return HttpSendRequestA(request, headers.empty() ? nullptr : headers.c_str(), DWORD(headers.size()),
                                body.empty() ? nullptr : const_cast<char*>(body.data()), DWORD(body.size())) != FALSE;
    }

    // Hands the answer's status, Content-Range and body to the sink, under the minimum speed.
    static HttpBodyEnd ReceiveAnswer(HINTERNET request, HttpBodySink& sink, TransferPace& pace)
    {
        DWORD status = 0;
        QueryNumber(request, HTTP_QUERY_STATUS_CODE, status);
        if (!sink.Accept(int(status), QueryText(request, HTTP_QUERY_CONTENT_RANGE)))
            return HttpBodyEnd::Stopped;
        int64_t announced = ParseContentLength(QueryText(request, HTTP_QUERY_CONTENT_LENGTH));

        std::vector<uint8_t> piece(ReadPieceBytes);
        uint64_t total = 0;
        for (;;) {
            // Waits for some data (at most the receive time-out), then reads only what is there,
            // so a trickle cannot hold one read for days and the pace is looked at every time.
            DWORD available = 0;
            if (!InternetQueryDataAvailable(request, &available, 0, 0))
                return GetLastError() == ERROR_INTERNET_TIMEOUT ? HttpBodyEnd::TooSlow : HttpBodyEnd::ReadFailed;
            DWORD read = 0;
            if (available > 0 &&
                !InternetReadFile(request, piece.data(), available < ReadPieceBytes ? available : ReadPieceBytes, &read))
                return HttpBodyEnd::ReadFailed;
            if (read == 0)
                break;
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

    InternetHandle Connection_;
    bool Secure_;
    TransportTimeouts Timeouts_;
};

class WindowsTargetFile : public DownloadTargetFile
{
public:
    explicit WindowsTargetFile(KernelHandle file) : File_(std::move(file)) {}

    bool SetLength(uint64_t length) override
    {
        LARGE_INTEGER position;
        position.QuadPart = LONGLONG(length);
        if (SetFilePointerEx(File_.Get(), position, nullptr, FILE_BEGIN) && SetEndOfFile(File_.Get()))
            return true;
        Problem_ = DiskProblemText(int(GetLastError()));
        return false;
    }

    // Positioned writes (the offset in an OVERLAPPED on a synchronous handle), so the parts of a
    // package fetched on several threads never move one shared file pointer.
    bool WriteAt(uint64_t offset, const void* data, size_t count) override
    {
        const char* bytes = static_cast<const char*>(data);
        while (count > 0) {
            DWORD piece = count > 0x40000000u ? 0x40000000u : DWORD(count);
            OVERLAPPED at = {};
            at.Offset = DWORD(offset);
            at.OffsetHigh = DWORD(offset >> 32);
            DWORD written = 0;
            if (!WriteFile(File_.Get(), bytes, piece, &written, &at) || written != piece) {
                Problem_ = DiskProblemText(int(GetLastError()));
                return false;
            }
            bytes += piece;
            offset += piece;
            count -= piece;
        }
        return true;
    }

    void Close() override { File_.Reset(); }

private:
    KernelHandle File_;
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
    HINTERNET connection = InternetConnectA(session, url.Host.c_str(), INTERNET_PORT(url.Port), nullptr, nullptr,
                                            INTERNET_SERVICE_HTTP, 0, 0);
    if (!connection)
        return nullptr;
    return std::make_unique<WinInetConnection>(connection, url.Secure, timeouts);
}

std::unique_ptr<DownloadTargetFile> CreateDownloadTargetFile(const std::u16string& path)
{
    KernelHandle file(CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_WRITE, FILE_SHARE_READ,
                                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return nullptr;
    return std::make_unique<WindowsTargetFile>(std::move(file));
}

bool DownloadTargetExists(const std::u16string& path)
{
    DWORD attributes = GetFileAttributesW(reinterpret_cast<const wchar_t*>(path.c_str()));
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}
