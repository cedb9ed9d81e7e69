/*
 * Windows versions of the publish tool's platform functions. It takes the arguments as UTF-8 from
 * the wide command line, prints UTF-8 to the console, tells whether a stream is a terminal,
 * replaces a file by renaming a temporary over it, and asks a server for a remote file's status
 * and size with a WinINet HEAD request. The only shared piece is InternetHandle, which closes the
 * WinINet handles that QueryRemoteFile opens, in the reverse order of opening.
 */
#include "Tools/Publish/PublishPlatform.h"
#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"

#include <windows.h>
#include <shellapi.h>
#include <wininet.h>
#include <io.h>

#include <cstdlib>

namespace {

xNarrowString WideToUtf8(const wchar_t* text)
{
    // wchar_t is 16 bits on Windows, so the wide text can be read as char16_t units; the loop
    // finds the terminating zero to get the length.
    const auto* units = reinterpret_cast<const char16_t*>(text);
    const char16_t* end = units;
    while (*end)
        ++end;
    return Utf16ToUtf8(xString(units, end));
}

xNarrowString LastErrorText()
{
    // GetLastError only holds the reason until the next API call, so callers build this text right
    // after the failing call.
    return xNarrowString::Printf("error %lu", static_cast<unsigned long>(GetLastError()));
}

// Closes a WinINet handle when it leaves scope.
class InternetHandle
{
public:
    explicit InternetHandle(HINTERNET handle) : Handle_(handle) {}
    ~InternetHandle()
    {
        if (Handle_)
            InternetCloseHandle(Handle_);
    }
    // Copies are deleted so each handle is closed exactly once.
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    HINTERNET Get() const { return Handle_; }
private:
    HINTERNET Handle_;
};

}  // namespace

// argv holds the arguments in the ANSI code page, which can lose characters; the wide command line
// keeps them all.
xNarrowStringList GetUtf8Arguments(int argc, char** argv)
{
    xNarrowStringList arguments;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // When the wide command line cannot be split, the narrow argv is used as it is.
    if (!wide) {
        for (int i = 0; i < argc; ++i)
            arguments.PushBack(xNarrowString(argv[i]));
        return arguments;
    }
    for (int i = 0; i < count; ++i)
        arguments.PushBack(WideToUtf8(wide[i]));
    // CommandLineToArgvW allocates one block that LocalFree releases.
    LocalFree(wide);
    return arguments;
}

void PrepareConsole()
{
    // Without this, the UTF-8 text the tool prints would be shown in the console's default code
    // page.
    SetConsoleOutputCP(CP_UTF8);
}

bool IsTerminal(FILE* stream)
{
    return _isatty(_fileno(stream)) != 0;
}

bool ReplaceWithFile(const std::filesystem::path& destination, const std::filesystem::path& temporary,
                     xNarrowString& error)
{
    // MOVEFILE_REPLACE_EXISTING overwrites an existing destination, and MOVEFILE_WRITE_THROUGH
    // returns only once the move has reached the disk.
    if (!MoveFileExW(temporary.c_str(), destination.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = xNarrowString("cannot rename ") + xNarrowString(temporary.u8string().c_str()) + " to " +
                xNarrowString(destination.u8string().c_str()) + ": " + LastErrorText();
        return false;
    }
    return true;
}

// On any failure the RemoteFileInfo is returned with its defaults; Status and Size are set only
// when their headers can be read.
RemoteFileInfo QueryRemoteFile(const xNarrowString& url)
{
    RemoteFileInfo info;
    char host[256] = {};
    char path[2048] = {};
    URL_COMPONENTSA parts = {};
    parts.dwStructSize = sizeof(parts);
    parts.lpszHostName = host;
    parts.dwHostNameLength = sizeof(host);
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = sizeof(path);
    // A host or path longer than its buffer makes the split fail.
    if (!InternetCrackUrlA(url.CStr(), url.Length(), 0, &parts))
        return info;
    InternetHandle internet(InternetOpenA("OrrDownload", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!internet.Get())
        return info;
    InternetHandle connection(
        InternetConnectA(internet.Get(), host, parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection.Get())
        return info;
    InternetHandle request(HttpOpenRequestA(connection.Get(), "HEAD", path, "HTTP/1.1", nullptr, nullptr,
                                            INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0));
    // A HEAD answer has no body: a server silent for the downloader's speed window has failed.
    DownloadTimeouts timeouts = GetDownloadTimeouts();
    // Seconds become milliseconds, for example 30 seconds gives 30000.
    DWORD connectMs = timeouts.ConnectSeconds * 1000, windowMs = timeouts.SpeedWindowSeconds * 1000;
    if (request.Get()) {
        InternetSetOptionA(request.Get(), INTERNET_OPTION_CONNECT_TIMEOUT, &connectMs, sizeof(connectMs));
        InternetSetOptionA(request.Get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &windowMs, sizeof(windowMs));
    }
    // A request that could not be opened ends here too.
    if (!request.Get() || !HttpSendRequestA(request.Get(), nullptr, 0, nullptr, 0))
        return info;
    DWORD status = 0;
    DWORD size = sizeof(status);
    if (HttpQueryInfoA(request.Get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
        info.Status = status;
    char length[32] = {};
    // One byte is held back so the header text stays zero-terminated for strtoll.
    size = sizeof(length) - 1;
    if (HttpQueryInfoA(request.Get(), HTTP_QUERY_CONTENT_LENGTH, length, &size, nullptr)) {
        char* end = nullptr;
        long long value = std::strtoll(length, &end, 10);
        // A header that does not start with a number, or a negative one, leaves Size unset.
        if (end != length && value >= 0)
            info.Size = value;
    }
    return info;
}
