/*
 * Covers how xCommandLine splits text into typed tokens, how ApplyLauncherCommandLine acts on
 * them, and the pure choosers for startup shortcuts, masked secrets and the log name. The launcher
 * tests send every side effect through a RecordingProfile and CommandLineActions lambdas that
 * append to one shared Calls list, so each test checks the exact order of calls. Switches also
 * write process globals (DownloadStatus.LocalMode, ClientInstall, ForceVersion, UpdatePending).
 * The fixture resets these in SetUp and TearDown so no test sees another's values.
 */
#include "Launcher/Core/CommandLine.h"
#include "Launcher/Core/LogSetup.h"
#include "Launcher/Core/RunFlags.h"
#include "Engine/Common/SecretMask.h"
#include "Launcher/Core/TaiwanGameProfile.h"
#include "Launcher/LauncherShared/Module/Update/DownloadStatus.h"

#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
std::u16string Text(const xString& s) { return std::u16string(s.Begin(), s.End()); }
std::string Text(const xNarrowString& s) { return std::string(s.Begin(), s.End()); }
std::string Narrow(const xString& s) { return Text(Utf16ToUtf8(s)); }

// ---- Tokenizer -------------------------------------------------------------------------------

using Token = std::pair<uint32_t, std::u16string>;
// Short aliases keep each expected token table in the instantiation on one line.
constexpr uint32_t S = xCommandLine::KindSwitch;
constexpr uint32_t W = xCommandLine::KindWord;
constexpr uint32_t Q = xCommandLine::KindQuoted;

struct TokenizerCase
{
    const char* Name;
    const char16_t* Text;
    bool SkipProgramName;
    std::vector<Token> Expected;
};

class Tokenizer : public testing::TestWithParam<TokenizerCase> {};

TEST_P(Tokenizer, SplitsAsExpected)
{
    const TokenizerCase& c = GetParam();
    // With SkipProgramName the first token is dropped, quoted or not. A program quote that never
    // closes swallows the whole rest, and text glued after the closing quote still belongs to the
    // program name.
    const xCommandLine commandLine{xString(c.Text), c.SkipProgramName};
    // Tokens and Kinds are parallel lists; checking their sizes first keeps Kinds[i] in range in
    // the loop.
    ASSERT_EQ(commandLine.Tokens.Size(), commandLine.Kinds.Size());
    std::vector<Token> actual;
    for (uint32_t i = 0; i < commandLine.Count(); ++i)
        actual.emplace_back(commandLine.Kinds[i], Text(commandLine.Tokens[i]));
    EXPECT_EQ(actual, c.Expected);
}

// The rows pin down these rules: only spaces separate tokens and tabs stay inside words; any run
// of leading dashes becomes one dash, so "---y" gives "-y"; a quote inside a word is an ordinary
// character; an unterminated argument quote still gives a quoted token that runs to the end of the
// text.
INSTANTIATE_TEST_SUITE_P(
    Cases, Tokenizer,
    testing::Values(
        TokenizerCase{"QuotedProgramWithSpaces", u"\"C:\\Program Files\\Korvane.exe\" localmode x", true,
                      {{W, u"localmode"}, {W, u"x"}}},
        TokenizerCase{"UnterminatedProgramQuote", u"\"C:\\Program Files\\Korvane.exe localmode", true, {}},
        TokenizerCase{"TextAfterClosingProgramQuote", u"\"C:\\a b\\k.exe\"tail localmode", true,
                      {{W, u"localmode"}}},
        TokenizerCase{"UnquotedProgram", u"C:\\Games\\k.exe a", true, {{W, u"a"}}},
        TokenizerCase{"ProgramOnly", u"k.exe   ", true, {}},
        TokenizerCase{"EmptyText", u"", true, {}},
        TokenizerCase{"EmptyQuotes", u"k.exe \"\" x", true, {{Q, u""}, {W, u"x"}}},
        TokenizerCase{"QuotedArgumentWithSpaces", u"k.exe \"a b  c\" d", true, {{Q, u"a b  c"}, {W, u"d"}}},
        TokenizerCase{"UnterminatedArgumentQuote", u"k.exe \"a b", true, {{Q, u"a b"}}},
        TokenizerCase{"LeadingDashesCollapse", u"k.exe --x ---y -z - --", true,
                      {{S, u"-x"}, {S, u"-y"}, {S, u"-z"}, {S, u"-"}, {S, u"-"}}},
        TokenizerCase{"TabsAreOrdinary", u"k.exe a\tb\t \tc", true, {{W, u"a\tb\t"}, {W, u"\tc"}}},
        TokenizerCase{"QuotesInsideAWord", u"k.exe ab\"cd ef\"", true, {{W, u"ab\"cd"}, {W, u"ef\""}}},
        TokenizerCase{"QuoteRightAfterQuotedText", u"k.exe \"a\"\"b\"", true, {{Q, u"a"}, {Q, u"b"}}},
        TokenizerCase{"NoProgramName", u"a -b \"c\"", false, {{W, u"a"}, {S, u"-b"}, {Q, u"c"}}},
        TokenizerCase{"TraditionalChinese", u"\"C:\\遊戲\\k.exe\" forcearg=名稱=值", true,
                      {{W, u"forcearg=名稱=值"}}}),
    [](const testing::TestParamInfo<TokenizerCase>& info) { return std::string(info.param.Name); });

