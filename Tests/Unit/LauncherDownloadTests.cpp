// The downloader's pure helpers: URL parts, names of the files it writes, the Range header it
// sends and the rule that decides whether a response carries the bytes asked for.
#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"
#include "Launcher/LauncherShared/Module/Http/LauncherDownloadTransport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct UrlCase
{
    const char* Url;
    bool Valid;
    bool Secure;
    const char* Host;
    uint16_t Port;
    const char* Path;
};

class SplitHttpUrlTest : public testing::TestWithParam<UrlCase> {};

TEST_P(SplitHttpUrlTest, SplitsHostPortAndPath)
{
    const UrlCase& c = GetParam();
    HttpUrl url;
    // ASSERT rather than EXPECT, so a wrong verdict on validity stops the case before any field is
    // compared. For refused URLs the expected Host, Port and Path are never read.
    ASSERT_EQ(SplitHttpUrl(c.Url, url), c.Valid) << c.Url;
    if (!c.Valid)
        return;
    EXPECT_EQ(url.Secure, c.Secure);
    EXPECT_EQ(url.Host, c.Host);
    EXPECT_EQ(url.Port, c.Port);
    EXPECT_EQ(url.Path, c.Path);
}

// Accepted rows show several rules. The scheme is matched without regard to letter case. The port
// defaults to 80 for http and 443 for https. A missing path becomes "/". The fragment is dropped
// but the query is kept, and a bracketed IPv6 host keeps its brackets. Refused rows: any scheme
// other than http or https, no scheme, an empty host, port 0 or above 65535, a port with
// non-digits, and user information before "@".
INSTANTIATE_TEST_SUITE_P(
    Urls, SplitHttpUrlTest,
    testing::Values(UrlCase{"http://res.example.tw/Startup1.0.3.pkg", true, false, "res.example.tw", 80, "/Startup1.0.3.pkg"},
                    UrlCase{"HTTP://127.0.0.1:18080/a/b.txt?x=1#top", true, false, "127.0.0.1", 18080, "/a/b.txt?x=1"},
                    UrlCase{"https://cdn.example.tw/v/", true, true, "cdn.example.tw", 443, "/v/"},
                    UrlCase{"https://cdn.example.tw:8443", true, true, "cdn.example.tw", 8443, "/"},
                    UrlCase{"http://[::1]:81/x", true, false, "[::1]", 81, "/x"},
                    UrlCase{"ftp://host/file", false, false, "", 0, ""},
                    UrlCase{"host/file", false, false, "", 0, ""},
                    UrlCase{"http:///file", false, false, "", 0, ""},
                    UrlCase{"http://host:0/file", false, false, "", 0, ""},
                    UrlCase{"http://host:65536/file", false, false, "", 0, ""},
                    UrlCase{"http://host:80x/file", false, false, "", 0, ""},
                    UrlCase{"http://user@evil.example/file", false, false, "", 0, ""}));

TEST(LauncherDownloadRedirects, ALocationResolvesAgainstTheCurrentAddress)
{
    // The current address has a non-default port (8443) and a query, so the expected results show
    // which parts a relative Location keeps. The port and directory are kept; the query is
    // dropped.
    const std::string current = "https://api.example:8443/game_api/token_login.shtml?token=x";
    // Absolute http or https targets come back exactly as written, letter case included. "//host"
    // takes the current scheme (https). "/path" keeps the host and port. A bare name replaces the
    // last segment after "/game_api/". Refused: empty text, other schemes, user information, a
    // space and a backslash.
    const char* const cases[][2] = {
        {"https://api.example/other", "https://api.example/other"},
        {"HTTP://api.example/other", "HTTP://api.example/other"},
        {"//elsewhere.example/x", "https://elsewhere.example/x"},
        {"/login?a=1", "https://api.example:8443/login?a=1"},
        {"next.shtml?b=2", "https://api.example:8443/game_api/next.shtml?b=2"},
        // Nothing a client should go to: no address at all.
        {"", nullptr},
        {"javascript:alert(1)", nullptr},
        {"file:///etc/passwd", nullptr},
        {"ftp://api.example/x", nullptr},
        {"https://user@evil.example/", nullptr},
        {"/a b", nullptr},
        {"/a\\b", nullptr},
    };
    for (const auto& c : cases) {
        // Seeded with "unchanged" so each refused target also proves that ResolveRedirectTarget
        // leaves the output untouched.
        std::string next = "unchanged";
        EXPECT_EQ(ResolveRedirectTarget(current, c[0], next), c[1] != nullptr) << c[0];
        EXPECT_EQ(next, c[1] != nullptr ? c[1] : "unchanged") << c[0];
    }
}

