// The game hosting decisions: the game's arguments and command line, the close-request timing,
// the host's geometry and pointer zones, the boss key's file and its show/hide toggle.
#include "Launcher/Game/BossKeySetting.h"
#include "Launcher/Game/GameHostGeometry.h"
#include "Launcher/Game/GameLaunch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Copies the code units into a std:: string so EXPECT_EQ can compare them with a literal and print
// them on failure.
std::u16string W(const xString& text) { return std::u16string(text.Begin(), text.End()); }
std::string N(const xNarrowString& text) { return std::string(text.Begin(), text.End()); }

// Top bar 34, side borders 7, bottom bar 18: every geometry case below derives its edges from
// these figures.
const GameFrameMetrics kShipped{34, 7, 18};  // top 900 x 34, left 7 x 4, bottom 4 x 18

}  // namespace

TEST(GameLaunch, ArgumentsAndCommandLine)
{
    // The number comes first in decimal, then one space, then the login text; the full unsigned
    // 64-bit range prints without a sign.
    EXPECT_EQ(W(FormatGameArguments(132456, xString(u"sid=12,uid=ab"))), u"132456 sid=12,uid=ab");
    EXPECT_EQ(W(FormatGameArguments(0xFFFFFFFFFFFFFFFFull, xString(u"sid:12,uid:ab"))),
              u"18446744073709551615 sid:12,uid:ab");
    EXPECT_EQ(W(FormatGameArguments(7, xString())), u"7 \"\"") << "an empty login text is still one argument";
    // The relative executable path is appended straight onto the folder, so the folder is given
    // with its trailing slash.
    const xString exe = GameExecutablePath(xString(u"C:/Program Files/遊戲 客戶端/Publish/"));
    EXPECT_EQ(W(exe), u"C:/Program Files/遊戲 客戶端/Publish/Bin/Win32/ReleaseStatic/Tolvar.exe");
    EXPECT_EQ(W(FormatGameCommandLine(exe, xString(u"66 sid=1"))),
              u"\"C:/Program Files/遊戲 客戶端/Publish/Bin/Win32/ReleaseStatic/Tolvar.exe\" 66 sid=1");
}

TEST(GameLaunch, TheLoginTextIsQuotedAsOneArgument)
{
    // The system's reader (checked against CommandLineToArgvW in the Windows tests) takes a run
    // of 2n backslashes before a quote as n backslashes and a quote delimiter, 2n+1 as n and a
    // literal quote, and backslashes elsewhere as they are.
    const char16_t* const cases[][2] = {
        {u"sid:12,uid:ab", u"sid:12,uid:ab"},
        {u"a&b%PATH%", u"a&b%PATH%"},      // no shell reads this command line
        {u"C:\\dir\\", u"C:\\dir\\"},  // no quote follows: literal
        {u"𠀋玩家", u"𠀋玩家"},
        {u"", u"\"\""},
        {u"two words", u"\"two words\""},
        {u"tab\there", u"\"tab\there\""},
        {u"say \"hi\"", u"\"say \\\"hi\\\"\""},
        {u"a\"b", u"\"a\\\"b\""},
        {u"a\\\"b", u"\"a\\\\\\\"b\""},   // a\"b: the backslash doubled, the quote escaped
        {u"end\\ x\\", u"\"end\\ x\\\\\""},  // a trailing backslash doubled before the closing quote
    };
    // Text with no space, tab or quote stays as it is, even with a trailing backslash; a failure
    // prints the input as UTF-8.
    for (const auto& c : cases)
        EXPECT_EQ(W(QuoteCommandLineArgument(xString(c[0]))), c[1]) << N(Utf16ToUtf8(xString(c[0])));
}

