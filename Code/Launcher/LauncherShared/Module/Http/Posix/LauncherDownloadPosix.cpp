// The downloader's HTTP client over libcurl.
#include "Launcher/LauncherShared/Module/Http/LauncherDownloadTransport.h"

#include <curl/curl.h>

#include <chrono>
#include <mutex>

namespace {

// Sent as the User-Agent of every request.
constexpr const char* AgentName = "OrrDownload";

// Guards gAuthorityFile, which SetTrustedAuthorityFile writes and each secure request's Prepare
// reads, possibly on different threads.
std::mutex gAuthorityLock;
std::string gAuthorityFile;

std::string TrustedAuthorityFile()
{
    std::lock_guard<std::mutex> lock(gAuthorityLock);
    return gAuthorityFile;
}

void InitialiseCurlOnce()
{
    // call_once runs the global libcurl setup only once, even when several threads open
    // connections at the same time, and before the first easy handle is made.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlListDeleter
{
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlList = std::unique_ptr<curl_slist, CurlListDeleter>;

// One transfer's state as the callbacks see it.
struct GetState
{
    CURL* Curl = nullptr;
    HttpBodySink* Sink = nullptr;
    // These strings hold the headers of the latest response only, since OnHeaderLine clears them
    // at each status line.
    std::string ContentRange;
    std::string Location;
    std::string ETag;
    std::string LastModified;
    std::string ContentType;
    bool Accepted = false;
    bool Refused = false;
    bool Stopped = false;

    // Runs at the first body piece or, for an answer without a body, after the transfer. It
    // reports Location, validators and content type before Accept, as HttpBodySink requires. It
    // also remembers a refusal, so later calls give the same answer.
    bool AcceptOnce()
    {
        if (!Accepted) {
            Accepted = true;
            long status = 0;
            // Read when the sink is first accepted, so after followed redirects this is the final
            // answer's status.
            curl_easy_getinfo(Curl, CURLINFO_RESPONSE_CODE, &status);
            if (!Location.empty())
                Sink->Location(Location);
            Sink->Validators(ETag, LastModified);
            Sink->ContentType(ContentType);
            Refused = !Sink->Accept(int(status), ContentRange);
        }
        return !Refused;
    }
};

double SteadySeconds()
{
    // Seconds of the steady clock, the scale SetTransferDeadline expects.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The minimum-speed rule, looked at by curl about once a second even while nothing arrives.
// The sink's cancellation is looked at there too, so a stalled transfer ends when asked.
struct PaceState
{
    // A zero window turns the speed rule off; Prepare replaces this pace before each request.
    TransferPace Pace{0, 0, 0.0};
    bool TooSlow = false;
    HttpBodySink* Sink = nullptr;
    bool Cancelled = false;
};

// Only the fourth argument, the bytes received so far, is used. Returning nonzero makes libcurl
// abort the transfer, and the flags set here tell Transfer why it ended.
int OnTransferProgress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t)
{
    PaceState& state = *static_cast<PaceState*>(user);
    // Cancellation is checked before the pace, so a cancelled transfer ends as Stopped rather than
    // TooSlow. Sink is null during Head, so only the pace applies there.
    if (state.Sink && state.Sink->Cancelled()) {
        state.Cancelled = true;
        return 1;
    }
    if (!state.Pace.Update(SteadySeconds(), uint64_t(received))) {
        state.TooSlow = true;
        return 1;
    }
    return 0;
}

// The value of a header line after its name and colon, without surrounding blanks.
std::string HeaderValue(const std::string& line, size_t nameLength)
{
    // "ETag:  \"x\"\r\n" with a name length of 5 gives "\"x\""; a value of blanks only gives "".
    size_t first = line.find_first_not_of(" \t", nameLength);
    size_t last = line.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : line.substr(first, last + 1 - first);
}

size_t OnHeaderLine(char* data, size_t size, size_t count, void* user)
{
    GetState& state = *static_cast<GetState*>(user);
    std::string line(data, size * count);
    // libcurl hands every response's status line and headers here, including those of followed
    // redirects and interim answers. Clearing at each status line keeps only the final answer's
    // values.
    if (line.compare(0, 5, "HTTP/") == 0) {
        state.ContentRange.clear();  // a new response (after a redirect or a 100 Continue)
        state.Location.clear();
        state.ETag.clear();
        state.LastModified.clear();
        state.ContentType.clear();
    } else if (line.size() > 14 && curl_strnequal(line.c_str(), "Content-Range:", 14)) {
        state.ContentRange = HeaderValue(line, 14);
    } else if (line.size() > 13 && curl_strnequal(line.c_str(), "Content-Type:", 13)) {
        state.ContentType = HeaderValue(line, 13);
    } else if (line.size() > 9 && curl_strnequal(line.c_str(), "Location:", 9)) {
        state.Location = HeaderValue(line, 9);
    } else if (line.size() > 5 && curl_strnequal(line.c_str(), "ETag:", 5)) {
        state.ETag = HeaderValue(line, 5);
    } else if (line.size() > 14 && curl_strnequal(line.c_str(), "Last-Modified:", 14)) {
        state.LastModified = HeaderValue(line, 14);
    }
    // Returning the full count tells libcurl the line was taken; any other value would abort the
    // transfer.
    return size * count;
}

size_t OnBodyPiece(char* data, size_t size, size_t count, void* user)
{
    GetState& state = *static_cast<GetState*>(user);
    size_t bytes = size * count;
    // The sink is accepted at the first piece, so a refusal stops the body before any byte reaches
    // Receive.
    if (!state.AcceptOnce() || !state.Sink->Receive(reinterpret_cast<const uint8_t*>(data), bytes)) {
        // Stopped lets Transfer report the end as Stopped, whatever error libcurl then returns. An
        // empty piece answers 1, because 0 would equal its size and not stop the transfer.
        state.Stopped = true;
        return bytes == 0 ? 1 : 0;  // any other count than `bytes` makes curl stop
    }
    return bytes;
}

class CurlConnection : public HttpConnection
{
public:
    // The origin always carries the port, and Prepare appends each request's path to it.
    CurlConnection(CURL* curl, const HttpUrl& url, const TransportTimeouts& timeouts)
        : Curl_(curl), Timeouts_(timeouts), Secure_(url.Secure)
    {
        Origin_ = std::string(url.Secure ? "https://" : "http://") + url.Host + ":" + std::to_string(url.Port);
    }
    // The connection owns the easy handle created by OpenHttpConnection and frees it here.
    ~CurlConnection() override { curl_easy_cleanup(Curl_); }

    HttpHeadResult Head(const std::string& path) override
    {
        HttpHeadResult result;
        Prepare(path);
        // Set after Prepare because Prepare resets every option of the handle.
        curl_easy_setopt(Curl_, CURLOPT_NOBODY, 1L);
        curl_easy_setopt(Curl_, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
        if (curl_easy_perform(Curl_) != CURLE_OK)
            return result;  // a HEAD answer that never comes fails the minimum speed too
        long status = 0;
        curl_off_t length = -1;
        curl_easy_getinfo(Curl_, CURLINFO_RESPONSE_CODE, &status);
        // libcurl gives -1 when the answer names no length. A failed perform leaves Status at 0
        // and ContentLength at -1.
        curl_easy_getinfo(Curl_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        result.Status = int(status);
        result.ContentLength = length < 0 ? -1 : int64_t(length);
        return result;
    }

    HttpBodyEnd Get(const std::string& path, const std::string& extraHeader, HttpBodySink& sink) override
    {
        Prepare(path);
        curl_easy_setopt(Curl_, CURLOPT_HTTPGET, 1L);
        // curl adds its own line ends to each header.
        CurlList headers;
        // HeaderLines strips the "\r\n" ends. release hands the list to curl_slist_append, and
        // reset takes back the head it returns, so CurlList frees the whole list after Transfer.
        for (const std::string& line : HeaderLines(extraHeader))
            headers.reset(curl_slist_append(headers.release(), line.c_str()));
        // These two headers keep caches from answering the request.
        headers.reset(curl_slist_append(headers.release(), "Cache-Control: no-cache"));
        headers.reset(curl_slist_append(headers.release(), "Pragma: no-cache"));
        return Transfer(headers.get(), sink);
    }

    HttpBodyEnd Post(const std::string& path, const std::string& body, HttpBodySink& sink) override
    {
        Prepare(path);
        // Giving the size means the body is not measured up to a NUL. libcurl reads this text in
        // place, and `body` stays alive because Transfer finishes before Post returns.
        curl_easy_setopt(Curl_, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        curl_easy_setopt(Curl_, CURLOPT_POSTFIELDS, body.c_str());
        CurlList headers(curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded"));
        return Transfer(headers.get(), sink);
    }

private:
    void Prepare(const std::string& path)
    {
        // Resetting clears the options of the previous request on this handle, such as NOBODY from
        // Head or the body of a Post.
        curl_easy_reset(Curl_);
        std::string url = Origin_ + path;
        curl_easy_setopt(Curl_, CURLOPT_URL, url.c_str());
        curl_easy_setopt(Curl_, CURLOPT_USERAGENT, AgentName);
        curl_easy_setopt(Curl_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(Curl_, CURLOPT_FOLLOWLOCATION, Timeouts_.FollowRedirects ? 1L : 0L);
        curl_easy_setopt(Curl_, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(Curl_, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(Curl_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(Curl_, CURLOPT_CONNECTTIMEOUT, long(Timeouts_.ConnectSeconds));
        curl_easy_setopt(Curl_, CURLOPT_BUFFERSIZE, long(CURL_MAX_READ_SIZE));
        // The pace of this request, looked at through the progress callback.
        Pace_ = PaceState{TransferPace(Timeouts_.MinimumBytesPerSecond, Timeouts_.SpeedWindowSeconds, SteadySeconds())};
        curl_easy_setopt(Curl_, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(Curl_, CURLOPT_XFERINFOFUNCTION, OnTransferProgress);
        curl_easy_setopt(Curl_, CURLOPT_XFERINFODATA, &Pace_);
        curl_easy_setopt(Curl_, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(Curl_, CURLOPT_SSL_VERIFYHOST, 2L);
        if (Secure_) {
            // A secure request is never redirected to plain HTTP.
            curl_easy_setopt(Curl_, CURLOPT_REDIR_PROTOCOLS_STR, "https");
            const std::string authority = TrustedAuthorityFile();
            if (!authority.empty())
                curl_easy_setopt(Curl_, CURLOPT_CAINFO, authority.c_str());
        }
    }

    // Runs the prepared request (HTTP/1.1) with its headers and hands the answer to the sink.
    HttpBodyEnd Transfer(curl_slist* headers, HttpBodySink& sink)
    {
        // Set after Prepare's reset, as in Head.
        curl_easy_setopt(Curl_, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(Curl_, CURLOPT_HTTPHEADER, headers);
        GetState state;
        state.Curl = Curl_;
        state.Sink = &sink;
        curl_easy_setopt(Curl_, CURLOPT_HEADERFUNCTION, OnHeaderLine);
        curl_easy_setopt(Curl_, CURLOPT_HEADERDATA, &state);
        curl_easy_setopt(Curl_, CURLOPT_WRITEFUNCTION, OnBodyPiece);
        curl_easy_setopt(Curl_, CURLOPT_WRITEDATA, &state);
        Pace_.Sink = &sink;
        CURLcode result = curl_easy_perform(Curl_);
        // The caller frees the header list once Transfer returns, so the handle must not keep
        // pointing at it. Pace_ likewise forgets the caller's sink.
        curl_easy_setopt(Curl_, CURLOPT_HTTPHEADER, nullptr);
        Pace_.Sink = nullptr;

        // Stops from the callbacks are checked first, because an abort through a callback also
        // makes libcurl return an error code.
        if (state.Stopped || Pace_.Cancelled)
            return HttpBodyEnd::Stopped;
        if (Pace_.TooSlow)
            return HttpBodyEnd::TooSlow;
        if (result == CURLE_OK)
            return state.AcceptOnce() ? HttpBodyEnd::Complete : HttpBodyEnd::Stopped;
        // Only failures to resolve, connect or use the URL count as RequestFailed. Every other
        // error code, TLS errors and timeouts included, is ReadFailed.
        if (result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_COULDNT_CONNECT ||
            result == CURLE_URL_MALFORMAT || result == CURLE_UNSUPPORTED_PROTOCOL)
            return HttpBodyEnd::RequestFailed;
        return HttpBodyEnd::ReadFailed;
    }

    CURL* Curl_;
    TransportTimeouts Timeouts_;
    bool Secure_;
    std::string Origin_;
    // A member, so the address handed to CURLOPT_XFERINFODATA stays valid for every request of the
    // connection.
    PaceState Pace_;
};

}  // namespace

// Takes effect for secure requests prepared afterwards.
void SetTrustedAuthorityFile(const std::string& pemPath)
{
    std::lock_guard<std::mutex> lock(gAuthorityLock);
    gAuthorityFile = pemPath;
}

std::unique_ptr<HttpConnection> OpenHttpConnection(const HttpUrl& url, const TransportTimeouts& timeouts)
{
    InitialiseCurlOnce();
    // No connection is made yet; the first request's perform connects. Null comes back when
    // libcurl cannot create a handle.
    CURL* curl = curl_easy_init();
    if (!curl)
        return nullptr;
    return std::make_unique<CurlConnection>(curl, url, timeouts);
}