TEST(LauncherDownloadRedirects, ASecretStaysOnTheConfiguredHostAndOnHttps)
{
    struct Case
    {
        const char* First;
        const char* Next;
        bool Allowed;
    };
    // Host names compare without regard to case, and a changed port is allowed. Several moves are
    // refused: https to http, a host that only begins with the configured one, any other host, and
    // an IP literal for a named host. Moving from http up to https on the same host is allowed.
    const Case cases[] = {
        {"https://api.example/t", "https://api.example/elsewhere", true},
        {"https://api.example/t", "https://API.Example:8443/t", true},
        {"https://api.example/t", "http://api.example/t", false},
        {"https://api.example/t", "https://api.example.evil/t", false},
        {"https://api.example/t", "https://evil.example/t", false},
        {"https://api.example/t", "https://127.0.0.1/t", false},
        {"http://stat.example/r", "https://stat.example/r", true},
        {"http://stat.example/r", "http://other.example/r", false},
    };
    for (const Case& c : cases) {
        HttpUrl first, next;
        // Both addresses must parse, so a false verdict below is the redirect rule speaking, not a
        // parse failure.
        ASSERT_TRUE(SplitHttpUrl(c.First, first));
        ASSERT_TRUE(SplitHttpUrl(c.Next, next));
        EXPECT_EQ(SecretRedirectAllowed(first, next), c.Allowed) << c.First << " -> " << c.Next;
    }
}

TEST(LauncherDownloadNames, FileNameIsTheLastComponentAndStaysInsideTheFolder)
{
    // The result is the text after the last "/", and UTF-8 names pass through. It is empty when
    // nothing follows the slash, when there is no slash, and for "." and "..". It is also empty
    // for a backslash, a drive colon or a control byte, so the name cannot leave the download
    // folder.
    EXPECT_EQ(FileNameFromUrl("http://h/res/Startup1.0.3.pkg"), "Startup1.0.3.pkg");
    EXPECT_EQ(FileNameFromUrl("http://h/字型/新細明體.ttf"), "新細明體.ttf");
    EXPECT_EQ(FileNameFromUrl("http://h/res/"), "");
    EXPECT_EQ(FileNameFromUrl("no-slash"), "");
    EXPECT_EQ(FileNameFromUrl("http://h/res/.."), "");
    EXPECT_EQ(FileNameFromUrl("http://h/res/."), "");
    EXPECT_EQ(FileNameFromUrl("http://h/..\\..\\Windows\\evil.dll"), "");
    EXPECT_EQ(FileNameFromUrl("http://h/C:evil.exe"), "");
    EXPECT_EQ(FileNameFromUrl("http://h/a\x01.bin"), "");
}

TEST(LauncherDownloadNames, TemporaryNamesFollowThePlainNameThenNumbered)
{
    // Index -1 gives the plain name plus ".td". Any index from 0 up puts "_index" between the name
    // and ".td".
    EXPECT_EQ(TemporaryFileName("Startup1.0.3.pkg", -1), "Startup1.0.3.pkg.td");
    EXPECT_EQ(TemporaryFileName("Startup1.0.3.pkg", 0), "Startup1.0.3.pkg_0.td");
    EXPECT_EQ(TemporaryFileName("Startup1.0.3.pkg", 12), "Startup1.0.3.pkg_12.td");
}