// From the cases: a round's first request waits and records its time, and later ones wait up to 5
// s after it, abandon up to 10 s, and start over past 10 s, so the next request opens a new round.
// In "0, 12, 18, 24", 18 opens a round and 24, 6 s into it, abandons.
TEST(GameLaunch, CloseRequestTiming)
{
    struct Case
    {
        const char* Name;
        double Times[4];
        int Count;
        CloseRequestOutcome Expected[4];
    };
    using O = CloseRequestOutcome;
    const Case cases[] = {
        {"0, 3, 7: the third abandons", {0, 3, 7}, 3, {O::Wait, O::Wait, O::Abandon}},
        {"0, 12, 13: the second starts over, the third waits", {0, 12, 13}, 3, {O::Wait, O::StartOver, O::Wait}},
        {"exactly 5 and 10 s still wait or abandon", {0, 5, 10, 10.5}, 4, {O::Wait, O::Wait, O::Abandon, O::StartOver}},
        {"12 s then 18 s: a new round from 18", {0, 12, 18, 24}, 4, {O::Wait, O::StartOver, O::Wait, O::Abandon}},
    };
    for (const Case& c : cases) {
        // Replaying from 0 and from 1234.5 shows that only elapsed time matters, and that a first
        // request at clock 0 still counts as recorded.
        for (double base : {0.0, 1234.5}) {  // a clock at 0 keeps its request
            CloseRequestTimer timer;
            for (int i = 0; i < c.Count; ++i)
                EXPECT_EQ(JudgeCloseRequest(timer, base + c.Times[i]), c.Expected[i]) << c.Name << " at " << i;
        }
    }
}

TEST(GameHostGeometry, GameAreaAndContainer)
{
    // When not maximised, all three figures are cut away (1380 - 7 = 1373, 820 - 18 = 802); when
    // maximised, only the top bar stays.
    EXPECT_EQ(GameAreaRect(1380, 820, false, kShipped), (xRect{7, 34, 1373, 802}));
    EXPECT_EQ(GameAreaRect(1920, 1040, true, kShipped), (xRect{0, 34, 1920, 1040}));
    EXPECT_EQ(GameAreaRect(1380, 820, false, GameFrameMetrics{}), (xRect{0, 0, 1380, 820})) << "no pictures";
    // The container is the game area moved by the window's screen origin (100 + 7, 50 + 34); its
    // 1366 x 768 must equal the container constants.
    const xRect container = ContainerScreenRect(xRect{100, 50, 1480, 870}, false, kShipped);
    EXPECT_EQ(container, (xRect{107, 84, 1473, 852}));
    EXPECT_EQ(container.Width(), kContainerWidth);
    EXPECT_EQ(container.Height(), kContainerHeight);
    EXPECT_EQ(ContainerScreenRect(xRect{0, 0, 1920, 1040}, true, kShipped), (xRect{0, 34, 1920, 1040}));
}

TEST(GameHostGeometry, HitTest)
{
    struct Case
    {
        int32_t X, Y;
        bool Maximized, InButton;
        xWindowZone Zone;
    };
    using Z = xWindowZone;
    // The border bands take x up to 7 or from 1373 (w - 7), and y up to 7 or from 813 (h - 7).
    // Between them, the title bar lies above y 34 and the game interior is NotInWindow. Over a
    // button, or when maximised, borders and title bar turn into ClientArea.
    const int32_t w = 1380, h = 820;
    const Case cases[] = {
        {0, 0, false, false, Z::TopLeftBorder},      {7, 7, false, false, Z::TopLeftBorder},
        {1373, 0, false, false, Z::TopRightBorder},  {0, 813, false, false, Z::BottomLeftBorder},
        {1379, 819, false, false, Z::BottomRightBorder}, {7, 400, false, false, Z::LeftBorder},
        {8, 400, false, false, Z::NotInWindow},      {1372, 400, false, false, Z::NotInWindow},
        {1373, 400, false, false, Z::RightBorder},   {500, 7, false, false, Z::TopBorder},
        {500, 813, false, false, Z::BottomBorder},   {500, 810, false, false, Z::ClientArea},  // H - 10: bottom bar
        {500, 20, false, false, Z::TitleBar},        {500, 34, false, false, Z::ClientArea},
        {500, 400, false, false, Z::NotInWindow},    {1300, 10, false, true, Z::ClientArea},
        {0, 0, true, true, Z::ClientArea},           {3, 400, true, false, Z::ClientArea},
        {500, 20, true, false, Z::ClientArea},       {500, 3, true, false, Z::ClientArea},
        {500, 400, true, false, Z::NotInWindow},     {1379, 819, true, false, Z::ClientArea},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameHostHitTest(c.X, c.Y, w, h, c.Maximized, c.InButton, kShipped), c.Zone)
            << c.X << "," << c.Y << (c.Maximized ? " maximised" : "") << (c.InButton ? " in a button" : "");
}

