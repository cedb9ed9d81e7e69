// Pure text helpers of the downloader: URL parts, file names, Range and Content-Range texts.
#include "Launcher/LauncherShared/Module/Http/LauncherDownloadTransport.h"

#include <atomic>
#include <cctype>

namespace {

// Compares case-insensitively by lowering only the text, so `prefix` must be given in lower case.
// A text shorter than the prefix fails at its first missing position.
bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    size_t i = 0;
    for (; prefix[i] != 0; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

// Reads an unsigned decimal number filling [first, last) exactly; false on overflow or other text.
bool ParseUnsigned(const std::string& text, size_t first, size_t last, uint64_t& value)
{
    if (first >= last)
        return false;
    value = 0;
    for (size_t i = first; i < last; ++i) {
        char c = text[i];
        if (c < '0' || c > '9')
            return false;
        uint64_t digit = uint64_t(c - '0');
        // The test runs before multiplying, so value*10+digit never wraps. With value
        // 1844674407370955161, a digit 5 gives exactly UINT64_MAX and passes, while a digit 6 is
        // refused.
        if (value > (UINT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    return true;
}

}  // namespace

bool SplitHttpUrl(const std::string& url, HttpUrl& out)
{
    size_t authorityStart;
    // The scheme is matched in any letter case and sets the default port, which an explicit port
    // below replaces.
    if (StartsWithNoCase(url, "http://")) {
        out.Secure = false;
        out.Port = 80;
        authorityStart = 7;
    } else if (StartsWithNoCase(url, "https://")) {
        out.Secure = true;
        out.Port = 443;
        authorityStart = 8;
    } else {
        return false;
    }
    size_t pathStart = url.find_first_of("/?#", authorityStart);
    if (pathStart == std::string::npos)
        pathStart = url.size();
    std::string authority = url.substr(authorityStart, pathStart - authorityStart);
    // User names in resource URLs are not supported; a "@" would hide the real host.
    if (authority.empty() || authority.find('@') != std::string::npos)
        return false;

    size_t hostEnd = authority.size();
    // A colon counts as a port separator only after any "]". So "[::1]:8080" gives host "[::1]"
    // and port 8080, while "[::1]" keeps its brackets and the default port.
    size_t colon = authority.rfind(':');
    size_t bracket = authority.rfind(']');
    if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
        uint64_t port = 0;
        // Port 0, ports above 65535, and an empty or non-numeric text after the colon make the
        // whole URL fail.
        if (!ParseUnsigned(authority, colon + 1, authority.size(), port) || port == 0 || port > 65535)
            return false;
        out.Port = uint16_t(port);
        hostEnd = colon;
    }
    out.Host = authority.substr(0, hostEnd);
    if (out.Host.empty())
        return false;

    // The fragment is dropped and the query kept.
    std::string rest = url.substr(pathStart);
    size_t fragment = rest.find('#');
    if (fragment != std::string::npos)
        rest.resize(fragment);
    if (rest.empty() || rest[0] != '/')
        rest.insert(0, "/");
    out.Path = rest;
    return true;
}

bool ResolveRedirectTarget(const std::string& current, const std::string& location, std::string& next)
{
    HttpUrl here;
    if (!SplitHttpUrl(current, here) || location.empty())
        return false;
    for (char c : location) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == '\\')
            return false;  // no address a server means in earnest holds these
    }
    const std::string scheme = here.Secure ? "https:" : "http:";
    std::string target;
    if (StartsWithNoCase(location, "http://") || StartsWithNoCase(location, "https://")) {
        target = location;
    } else if (location.compare(0, 2, "//") == 0) {
        target = scheme + location;
    } else if (location.find(':') < location.find_first_of("/?#")) {
        return false;  // another scheme ("javascript:", "file:")
    } else {
        const std::string origin = scheme + "//" + here.Host + ":" + std::to_string(here.Port);
        if (location[0] == '/') {
            target = origin + location;
        } else {
            // A relative Location replaces the last segment of the current path, with the query
            // removed: from "/dir/file.zip?x=1", "other.zip" gives "/dir/other.zip".
            const std::string path = here.Path.substr(0, here.Path.find_first_of("?#"));
            target = origin + path.substr(0, path.rfind('/') + 1) + location;
        }
    }
    // The built address must itself split as an http(s) URL. Otherwise the redirect is refused and
    // `next` is left as it was.
    HttpUrl parts;
    if (!SplitHttpUrl(target, parts))
        return false;
    next = target;
    return true;
}

// Compares only a downgrade of the scheme and the host; the port and the path may change.
bool SecretRedirectAllowed(const HttpUrl& first, const HttpUrl& next)
{
    if (first.Secure && !next.Secure)
        return false;
    if (first.Host.size() != next.Host.size())
        return false;
    for (size_t i = 0; i < first.Host.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(first.Host[i])) != std::tolower(static_cast<unsigned char>(next.Host[i])))
            return false;
    }
    return true;
}

