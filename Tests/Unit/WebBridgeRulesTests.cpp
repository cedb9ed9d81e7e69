// The login page bridge's rules: whose pages may call (the portal's own, by scheme, host and
// port), which argument texts are taken, and what the main frame makes of a call's list.
#include "Launcher/UI/WebBridgeRules.h"
#include "Support/TestFiles.h"

#include <gtest/gtest.h>

using namespace fixture;

namespace {

xStringList List(std::initializer_list<const char*> items)
{
    xStringList list;
    for (const char* item : items)
        list.PushBack(X(item));
    return list;
}

TEST(WebBridgeRules, TheCallingDocumentIsJudgedNotItsTopLevelPage)
{
    // The address judged is that of the document making the call: a frame inside a portal page
    // answers for its own site.
    const char* const portal = "https://www.korvane.example.com";
    struct Case
    {
        const char* Caller;
        WebCallerVerdict Verdict;
    };
    const Case cases[] = {
        {"https://www.korvane.example.com/login/frame.html", WebCallerVerdict::Portal},
        {"https://ads.example.net/banner?ref=https://www.korvane.example.com", WebCallerVerdict::OtherOrigin},
        {"https://widgets.korvane.example.com/", WebCallerVerdict::OtherOrigin},  // another host of the same site
        {"about:blank", WebCallerVerdict::OtherOrigin},  // a script-made frame: no origin of its own to vouch for
        {"javascript:void(0)", WebCallerVerdict::OtherOrigin},
        {"", WebCallerVerdict::Unknown},  // the browser named no caller
    };
    for (const Case& c : cases)
        EXPECT_EQ(JudgeWebCaller(X(c.Caller), xNarrowString(portal)), c.Verdict) << c.Caller;
}

TEST(WebBridgeRules, OnlyPagesOfThePortalMayCall)
{
    struct Case
    {
        const char* Page;
        const char* Portal;
        bool Accepted;
    };
    const Case cases[] = {
        {"http://127.0.0.1:18080/qe/webclient/?x=1", "http://127.0.0.1:18080", true},
        {"http://127.0.0.1:18080", "http://127.0.0.1:18080", true},
        {"HTTP://WWW.Korvane.Example.com/login#top", "http://www.korvane.example.com", true},
        {"http://www.korvane.example.com:80/", "http://www.korvane.example.com", true},
        {"https://www.korvane.example.com/a", "https://www.korvane.example.com:443", true},
        {"http://127.0.0.1:18081/qe/", "http://127.0.0.1:18080", false},       // another port
        {"https://127.0.0.1:18080/", "http://127.0.0.1:18080", false},         // another scheme
        {"http://www.korvane.example.com/", "https://www.korvane.example.com", false},
        {"http://evil.example/qe/?http://127.0.0.1:18080", "http://127.0.0.1:18080", false},
        {"http://127.0.0.1:18080@evil.example/", "http://127.0.0.1:18080", false},  // user information
        {"http://127.0.0.1:18080\\@evil.example/", "http://127.0.0.1:18080", false},
        {"http://127.0.0.1.evil.example:18080/", "http://127.0.0.1:18080", false},
        {"file:///C:/login.html", "http://127.0.0.1:18080", false},
        {"about:blank", "http://127.0.0.1:18080", false},
        {"javascript:alert(1)", "http://127.0.0.1:18080", false},
        {"", "http://127.0.0.1:18080", false},
        {"http://:18080/", "http://127.0.0.1:18080", false},
        {"http://127.0.0.1:99999/", "http://127.0.0.1:99999", false},           // no such port
        {"http://127.0.0.1:/", "http://127.0.0.1:80", false},
        {"http://127.0.0.1:18080/", "", false},                                // no portal set
        {"http://[::1]:18080/", "http://[::1]:18080", false},
        {"http://127.0.0.1 :18080/", "http://127.0.0.1:18080", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPortalPage(X(c.Page), xNarrowString(c.Portal)), c.Accepted) << c.Page << " from " << c.Portal;
    // A host in another script than Latin is not the portal's either.
    EXPECT_FALSE(IsPortalPage(X("http://遊戲.example/"), xNarrowString("http://遊戲.example")));
}

TEST(WebBridgeRules, ArgumentTextsThatALoginCanBe)
{
    struct Case
    {
        xString Text;
        WebArgumentVerdict Verdict;
    };
    xString longest;
    longest.Resize(uint32_t(kWebCallMaxArgumentLength));
    for (uint32_t i = 0; i < longest.Length(); ++i)
        longest[i] = u'a';
    const Case cases[] = {
        {X("sid=5&uid=u1&cversion=1.2"), WebArgumentVerdict::Accepted},
        {X("{\"sid\":\"12\",\"uid\":\"玩家\"}"), WebArgumentVerdict::Accepted},
        {X(""), WebArgumentVerdict::Accepted},
        {longest, WebArgumentVerdict::Accepted},
        {longest + u"a", WebArgumentVerdict::TooLong},
        {X("sid=5\nuid=7"), WebArgumentVerdict::Strange},    // would forge a log line
        {X("sid=5\r"), WebArgumentVerdict::Strange},
        {xString(u"sid=5\u0085"), WebArgumentVerdict::Strange},
        {xString(u"login\0x", 7), WebArgumentVerdict::Strange},  // a BSTR may hold zeros
        {xString(u"a\xD800"), WebArgumentVerdict::Strange},       // lone high surrogate
        {xString(u"\xDC00z"), WebArgumentVerdict::Strange},
        {xString(u"\U0001F600"), WebArgumentVerdict::Accepted},   // a pair is fine
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckWebArgument(c.Text), c.Verdict) << N(c.Text);
}

TEST(WebBridgeRules, TheMainFrameReadsCommandAndArgument)
{
    struct Case
    {
        xStringList List;
        bool Handled;
        const char* Command;
        const char* Argument;
        bool Login;
    };
    const Case cases[] = {
        {List({}), false, "", "", false},
        {List({"login", "sid=5&uid=u1"}), true, "login", "sid=5&uid=u1", true},
        {List({"LOGIN", "sid=5"}), true, "LOGIN", "sid=5", true},
        {List({"Login"}), true, "Login", "", true},                      // one item: empty argument
        {List({"login", "a", "b"}), true, "login", "", true},            // three items: empty argument
        {List({"logout", "sid=5"}), true, "logout", "sid=5", false},
        {List({"login ", "sid=5"}), true, "login ", "sid=5", false},
        {List({"", "sid=5"}), true, "", "sid=5", false},
    };
    for (const Case& c : cases) {
        const WebInvokeRequest request = ReadWebInvoke(c.List);
        EXPECT_EQ(request.Handled, c.Handled) << c.Command;
        EXPECT_EQ(N(request.Command), c.Command);
        EXPECT_EQ(N(request.Argument), c.Argument) << c.Command;
        EXPECT_EQ(request.IsLogin, c.Login) << c.Command;
    }
}

TEST(WebBridgeRules, OutsideTextIsLoggedOnOneLineAndCut)
{
    EXPECT_EQ(std::string(LoggableText(X("http://a/\r\nError: forged"), 100).CStr()), "http://a/??Error: forged");
    EXPECT_EQ(std::string(LoggableText(X("遊戲遊戲遊戲"), 2).CStr()), "遊戲...");
    EXPECT_EQ(std::string(LoggableText(X(""), 2).CStr()), "");
}

TEST(WebBridgeRules, TestCallsOfTheLocalDeployment)
{
    xString page;
    xStringList arguments;
    ASSERT_TRUE(ReadBridgeTestCall(X("http://127.0.0.1:18080/qe/\nsid=5&uid=7\nlogin"), page, arguments));
    EXPECT_EQ(N(page), "http://127.0.0.1:18080/qe/");
    ASSERT_EQ(arguments.Size(), 2u);
    EXPECT_EQ(N(arguments[0]), "sid=5&uid=7");
    EXPECT_EQ(N(arguments[1]), "login");
    ASSERT_TRUE(ReadBridgeTestCall(X("http://a/"), page, arguments));
    EXPECT_TRUE(arguments.IsEmpty());
    EXPECT_FALSE(ReadBridgeTestCall(X(""), page, arguments));
    EXPECT_FALSE(ReadBridgeTestCall(X("\nlogin"), page, arguments));
    EXPECT_TRUE(BridgeTestCallsAllowed(xNarrowString("on")));
    for (const char* setting : {"off", "On", "", "yes", "on "})
        EXPECT_FALSE(BridgeTestCallsAllowed(xNarrowString(setting))) << setting;
}

}  // namespace
