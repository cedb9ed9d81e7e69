/*
 * Sends a GET or a form POST through the downloader's HTTP connection and returns the body of a
 * 2xx answer as text. Request runs the whole exchange under CallWithDeadline with one steady-clock
 * deadline. Inside it, RequestFollowingRedirects opens one connection per hop with the transport's
 * own redirect following turned off. An AnswerSink collects each hop's status, Location and body,
 * and cuts the body short at WebAnswerLimit or at the deadline. A 3xx answer with a Location is
 * resolved against the current address and followed only when SecretRedirectAllowed accepts it
 * against the first address, at most MaxRedirects times. PercentEncode stands apart from this and
 * only escapes text.
 */
#include "Launcher/LauncherShared/Module/Services/WebText.h"

#include "Engine/Common/DeadlineCall.h"
#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"
#include "Launcher/LauncherShared/Module/Http/LauncherDownloadTransport.h"

#include <chrono>
#include <cstring>

namespace {

// One sink per hop. Accept refuses any non-2xx status, and the redirect loop afterwards reads an
// end of Stopped with Status and Redirect set as a 3xx to follow.
class AnswerSink : public HttpBodySink
{
public:
    explicit AnswerSink(std::chrono::steady_clock::time_point deadline) : Deadline_(deadline) {}
    void Location(const std::string& location) override { Redirect = location; }
    bool Accept(int status, const std::string&) override
    {
        Status = status;
        return status >= 200 && status <= 299;
    }
    bool Receive(const uint8_t* data, size_t count) override
    {
        // The check is written as a subtraction so it cannot overflow: Text never grows past
        // WebAnswerLimit. For example, with 65,000 bytes held, a 600-byte chunk is refused because
        // only 536 bytes fit.
        if (count > WebAnswerLimit - Text.size()) {
            TooLong = true;
            return false;
        }
        // The deadline is checked per chunk, so a body that is still arriving is cut at the first
        // chunk after the deadline.
        if (std::chrono::steady_clock::now() > Deadline_) {
            TooSlow = true;
            return false;
        }
        Text.append(reinterpret_cast<const char*>(data), count);
        return true;
    }
    // Both a 3xx status and a non-empty Location are needed. A 304 with no Location therefore
    // falls through to the status failure below.
    bool IsRedirect() const { return Status >= 300 && Status <= 399 && !Redirect.empty(); }