// ---- Launcher processing ---------------------------------------------------------------------

// A profile that records what the command line asks of it.
class RecordingProfile : public TaiwanGameProfile
{
public:
    // Records every token before returning Accept, so tests can see what validation was given and
    // check that a false result stops everything after it.
    bool ValidateCommandLine(const xStringList& arguments) override
    {
        for (const xString& argument : arguments)
            Validated.push_back(Text(argument));
        return Accept;
    }
    bool IsLauncherUpdateEnabled() override { return UpdateEnabled; }
    // These overrides log into the same Calls vector as the action lambdas, so the order between
    // profile calls and actions is checked in one list.
    void ParseClientArgs(const xString& text) override { Calls.push_back("ParseClientArgs(" + Narrow(text) + ")"); }
    void ReportStage(const char* code) override { Calls.push_back(std::string("ReportStage(") + code + ")"); }

    bool Accept = true;
    bool UpdateEnabled = true;
    std::vector<std::u16string> Validated;
    std::vector<std::string> Calls;
};

class LauncherCommandLine : public testing::Test
{
protected:
    void SetUp() override
    {
        DownloadStatus.LocalMode = false;
        ClientInstall = false;
        ForceVersion = xString();
        // The lambdas capture the profile's vector by reference and capture this, so each test can
        // set AutoLoginResult, UpdateFound or UpdatingStartedNewLauncher before calling Run.
        std::vector<std::string>& calls = Profile.Calls;
        Actions.RunAutoLogin = [this, &calls](const xString& key) {
            calls.push_back("RunAutoLogin(" + Narrow(key) + ")");
            return AutoLoginResult;
        };
        Actions.QueueActivationRecord = [&calls] { calls.push_back("QueueActivationRecord"); };
        Actions.SelectClientVersion = [&calls](const xString& v) { calls.push_back("SelectClientVersion(" + Narrow(v) + ")"); };
        Actions.CheckLauncherUpdate = [this, &calls] { calls.push_back("CheckLauncherUpdate"); return UpdateFound; };
        Actions.RunUpdatingMode = [this, &calls] { calls.push_back("RunUpdatingMode"); return UpdatingStartedNewLauncher; };
        Actions.RunUpdatedMode = [&calls] { calls.push_back("RunUpdatedMode"); };
        Actions.ReportEvent = [this](const xNarrowString& text) { Events.push_back(Text(text)); };
        // Each read advances the fake clock by 2.5. Two reads around the auto-login exchange (10.0
        // then 12.5) give the AutoKeyTime=2.500000 event.
        Actions.GetSeconds = [this] { double now = Clock; Clock += 2.5; return now; };
        Actions.ExitLauncher = [&calls] { calls.push_back("ExitLauncher"); };
    }
    // Also clears UpdatePending, which SetUp leaves alone.
    void TearDown() override
    {
        DownloadStatus.LocalMode = false;
        ClientInstall = false;
        ForceVersion = xString();
        UpdatePending = false;
    }

    void Run(const char16_t* arguments)
    {
        // Prepends a quoted program path, so each argument string is parsed as what follows the
        // program name.
        ApplyLauncherCommandLine(xString(u"\"C:\\Games\\Korvane.exe\" ") + xString(arguments), Profile, Actions);
    }