std::string FileNameFromUrl(const std::string& url)
{
    size_t slash = url.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    std::string name = url.substr(slash + 1);
    // The name becomes a path inside the launcher folder: it must not climb out of it or name
    // a drive, a stream or another folder.
    if (name == "." || name == ".." || name.find_first_of("\\:") != std::string::npos)
        return std::string();
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20)
            return std::string();
    }
    return name;
}

std::string TemporaryFileName(const std::string& name, int attempt)
{
    if (attempt < 0)
        return name + ".td";
    return name + "_" + std::to_string(attempt) + ".td";
}

// The header names an inclusive last byte: start 100 and length 50 give "bytes=100-149".
std::string RangeHeaderText(uint64_t start, uint64_t length)
{
    return "Range: bytes=" + std::to_string(start) + "-" + std::to_string(start + length - 1) + "\r\n";
}

std::string FirstLineOf(const std::string& text)
{
    // "a\r\nb" and "a\nb" both give "a"; a text with no line end comes back whole.
    std::string line = text.substr(0, text.find("\r\n"));
    return line.substr(0, line.find('\n'));
}

bool FirstWholeLine(const std::string& body, size_t limit, std::string& line)
{
    line.clear();
    // Without a line end within the limit the line may go on: refused, never taken shortened.
    if (body.size() > limit && body.find('\n') == std::string::npos)
        return false;
    // A UTF-8 byte-order mark (editors on Windows write one) is no part of the text.
    const size_t bom = body.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    std::string first = FirstLineOf(body.substr(bom));
    // A NUL is no part of a text line; reading on or stopping there would both guess.
    if (first.size() > limit || first.find('\0') != std::string::npos)
        return false;
    line = std::move(first);
    return true;
}

bool ParseContentRange(const std::string& contentRange, uint64_t& first, uint64_t& last)
{
    // The offsets of 6 below rely on "bytes " being six characters. The total after "/" is not
    // read here, so "*" is accepted.
    if (!StartsWithNoCase(contentRange, "bytes "))
        return false;
    size_t dash = contentRange.find('-', 6);
    size_t slash = contentRange.find('/', 6);
    if (dash == std::string::npos || slash == std::string::npos || dash > slash)
        return false;
    // "bytes 100-199/1000" gives first 100 and last 199. Blanks around the numbers, or a last
    // below first, make it fail.
    return ParseUnsigned(contentRange, 6, dash, first) && ParseUnsigned(contentRange, dash + 1, slash, last) &&
           last >= first;
}

bool ParseContentRangeTotal(const std::string& contentRange, uint64_t& total)
{
    uint64_t first = 0, last = 0;
    // ParseContentRange succeeding proves there is a "/" after "bytes ", and "bytes " holds none,
    // so this first "/" is the same one. Trailing blanks and line ends after the total are cut
    // off, and "*" fails as no number.
    const size_t slash = contentRange.find('/');
    return ParseContentRange(contentRange, first, last) &&
           ParseUnsigned(contentRange, slash + 1, contentRange.find_last_not_of(" \t\r\n") + 1, total);
}