TEST(GameHostGeometry, DoubleClickAndToggle)
{
    EXPECT_TRUE(DoubleClickTogglesMaximize(20, false, kShipped));
    EXPECT_FALSE(DoubleClickTogglesMaximize(20, true, kShipped)) << "on a button";
    EXPECT_FALSE(DoubleClickTogglesMaximize(34, false, kShipped)) << "the game area";
    // A true first argument hides whatever the others are; otherwise a false second shows, and a
    // true second lets the third choose between maximise and restore.
    EXPECT_EQ(ChooseGameWindowToggle(true, false, true), GameWindowToggle::Hide);
    EXPECT_EQ(ChooseGameWindowToggle(true, true, false), GameWindowToggle::Hide);
    EXPECT_EQ(ChooseGameWindowToggle(false, false, true), GameWindowToggle::Show);
    EXPECT_EQ(ChooseGameWindowToggle(false, true, true), GameWindowToggle::ShowAndMaximize);
    EXPECT_EQ(ChooseGameWindowToggle(false, true, false), GameWindowToggle::ShowAndRestore);
}

TEST(BossKeySetting, ParseAndFormat)
{
    struct Case
    {
        const char* Text;
        bool Applies;
        uint16_t Key;
    };
    // Leading spaces and a trailing CRLF are ignored, any nonzero flag enables, and the key keeps
    // only its low 16 bits (70000 gives 4464). A missing comma, a non-number, an overflowing
    // number, a zero key or a zero flag does not apply, and then Key stays 0 and Enabled false.
    const Case cases[] = {
        {"1093,1", true, 1093},   {"1093,0", false, 0},  {"0,1", false, 0},     {" 1093, 1", true, 1093},
        {"1093,1\r\n", true, 1093}, {"1093,2", true, 1093}, {"70000,1", true, 70000 & 0xFFFF},
        {"1093", false, 0},       {"1093;1", false, 0},  {"", false, 0},        {"abc,1", false, 0},
        {"99999999999,1", false, 0}, {"-1,1", true, 0xFFFF},
    };
    for (const Case& c : cases) {
        BossKeySetting setting;
        EXPECT_EQ(ParseBossKeySetting(xNarrowString(c.Text), setting), c.Applies) << c.Text;
        EXPECT_EQ(setting.Key, c.Key) << c.Text;
        EXPECT_EQ(setting.Enabled, c.Applies) << c.Text;
    }
    EXPECT_EQ(N(FormatBossKeySetting(BossKeySetting{kDefaultBossKey, false})), "1093,0");
    EXPECT_EQ(N(FormatBossKeySetting(BossKeySetting{kDefaultBossKey, true})), "1093,1");
}

TEST(BossKeySetting, Modifiers)
{
    // 1093 is 0x0445: the low byte 0x45 is 'E' and the high byte 0x04 gives modifier 1. High-byte
    // bits 0x01 and 0x04 come out swapped, and 0x08 gives no modifier.
    EXPECT_EQ(BossKeyModifiers(kDefaultBossKey), 1u) << "Alt";
    EXPECT_EQ(BossKeyVirtualKey(kDefaultBossKey), uint32_t('E'));
    EXPECT_EQ(BossKeyModifiers(0x0141), 4u) << "Shift";
    EXPECT_EQ(BossKeyModifiers(0x0241), 2u) << "Control";
    EXPECT_EQ(BossKeyModifiers(0x0741), 7u) << "all three";
    EXPECT_EQ(BossKeyModifiers(0x0841), 0u) << "HOTKEYF_EXT is no modifier";
}