    RecordingProfile Profile;
    CommandLineActions Actions;
    xString AutoLoginResult;
    bool UpdatingStartedNewLauncher = false;
    bool UpdateFound = false;
    double Clock = 10.0;
    std::vector<std::string> Events;
};

using Calls = std::vector<std::string>;

// With no arguments the validator gets nothing and only the update check runs.
TEST_F(LauncherCommandLine, NoArgumentsRunsOnlyTheUpdateCheck)
{
    Run(u"");
    EXPECT_EQ(Profile.Calls, Calls{"CheckLauncherUpdate"});
    EXPECT_TRUE(Profile.Validated.empty());
    EXPECT_FALSE(DownloadStatus.LocalMode);
    EXPECT_FALSE(UpdatePending);
}

// A true CheckLauncherUpdate result is only stored in the UpdatePending global.
TEST_F(LauncherCommandLine, AFoundUpdateAsksStartUpForTheSplashLoop)
{
    UpdateFound = true;
    Run(u"");
    EXPECT_TRUE(UpdatePending);
}

// With updates disabled, neither the plain start nor either run-mode word makes any recorded call,
// not even the update check.
TEST_F(LauncherCommandLine, NoUpdateMachineryWhenTheProfileDisablesIt)
{
    Profile.UpdateEnabled = false;
    Run(u"");
    Run(u"updated");
    Run(u"updating");
    EXPECT_TRUE(Profile.Calls.empty());
}

TEST_F(LauncherCommandLine, SwitchesMatchInAnyLetterCaseButNotWithALeadingDash)
{
    const struct
    {
        const char16_t* Arguments;
        bool LocalModeSet;
    } cases[] = {
        {u"localmode", true}, {u"LOCALMODE", true}, {u"LocalMode", true}, {u"-localmode", false},
        {u"--localmode", false}, {u"localmodex", false}, {u"\"localmode\"", true}, {u"local mode", false},
    };
    // LocalMode is cleared for each row so no row passes on an earlier result. A quoted
    // "localmode" matches; a leading dash, extra letters or a split word do not.
    for (const auto& c : cases)
    {
        DownloadStatus.LocalMode = false;
        Run(c.Arguments);
        EXPECT_EQ(DownloadStatus.LocalMode.load(), c.LocalModeSet) << Narrow(xString(c.Arguments));
    }
}

TEST_F(LauncherCommandLine, ValidationSeesTheTokensUnchanged)
{
    // Validation gets the tokens after dash collapsing and quote removal, in their original letter
    // case.
    Run(u"LocalMode ---x \"a b\"");
    EXPECT_EQ(Profile.Validated, (std::vector<std::u16string>{u"LocalMode", u"-x", u"a b"}));
}

TEST_F(LauncherCommandLine, RejectedCommandLineEndsTheLauncherBeforeAnySwitch)
{
    Profile.Accept = false;
    // A false validation result goes straight to ExitLauncher, and neither switch is applied.
    Run(u"localmode clientinstall");
    EXPECT_EQ(Profile.Calls, Calls{"ExitLauncher"});
    EXPECT_FALSE(DownloadStatus.LocalMode);
    EXPECT_FALSE(ClientInstall);
}

// ClientInstall drops the taskbar pin and the home-page shortcut but keeps the desktop one.
// Without a desktop shortcut, neither of the others is chosen.
TEST(StartupShortcuts, ClientInstallLeavesOutThePinAndTheHomePageShortcut)
{
    struct Case
    {
        bool Desktop, HomePage, ClientInstall;
        bool WritesDesktop, Pins, WritesHomePage;
    };
    const Case cases[] = {
        {true, true, false, true, true, true},
        {true, true, true, true, false, false},     // started by the client's installer
        {true, false, false, true, true, false},
        {false, true, false, false, false, false},  // no desktop shortcut: nothing beside it either
    };
    for (const Case& c : cases) {
        const StartupShortcuts chosen = ChooseStartupShortcuts(c.Desktop, c.HomePage, c.ClientInstall);
        EXPECT_EQ(chosen.Desktop, c.WritesDesktop);
        EXPECT_EQ(chosen.TaskbarPin, c.Pins);
        EXPECT_EQ(chosen.HomePage, c.WritesHomePage) << c.Desktop << c.HomePage << c.ClientInstall;
    }
}

