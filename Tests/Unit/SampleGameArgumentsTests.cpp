// How the sample game reads the command line the launcher gives it.
#include "Tools/SampleGame/SampleGameArguments.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string N(const xString& text)
{
    return std::string(Utf16ToUtf8(text).CStr());
}

TEST(SampleGameArgumentsTest, FindsTheContainerHandleBeforeTheLoginText)
{
    struct Case
    {
        const char16_t* commandLine;
        const char* received;
        uint64_t container;
    };
    const Case cases[] = {
        {u"\"C:\\Game Files\\Tolvar.exe\" 132456 sid=501,uid=7", "132456 sid=501,uid=7", 132456},
        {u"Tolvar.exe 9 sid:12,uid:ab", "9 sid:12,uid:ab", 9},
        {u"\"遊戲\\Tolvar.exe\" 42 uid=玩家 甲", "42 uid=玩家 甲", 42},
        // The command line ends in the space after the handle.
        {u"\"Tolvar.exe\" 77 ", "77 ", 77},
        {u"\"Tolvar.exe\" 77", "77", 77},
        {u"\"Tolvar.exe\"   5  two spaces", "5  two spaces", 5},
        {u"\"Tolvar.exe\"", "", 0},
        {u"\"Tolvar.exe\"\t0 sid=1", "0 sid=1", 0},
        {u"\"Tolvar.exe\" 18446744073709551615 x", "18446744073709551615 x", 18446744073709551615ull},
        // Not a handle: no container, so the game shows a window of its own.
        {u"\"Tolvar.exe\" 18446744073709551616 x", "18446744073709551616 x", 0},
        {u"\"Tolvar.exe\" 12ab sid=1", "12ab sid=1", 0},
        {u"\"Tolvar.exe\" -5 sid=1", "-5 sid=1", 0},
        {u"\"Tolvar.exe\" sid=1", "sid=1", 0},
        {u"\"unterminated 5 x", "", 0},
    };
    for (const Case& c : cases)
    {
        SampleGameArguments parsed = ParseSampleGameCommandLine(c.commandLine);
        EXPECT_EQ(N(parsed.Received), c.received) << N(c.commandLine);
        EXPECT_EQ(parsed.Container, c.container) << N(c.commandLine);
    }
}

}  // namespace