TEST(LauncherDownloadRange, HeaderNamesTheLastByteInUnsigned64BitArithmetic)
{
    // The last byte is start + length - 1. For 100 and 50 that is 149.
    EXPECT_EQ(RangeHeaderText(100, 50), "Range: bytes=100-149\r\n");
    EXPECT_EQ(RangeHeaderText(0, 1), "Range: bytes=0-0\r\n");
    // Length 0 wraps: 0 + 0 - 1 in unsigned 64-bit arithmetic is 18446744073709551615.
    EXPECT_EQ(RangeHeaderText(0, 0), "Range: bytes=0-18446744073709551615\r\n");
    // 4294967296 + 4294967296 - 1 = 8589934591, which needs more than 32 bits.
    EXPECT_EQ(RangeHeaderText(4294967296ull, 4294967296ull), "Range: bytes=4294967296-8589934591\r\n");
}

TEST(LauncherDownloadText, FirstLineCutsAtCrLfThenLf)
{
    // The cases fit a cut before the first LF, with a CR just before it also dropped. A lone CR,
    // as in "a\rb", stays in the line.
    EXPECT_EQ(FirstLineOf("1.0.3\r\nxyz"), "1.0.3");
    EXPECT_EQ(FirstLineOf("1.0.3\nxyz\r\n"), "1.0.3");
    EXPECT_EQ(FirstLineOf("a\rb\r\nc"), "a\rb");
    EXPECT_EQ(FirstLineOf("no line end"), "no line end");
    EXPECT_EQ(FirstLineOf("\r\nrest"), "");
}

TEST(LauncherDownloadText, ALineIsTakenWholeOrRefused)
{
    // The body as read: at most the limit plus one byte (which tells that more came).
    struct Case
    {
        // Body holds at most Limit + 1 bytes. When a refused case runs, the line must come back
        // empty, not keep its "stale" seed.
        std::string Body;
        size_t Limit;
        bool Taken;
        const char* Line;
    } const cases[] = {
        {"default=1.0,501=2.0.0", 30, true, "default=1.0,501=2.0.0"},
        {"default=1.0,501=2.0.0", 21, true, "default=1.0,501=2.0.0"},  // exactly the limit
        {"default=1.0,501=2.0.0", 20, false, ""},                      // one byte over: never "2.0."
        {"default=1.0\r\nmore text after the line", 19, true, "default=1.0"},
        {"default=1.0\nmore", 11, true, "default=1.0"},  // the line end is the byte past the limit
        {std::string("default=1.0\0,501=2.0", 20), 100, false, ""},
        {std::string("default=1.0\n\0", 13), 100, true, "default=1.0"},  // a NUL on a later line is no matter
        {"", 10, true, ""},
        {"\xEF\xBB\xBF" "default=1.0\r\n", 100, true, "default=1.0"},  // a byte-order mark is no part of it
    };
    for (const Case& c : cases) {
        std::string line = "stale";
        EXPECT_EQ(FirstWholeLine(c.Body, c.Limit, line), c.Taken) << c.Body.size() << " bytes, limit " << c.Limit;
        EXPECT_EQ(line, c.Line);
    }
}

TEST(LauncherDownloadPace, AWindowShortOfTheMinimumFailsAndASteadyLinePasses)
{
    struct Step
    {
        double Now;
        uint64_t Received;
        bool Passes;
    };
    struct Case
    {
        const char* Name;
        std::vector<Step> Steps;
    } cases[] = {
        {"silent server: nothing by the window's end", {{1, 0, true}, {9.9, 0, true}, {10, 0, false}}},
        {"trickle: 2 bytes a second", {{5, 10, true}, {10, 20, false}}},
        {"slow but steady line", {{10, 1000, true}, {20, 2000, true}, {30, 3000, true}}},
        {"a late look judges every window it spans", {{25, 1500, false}}},
        {"a late look with enough bytes passes", {{25, 2100, true}, {29, 2100, true}, {30, 2100, false}}},
        {"once failed stays failed", {{10, 0, false}, {11, 100000, false}}},
    };
    for (const Case& c : cases) {
        // A fresh TransferPace for each case, because a failure is permanent: the last case shows
        // 100000 bytes at 11 s still failing after a failure at 10 s.
        TransferPace pace(100, 10, 0.0);
        for (const Step& step : c.Steps)
            EXPECT_EQ(pace.Update(step.Now, step.Received), step.Passes) << c.Name << " at " << step.Now;
    }
}