TEST_F(LauncherCommandLine, ForceVersionKeepsTheValuesLetterCase)
{
    // The key matches in any letter case; ForceVersion stays set after Run returns, so the second
    // call sees the first value.
    Run(u"FORCEVERSION=1.2.3-Beta");
    EXPECT_EQ(Text(ForceVersion), u"1.2.3-Beta");
    Run(u"forceversion=");  // the bare word changes nothing
    EXPECT_EQ(Text(ForceVersion), u"1.2.3-Beta");
}

TEST_F(LauncherCommandLine, ForcedArgumentsAreRewrittenAndAppliedAsALogin)
{
    const struct
    {
        const char16_t* Arguments;
        const char16_t* Param;
    } cases[] = {
        {u"forcearg=sid=5&uid=7", u"sid:5,uid:7"},
        {u"ForceArg=Sid=5&UID=Ab", u"Sid:5,UID:Ab"},
        {u"forcearg={\"sid\":\"5\",\"uid\":\"7\"}", u"sid:5,uid:7"},
        {u"forcearg=a\\b=c", u"ab:c"},
        {u"forcearg=sid=台灣", u"sid:台灣"},
    };
    // Each value is rewritten into AutoLoginUrlParam as comma-separated key:value pairs. Query and
    // JSON forms become the colon form, key case is kept, and a backslash in a key is dropped
    // ("a\b=c" gives "ab:c"). The same four calls follow in order, with SelectClientVersion given
    // the still-empty ForceVersion.
    for (const auto& c : cases)
    {
        Profile.Calls.clear();
        Run(c.Arguments);
        EXPECT_EQ(Text(Profile.AutoLoginUrlParam), std::u16string(c.Param));
        EXPECT_EQ(Profile.Calls, (Calls{"ParseClientArgs(" + Narrow(xString(c.Param)) + ")", "QueueActivationRecord",
                                        "SelectClientVersion()", "ReportStage(1002)"}))
            << Narrow(xString(c.Arguments));
    }
}

// A control character in a value would forge log lines and reach the game's command line: the
// whole argument is refused, the others still apply.
TEST_F(LauncherCommandLine, ArgumentsWithControlCharactersAreRefused)
{
    fixture::LogCapture log;
    // The rows cover newline, carriage return, an escape sequence and a C1 character, inside and
    // outside quotes. No row may produce a call or a URL parameter.
    for (const char16_t* forged : {u"\"forcearg=sid=5\nLog: forged\"", u"\"forcearg=sid=5\r\"", u"forcearg=uid=\x1b[2J",
                                   u"forceversion=1.0\x85", u"\"autologinkey=abcdef\n12\""})
    {
        Profile.Calls.clear();
        Profile.AutoLoginUrlParam = xString();
        Run(forged);
        EXPECT_TRUE(Profile.Calls.empty()) << Narrow(xString(forged));
        EXPECT_TRUE(Profile.AutoLoginUrlParam.IsEmpty()) << Narrow(xString(forged));
    }
    EXPECT_TRUE(ForceVersion.IsEmpty());
    // The log must hold neither the injected text nor the auto-login key, only the argument name
    // cut off with "...".
    EXPECT_EQ(log.Text().find("forged"), std::string::npos);
    EXPECT_EQ(log.Text().find("abcdef"), std::string::npos);
    EXPECT_NE(log.Text().find("Command line argument refused: it holds control characters: forcearg=..."),
              std::string::npos);

    // A tab inside the quoted forceversion value is refused as well, while the other arguments on
    // the same line still apply.
    Run(u"\"forceversion=1\t2\" forcearg=sid=6 localmode");
    EXPECT_EQ(Text(Profile.AutoLoginUrlParam), u"sid:6");
    EXPECT_TRUE(DownloadStatus.LocalMode);
    EXPECT_TRUE(ForceVersion.IsEmpty());
}

TEST_F(LauncherCommandLine, BareForceArgDoesNothing)
{
    Run(u"forcearg=");
    EXPECT_TRUE(Profile.AutoLoginUrlParam.IsEmpty());
    EXPECT_TRUE(Profile.Calls.empty());
}