bool ParseContentRangeFirst(const std::string& contentRange, uint64_t& first)
{
    uint64_t last = 0;
    return ParseContentRange(contentRange, first, last);
}

bool RangeAnswerUsable(int status, const std::string& contentRange, uint64_t start, uint64_t& skip)
{
    uint64_t first = 0;
    skip = 0;
    // A 206 must start exactly at `start`; one starting earlier or later is refused, with skip
    // left at 0.
    if (status == 206)
        return ParseContentRangeFirst(contentRange, first) && first == start;
    // Every other status also gets skip = start, but only 200 is usable: asking from 1000 and
    // getting a 200 means skipping the first 1000 body bytes.
    skip = start;
    return status == 200;
}

int64_t ParseContentLength(const std::string& text)
{
    // Leading blanks and trailing blanks or line ends are allowed: "  42\r\n" gives 42, while ""
    // and "-5" give -1. Numbers above INT64_MAX also give -1, so the result never turns negative.
    size_t first = text.find_first_not_of(" \t");
    size_t last = text.find_last_not_of(" \t\r\n");
    uint64_t value = 0;
    if (first == std::string::npos || !ParseUnsigned(text, first, last + 1, value) || value > uint64_t(INT64_MAX))
        return -1;
    return int64_t(value);
}

std::vector<std::string> HeaderLines(const std::string& headers)
{
    std::vector<std::string> lines;
    // Only "\r\n" splits; a lone "\n" stays inside a line. "A: 1\r\n\r\nB: 2" gives "A: 1" and "B:
    // 2".
    for (size_t start = 0; start < headers.size();) {
        size_t end = headers.find("\r\n", start);
        if (end == std::string::npos)
            end = headers.size();
        if (end > start)
            lines.push_back(headers.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

namespace {

// Atomic because SetTransferDeadline and the requests that read the deadline may run on different
// threads.
std::atomic<double> gTransferDeadline{0.0};

}  // namespace

void SetTransferDeadline(double steadySeconds)
{
    gTransferDeadline = steadySeconds;
}

double TransferDeadline()
{
    return gTransferDeadline.load();
}

// WindowBytes_ is the quota of one window: 1000 bytes per second over 10 seconds gives 10000
// bytes. The deadline is read only here, so a later SetTransferDeadline leaves a running pace
// alone.
TransferPace::TransferPace(uint32_t bytesPerSecond, uint32_t windowSeconds, double now)
    : WindowBytes_(uint64_t(bytesPerSecond) * windowSeconds), WindowSeconds_(windowSeconds), WindowStart_(now),
      Deadline_(TransferDeadline())
{
}

bool TransferPace::Update(double now, uint64_t received)
{
    // The deadline is checked on every call, even inside a window, and a failure sticks for all
    // later calls.
    if (Deadline_ > 0.0 && now >= Deadline_)
        Failed_ = true;
    // A window of 0 seconds turns the speed rule off, leaving only the deadline. Inside an open
    // window nothing is judged yet.
    if (Failed_ || WindowSeconds_ <= 0.0 || now - WindowStart_ < WindowSeconds_)
        return !Failed_;
    // A look that comes late judges the whole late stretch against as many windows.
    uint64_t windows = uint64_t((now - WindowStart_) / WindowSeconds_);
    if (received - ReceivedAtStart_ < WindowBytes_ * windows) {
        Failed_ = true;
        return false;
    }
    // The start moves by whole windows, not to `now`: in that example it moves to 20, so the 5
    // leftover seconds count toward the next window.
    WindowStart_ += WindowSeconds_ * double(windows);
    ReceivedAtStart_ = received;
    return true;
}

double TransferPace::SecondsLeft(double now) const
{
    // Clamped at 0. Window start 20, length 10 and now 27 give 3 seconds; a deadline at 25 gives
    // 0.
    double left = WindowStart_ + WindowSeconds_ - now;
    if (Deadline_ > 0.0 && Deadline_ - now < left)
        left = Deadline_ - now;
    return left > 0.0 ? left : 0.0;
}
