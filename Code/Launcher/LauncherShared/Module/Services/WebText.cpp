#include "Launcher/LauncherShared/Module/Services/WebText.h"

#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"
#include "Launcher/LauncherShared/Module/Http/LauncherDownloadTransport.h"

#include <chrono>
#include <cstring>

namespace {

class AnswerSink : public HttpBodySink
{
public:
    bool Accept(int status, const std::string&) override
    {
        Status = status;
        return status >= 200 && status <= 299;
    }
    bool Receive(const uint8_t* data, size_t count) override
    {
        if (count > WebAnswerLimit - Text.size()) {
            TooLong = true;
            return false;
        }
        if (std::chrono::steady_clock::now() > Deadline_) {
            TooSlow = true;
            return false;
        }
        Text.append(reinterpret_cast<const char*>(data), count);
        return true;
    }

    int Status = 0;
    bool TooLong = false;
    bool TooSlow = false;
    std::string Text;

private:
    std::chrono::steady_clock::time_point Deadline_ =
        std::chrono::steady_clock::now() + std::chrono::seconds(WebAnswerSeconds);
};

enum class Method { Get, Post };

xNarrowString Request(Method method, const xNarrowString& url, const xNarrowString& body)
{
    HttpUrl parts;
    if (!SplitHttpUrl(std::string(url.Begin(), url.End()), parts)) {
        LogMessage(LogLevelWarning, "web request failed: not an http or https address");
        return xNarrowString();
    }
    const DownloadTimeouts timeouts = GetDownloadTimeouts();
    std::unique_ptr<HttpConnection> connection =
        OpenHttpConnection(parts, TransportTimeouts{timeouts.ConnectSeconds, timeouts.MinimumBytesPerSecond,
                                                    timeouts.SpeedWindowSeconds});
    AnswerSink sink;
    HttpBodyEnd end = HttpBodyEnd::RequestFailed;
    if (connection) {
        end = method == Method::Get ? connection->Get(parts.Path, std::string(), sink)
                                    : connection->Post(parts.Path, std::string(body.Begin(), body.End()), sink);
    }
    const char* failure = nullptr;
    if (sink.TooLong)
        failure = "the answer is too long";
    else if (sink.TooSlow)
        failure = "the answer took too long";
    else if (end == HttpBodyEnd::TooSlow)
        failure = "the answer came too slowly";
    else if (end == HttpBodyEnd::RequestFailed)
        failure = "the request could not be sent (server down or certificate refused)";
    else if (end == HttpBodyEnd::ReadFailed)
        failure = "no complete answer (certificate refused, time-out or cut short)";
    if (failure) {
        LogMessage(LogLevelWarning, "web request failed: %s", failure);
        return xNarrowString();
    }
    if (end != HttpBodyEnd::Complete) {
        LogMessage(LogLevelWarning, "web request failed: HTTP status %d", sink.Status);
        return xNarrowString();
    }
    const size_t length = strnlen(sink.Text.data(), sink.Text.size());
    return xNarrowString(sink.Text.data(), uint32_t(length));
}

}  // namespace

xNarrowString PercentEncode(const xNarrowString& text)
{
    xNarrowString encoded;
    for (uint32_t i = 0; i < text.Length(); ++i) {
        const unsigned char unit = static_cast<unsigned char>(text[i]);
        const bool plain = (unit >= 'A' && unit <= 'Z') || (unit >= 'a' && unit <= 'z') ||
                           (unit >= '0' && unit <= '9') || unit == '-' || unit == '.' || unit == '_' || unit == '~';
        if (plain)
            encoded.Append(char(unit));
        else
            encoded.AppendFormat("%%%02X", unsigned(unit));
    }
    return encoded;
}

xNarrowString WebGetText(const xNarrowString& url)
{
    return Request(Method::Get, url, xNarrowString());
}

xNarrowString WebPostText(const xNarrowString& url, const xNarrowString& body)
{
    return Request(Method::Post, url, body);
}