TEST(LauncherDownloadPace, SpeedRuleText)
{
    DownloadTimeouts timeouts;
    ASSERT_TRUE(ParseSpeedRule("2048/5", timeouts));
    EXPECT_EQ(timeouts.MinimumBytesPerSecond, 2048u);
    EXPECT_EQ(timeouts.SpeedWindowSeconds, 5u);
    // Accepted text is two unsigned decimal numbers joined by one "/". Refused: a missing part, a
    // window of 0, a third part, a sign, a unit suffix, and 99999999999, which is above
    // 4294967295.
    for (const char* bad : {"", "1024", "/30", "1024/", "1024/0", "1024/30/2", "-1/30", "1k/30", "99999999999/30"})
        EXPECT_FALSE(ParseSpeedRule(bad, timeouts)) << bad;
}

TEST(LauncherDownloadHeaders, ContentLengthAndContentRangeTexts)
{
    // -1 is the refusal value. Surrounding whitespace and CRLF are allowed. INT64_MAX is the
    // largest accepted length and one more is refused, as are signs, empty text and trailing
    // letters.
    EXPECT_EQ(ParseContentLength("12345"), 12345);
    EXPECT_EQ(ParseContentLength(" 0\r\n"), 0);
    EXPECT_EQ(ParseContentLength("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(ParseContentLength("9223372036854775808"), -1);
    EXPECT_EQ(ParseContentLength("-5"), -1);
    EXPECT_EQ(ParseContentLength(""), -1);
    EXPECT_EQ(ParseContentLength("12abc"), -1);

    // Seeded with 7 so the two successful parses below are seen to overwrite it, including with 0.
    uint64_t first = 7;
    EXPECT_TRUE(ParseContentRangeFirst("bytes 100-149/1000", first));
    EXPECT_EQ(first, 100u);
    EXPECT_TRUE(ParseContentRangeFirst("bytes 0-0/*", first));
    EXPECT_EQ(first, 0u);
    EXPECT_FALSE(ParseContentRangeFirst("bytes */1000", first));
    EXPECT_FALSE(ParseContentRangeFirst("bytes 150-100/1000", first));
    EXPECT_FALSE(ParseContentRangeFirst("items 1-2/3", first));
    EXPECT_FALSE(ParseContentRangeFirst("", first));
}

struct ResponseCase
{
    int Status;
    const char* ContentRange;
    uint64_t Start;
    bool Usable;
    uint64_t Skip;  // body bytes before the asked ones
};

class RangeResponseTest : public testing::TestWithParam<ResponseCase> {};

TEST_P(RangeResponseTest, TakesTheAskedBytesFromARangeOrAWholeBody)
{
    const ResponseCase& c = GetParam();
    // Seeded with 99 so a usable answer must set the skip; it is only checked when the answer is
    // usable.
    uint64_t skip = 99;
    EXPECT_EQ(RangeAnswerUsable(c.Status, c.ContentRange, c.Start, skip), c.Usable)
        << c.Status << " " << c.ContentRange << " start " << c.Start;
    if (c.Usable) {
        EXPECT_EQ(skip, c.Skip) << c.Status << " start " << c.Start;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Responses, RangeResponseTest,
    testing::Values(ResponseCase{206, "bytes 100-149/1000", 100, true, 0},
                    ResponseCase{206, "bytes 0-99/100", 0, true, 0},
                    ResponseCase{206, "bytes 0-49/1000", 100, false, 0},   // other bytes
                    ResponseCase{206, "bytes 101-150/1000", 100, false, 0},
                    ResponseCase{206, "", 100, false, 0},                  // no range given
                    ResponseCase{200, "", 0, true, 0},                     // whole file
                    ResponseCase{200, "", 100, true, 100},                 // range ignored: skip to it
                    ResponseCase{404, "", 0, false, 0},
                    ResponseCase{416, "bytes */1000", 0, false, 0}));

}  // namespace