TEST_F(LauncherCommandLine, SeveralSwitchesApplyInCommandLineOrder)
{
    // An unknown word such as "ignored" is skipped. A repeated forcearg runs the full sequence
    // again and leaves the last value.
    Run(u"forcearg=sid=1 localmode clientinstall ignored forceversion=2.0 forcearg=sid=2");
    EXPECT_TRUE(DownloadStatus.LocalMode);
    EXPECT_TRUE(ClientInstall);
    EXPECT_EQ(Text(ForceVersion), u"2.0");
    EXPECT_EQ(Text(Profile.AutoLoginUrlParam), u"sid:2");
    EXPECT_EQ(Profile.Calls, (Calls{"ParseClientArgs(sid:1)", "QueueActivationRecord", "SelectClientVersion()",
                                    "ReportStage(1002)", "ParseClientArgs(sid:2)", "QueueActivationRecord",
                                    "SelectClientVersion()", "ReportStage(1002)"}));
}

TEST_F(LauncherCommandLine, TheFirstMatchingRowTakesTheToken)
{
    // The autologinkey row is checked before localmode, so the token is used as a key even though
    // its value is a switch word.
    Run(u"autologinkey=localmode");
    EXPECT_FALSE(DownloadStatus.LocalMode);
    EXPECT_EQ(Profile.Calls.front(), "RunAutoLogin(localmode)");
}

TEST_F(LauncherCommandLine, RunModeWordsMustComeFirst)
{
    const struct
    {
        const char16_t* Arguments;
        Calls Expected;
    } cases[] = {
        {u"updated localmode", {"RunUpdatedMode"}},
        {u"UPDATED", {"RunUpdatedMode"}},
        {u"Updating", {"RunUpdatingMode"}},
        {u"localmode updated", {}},
        {u"-updated", {}},
        {u"updatedx", {}},
    };
    // Run-mode words act only as the first argument; after another token, or with a dash or extra
    // letters, they do nothing.
    for (const auto& c : cases)
    {
        Profile.Calls.clear();
        Run(c.Arguments);
        EXPECT_EQ(Profile.Calls, c.Expected) << Narrow(xString(c.Arguments));
    }
    EXPECT_TRUE(DownloadStatus.LocalMode);  // "updated localmode" also applied the switch
}

TEST_F(LauncherCommandLine, UpdatingEndsTheLauncherOnlyWhenTheNewOneStarted)
{
    // If the new launcher did not start, updating mode returns and this launcher keeps running.
    Run(u"updating");
    EXPECT_EQ(Profile.Calls, Calls{"RunUpdatingMode"});
    Profile.Calls.clear();
    UpdatingStartedNewLauncher = true;
    Run(u"updating");
    EXPECT_EQ(Profile.Calls, (Calls{"RunUpdatingMode", "ExitLauncher"}));
}

TEST_F(LauncherCommandLine, AutoLoginAppliesTheExchangedArgumentsAndSkipsTheRunModes)
{
    AutoLoginResult = xString(u"sid:3,uid:u1");
    // A successful exchange applies the returned text the way forcearg does and skips the run-mode
    // word before it.
    Run(u"updated AutoLoginKey=AbC123xyz");
    EXPECT_EQ(Text(Profile.AutoLoginUrlParam), u"sid:3,uid:u1");
    EXPECT_EQ(Profile.Calls, (Calls{"RunAutoLogin(AbC123xyz)", "ParseClientArgs(sid:3,uid:u1)", "QueueActivationRecord",
                                    "SelectClientVersion()", "ReportStage(1002)"}));
    // The events record start, end, elapsed seconds from the fake clock and the returned data; the
    // key itself is never sent.
    EXPECT_EQ(Events, (std::vector<std::string>{"210,AutoKeyStart", "220,AutoKeyEnd", "230,AutoKeyTime=2.500000",
                                                "240,AutoKeyData=sid:3,uid:u1"}));
}

TEST_F(LauncherCommandLine, FailedAutoLoginAppliesNothingAndLeavesTheRunModes)
{
    // RunAutoLogin returns the empty default here, so nothing is applied, the data event is left
    // out, and the run-mode word still runs.
    Run(u"updated autologinkey=key");
    EXPECT_TRUE(Profile.AutoLoginUrlParam.IsEmpty());
    EXPECT_EQ(Profile.Calls, (Calls{"RunAutoLogin(key)", "RunUpdatedMode"}));
    EXPECT_EQ(Events, (std::vector<std::string>{"210,AutoKeyStart", "220,AutoKeyEnd", "230,AutoKeyTime=2.500000"}));
}