    // Stays 0 when no status was ever accepted, as when the request could not be sent.
    int Status = 0;
    bool TooLong = false;
    bool TooSlow = false;
    std::string Text;
    std::string Redirect;

private:
    std::chrono::steady_clock::time_point Deadline_;
};

enum class Method { Get, Post };

// The count is checked before a hop is followed while hop runs from 0, so five redirects are
// followed and a sixth is refused.
constexpr int MaxRedirects = 5;

void Fail(const char* why)
{
    LogMessage(LogLevelWarning, "web request failed: %s", why);
}

// The sink's own flags come first, so a body cut for length or time is reported as that whatever
// end the transport gives. A null result leaves the end and status to the caller.
const char* FailureOf(const AnswerSink& sink, HttpBodyEnd end)
{
    if (sink.TooLong)
        return "the answer is too long";
    if (sink.TooSlow)
        return "the answer took too long";
    if (end == HttpBodyEnd::TooSlow)
        return "the answer came too slowly";
    if (end == HttpBodyEnd::RequestFailed)
        return "the request could not be sent (server down or certificate refused)";
    if (end == HttpBodyEnd::ReadFailed)
        return "no complete answer (certificate refused, time-out or cut short)";
    return nullptr;
}

// Every request here carries a secret or a value derived from one, so redirects are followed by
// hand: each hop is checked against the configured address before anything is sent there.
xNarrowString RequestFollowingRedirects(Method method, const xNarrowString& url, const xNarrowString& body,
                                        std::chrono::steady_clock::time_point deadline)
{
    // address is the current hop; configured is parsed once from the first address and stays the
    // reference that every redirect is judged against.
    std::string address(url.Begin(), url.End());
    HttpUrl configured;
    if (!SplitHttpUrl(address, configured)) {
        Fail("not an http or https address");
        return xNarrowString();
    }
    using Clock = std::chrono::steady_clock;
    const DownloadTimeouts timeouts = GetDownloadTimeouts();
    std::string form(body.Begin(), body.End());
    for (int hop = 0;; ++hop) {
        HttpUrl parts;
        // The result is not checked here because the first address was checked above and every
        // later one is checked before it is taken.
        SplitHttpUrl(address, parts);
        // The count truncates to whole seconds, so 0.8 s left counts as 0 and the call ends here.
        const auto left = std::chrono::duration_cast<std::chrono::seconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            Fail("the answer took too long");
            return xNarrowString();
        }
        TransportTimeouts limits{timeouts.ConnectSeconds, timeouts.MinimumBytesPerSecond, timeouts.SpeedWindowSeconds};
        // The transport must not follow redirects itself, or a hop could reach a host that
        // SecretRedirectAllowed never saw.
        limits.FollowRedirects = false;
        std::unique_ptr<HttpConnection> connection = OpenHttpConnection(parts, limits);
        AnswerSink sink(deadline);
        // RequestFailed stays when no connection could be opened, so FailureOf reports it.
        HttpBodyEnd end = HttpBodyEnd::RequestFailed;
        if (connection)
            end = method == Method::Get ? connection->Get(parts.Path, std::string(), sink)
                                        : connection->Post(parts.Path, form, sink);
        if (end == HttpBodyEnd::Stopped && sink.IsRedirect()) {
            std::string next;
            HttpUrl nextParts;
            // The host check comes before the count check, so a redirect to a foreign host is
            // logged as a refusal even on the last allowed hop.
            if (!ResolveRedirectTarget(address, sink.Redirect, next) || !SplitHttpUrl(next, nextParts) ||
                !SecretRedirectAllowed(configured, nextParts)) {
                LogMessage(LogLevelWarning,
                           "web request refused: redirected away from %s://%s (only the same host over %s is followed)",
                           configured.Secure ? "https" : "http", configured.Host.c_str(),
                           configured.Secure ? "https" : "http or https");
                return xNarrowString();
            }
            if (hop >= MaxRedirects) {
                Fail("too many redirects");
                return xNarrowString();
            }
            // As browsers do: 301, 302 and 303 continue with a GET; 307 and 308 repeat the POST.
            if (method == Method::Post && sink.Status != 307 && sink.Status != 308) {
                method = Method::Get;
                form.clear();
            }
            address = next;
            continue;
        }
        if (const char* failure = FailureOf(sink, end)) {
            Fail(failure);
            return xNarrowString();
        }
        // With no failure text, an end other than Complete means the transfer stopped on the
        // status, for example a non-2xx answer or a 3xx answer without a Location; the status goes
        // into the log.
        if (end != HttpBodyEnd::Complete) {
            LogMessage(LogLevelWarning, "web request failed: HTTP status %d", sink.Status);
            return xNarrowString();
        }
        // The text is cut at the first NUL, as the header states: "ok\0junk" returns "ok".
        const size_t length = strnlen(sink.Text.data(), sink.Text.size());
        return xNarrowString(sink.Text.data(), uint32_t(length));
    }
}

// One deadline for the whole call, redirects and headers included: a server that sends its
// headers a byte at a time holds up only the abandoned request, never the caller.
xNarrowString Request(Method method, const xNarrowString& url, const xNarrowString& body)
{
    // The same number of seconds sets both the deadline that the request checks itself and the
    // limit after which CallWithDeadline gives up. The lambda captures its arguments by value.
    const uint32_t seconds = GetDownloadTimeouts().ServiceCallSeconds;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    xNarrowString answer;
    if (!CallWithDeadline([method, url, body, deadline] { return RequestFollowingRedirects(method, url, body, deadline); },
                          seconds, answer)) {
        Fail("no answer within the call's deadline");
        return xNarrowString();
    }
    return answer;
}

}  // namespace

// Each byte is encoded on its own with uppercase hex digits: "a b/" becomes "a%20b%2F".
xNarrowString PercentEncode(const xNarrowString& text)
{
    xNarrowString encoded;
    for (uint32_t i = 0; i < text.Length(); ++i) {
        // Reading the byte as unsigned makes a byte of 0x80 or above print as two hex digits, for
        // example "%C3", instead of a sign-extended value.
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
