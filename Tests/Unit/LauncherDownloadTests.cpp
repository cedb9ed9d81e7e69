// The downloader's pure helpers: URL parts, names of the files it writes, the Range header it
// sends and the rule that decides whether a response carries the bytes asked for.
#include "Launcher/LauncherShared/Module/Http/LauncherDownloadTransport.h"

#include <gtest/gtest.h>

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
    ASSERT_EQ(SplitHttpUrl(c.Url, url), c.Valid) << c.Url;
    if (!c.Valid)
        return;
    EXPECT_EQ(url.Secure, c.Secure);
    EXPECT_EQ(url.Host, c.Host);
    EXPECT_EQ(url.Port, c.Port);
    EXPECT_EQ(url.Path, c.Path);
}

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

TEST(LauncherDownloadNames, FileNameIsTheLastComponentAndStaysInsideTheFolder)
{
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
    EXPECT_EQ(TemporaryFileName("Startup1.0.3.pkg", -1), "Startup1.0.3.pkg.td");
    EXPECT_EQ(TemporaryFileName("Startup1.0.3.pkg", 0), "Startup1.0.3.pkg_0.td");
    EXPECT_EQ(TemporaryFileName("Startup1.0.3.pkg", 12), "Startup1.0.3.pkg_12.td");
}

TEST(LauncherDownloadRange, HeaderNamesTheLastByteInUnsigned64BitArithmetic)
{
    EXPECT_EQ(RangeHeaderText(100, 50), "Range: bytes=100-149\r\n");
    EXPECT_EQ(RangeHeaderText(0, 1), "Range: bytes=0-0\r\n");
    EXPECT_EQ(RangeHeaderText(0, 0), "Range: bytes=0-18446744073709551615\r\n");
    EXPECT_EQ(RangeHeaderText(4294967296ull, 4294967296ull), "Range: bytes=4294967296-8589934591\r\n");
}

TEST(LauncherDownloadText, FirstLineCutsAtCrLfThenLf)
{
    EXPECT_EQ(FirstLineOf("1.0.3\r\nxyz"), "1.0.3");
    EXPECT_EQ(FirstLineOf("1.0.3\nxyz\r\n"), "1.0.3");
    EXPECT_EQ(FirstLineOf("a\rb\r\nc"), "a\rb");
    EXPECT_EQ(FirstLineOf("no line end"), "no line end");
    EXPECT_EQ(FirstLineOf("\r\nrest"), "");
}

TEST(LauncherDownloadHeaders, ContentLengthAndContentRangeTexts)
{
    EXPECT_EQ(ParseContentLength("12345"), 12345);
    EXPECT_EQ(ParseContentLength(" 0\r\n"), 0);
    EXPECT_EQ(ParseContentLength("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(ParseContentLength("9223372036854775808"), -1);
    EXPECT_EQ(ParseContentLength("-5"), -1);
    EXPECT_EQ(ParseContentLength(""), -1);
    EXPECT_EQ(ParseContentLength("12abc"), -1);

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
    uint64_t Length;
    int64_t RemoteSize;
    bool Usable;
};

class RangeResponseTest : public testing::TestWithParam<ResponseCase> {};

TEST_P(RangeResponseTest, AcceptsOnlyTheBytesAskedFor)
{
    const ResponseCase& c = GetParam();
    EXPECT_EQ(IsRangeResponseUsable(c.Status, c.ContentRange, c.Start, c.Length, c.RemoteSize), c.Usable)
        << c.Status << " " << c.ContentRange << " start " << c.Start << " length " << c.Length;
}

INSTANTIATE_TEST_SUITE_P(
    Responses, RangeResponseTest,
    testing::Values(ResponseCase{206, "bytes 100-149/1000", 100, 50, 1000, true},
                    ResponseCase{206, "bytes 0-99/100", 0, 100, 100, true},
                    ResponseCase{206, "bytes 0-49/1000", 100, 50, 1000, false},   // other bytes
                    ResponseCase{206, "", 100, 50, 1000, false},                  // no range given
                    ResponseCase{200, "", 0, 1000, 1000, true},                   // whole file asked
                    ResponseCase{200, "", 100, 50, 1000, false},                  // range ignored
                    ResponseCase{200, "", 0, 50, 1000, false},                    // only a head asked
                    ResponseCase{404, "", 0, 1000, 1000, false},
                    ResponseCase{416, "bytes */1000", 0, 1000, 1000, false}));

}  // namespace