TEST_F(LauncherCommandLine, BareAutoLoginKeyOnlyFormsTheStartEvent)
{
    // An empty key never reaches RunAutoLogin; only the start event is sent, and the run mode
    // continues.
    Run(u"updated autologinkey=");
    EXPECT_EQ(Profile.Calls, Calls{"RunUpdatedMode"});
    EXPECT_EQ(Events, std::vector<std::string>{"210,AutoKeyStart"});
}

TEST(SecretMask, ShowsOnlyTheLength)
{
    // Only a length is shown. The two UTF-16 characters become six UTF-8 bytes, so the count is 6.
    EXPECT_EQ(Text(MaskSecret(xNarrowString("AbC123xyz"))), "****(9)");
    EXPECT_EQ(Text(MaskSecret(xNarrowString(""))), "****(0)");
    EXPECT_EQ(Text(MaskSecret(Utf16ToUtf8(xString(u"密鑰")))), "****(6)");  // bytes of UTF-8
}

// ---- Log name --------------------------------------------------------------------------------

struct LogNameCase
{
    const char* Name;
    const char16_t* AppData;
    const char16_t* ExecutableFolder;
    bool InstallEnabled;
    const char* Expected;
};

class LogName : public testing::TestWithParam<LogNameCase> {};

TEST_P(LogName, DependsOnWhetherTheLauncherRunsFromItsDataFolder)
{
    const LogNameCase& c = GetParam();
    // The data subfolder is given with forward slashes. The cases show paths compared without
    // regard to letter case or slash style, with ".." resolved, and only AppData plus that
    // subfolder, or a folder below it, counts as installed.
    const xNarrowString name =
        ChooseLogName(xString(c.AppData), xString(u"Mirefell/tolvarTW/"), xString(c.ExecutableFolder), c.InstallEnabled);
    EXPECT_EQ(Text(name), std::string(c.Expected));
}

// Outside the data folder with installation enabled, the log goes to an OrrLauncher name under
// AppData, written with forward slashes. With installation disabled, the plain Launcher name is
// kept. A sibling folder whose name only starts with the subfolder name does not count as inside.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogName,
    testing::Values(
        LogNameCase{"Installed", u"C:\\Users\\u\\AppData\\Roaming", u"C:\\Users\\u\\AppData\\Roaming\\Mirefell\\tolvarTW\\",
                    true, "Launcher"},
        LogNameCase{"InstalledOtherLetterCase", u"C:/Users/u/AppData/Roaming/",
                    u"c:/users/U/APPDATA/roaming/MIREFELL/TOLVARTW", true, "Launcher"},
        LogNameCase{"BelowTheDataFolder", u"C:/Users/u/AppData/Roaming/", u"C:/Users/u/AppData/Roaming/Mirefell/tolvarTW/bin/",
                    true, "Launcher"},
        LogNameCase{"RelativePartsCollapsed", u"C:/Users/u/AppData/Roaming/",
                    u"C:/Users/u/AppData/Roaming/Mirefell/x/../tolvarTW/", true, "Launcher"},
        LogNameCase{"Downloads", u"C:\\Users\\u\\AppData\\Roaming", u"C:\\Users\\u\\Downloads\\", true,
                    "C:/Users/u/AppData/Roaming/OrrLauncher"},
        LogNameCase{"ParentOfTheDataFolder", u"C:/Users/u/AppData/Roaming/", u"C:/Users/u/AppData/Roaming/Mirefell/", true,
                    "C:/Users/u/AppData/Roaming/OrrLauncher"},
        LogNameCase{"SiblingWithLongerName", u"C:/Users/u/AppData/Roaming/",
                    u"C:/Users/u/AppData/Roaming/Mirefell/tolvarTWX/", true, "C:/Users/u/AppData/Roaming/OrrLauncher"},
        LogNameCase{"OutsideWithoutInstallation", u"C:/Users/u/AppData/Roaming/", u"D:/Games/", false, "Launcher"},
        LogNameCase{"ChineseUserOutside", u"C:\\Users\\使用者\\AppData\\Roaming", u"D:\\遊戲\\", true,
                    "C:/Users/使用者/AppData/Roaming/OrrLauncher"},
        LogNameCase{"ChineseUserInstalled", u"C:\\Users\\使用者\\AppData\\Roaming",
                    u"C:\\Users\\使用者\\AppData\\Roaming\\Mirefell\\tolvarTW\\", true, "Launcher"}),
    [](const testing::TestParamInfo<LogNameCase>& info) { return std::string(info.param.Name); });
}
