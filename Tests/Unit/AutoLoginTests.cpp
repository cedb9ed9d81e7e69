// Auto-login's pure parts: the token answer's normaliser, the version file reader, the token
// taken from the key and its encoding, and a key too short to send.
#include "Engine/Common/SecretMask.h"
#include "Launcher/LauncherShared/Module/Services/AutoLogin.h"
#include "Launcher/LauncherShared/Module/Services/ServerVersionFile.h"
#include "Launcher/LauncherShared/Module/Services/TokenAnswer.h"
#include "Launcher/LauncherShared/Module/Services/WebText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Copies the characters from Begin to End, so results compare as std::string in the assertions.
std::string Text(const xNarrowString& s) { return std::string(s.Begin(), s.End()); }

// ---- Token answer --------------------------------------------------------------------------

struct AnswerCase
{
    // The name also becomes the test's suffix through the lambda that ends the instantiation.
    const char* Name;
    const char* Answer;
    TokenAnswerFault Fault;
    // It is expected empty in every case whose Fault is not None.
    const char* Arguments;  // when the answer is taken
};

class TokenAnswerNormaliser : public testing::TestWithParam<AnswerCase> {};

TEST_P(TokenAnswerNormaliser, TakesOrRefusesTheAnswer)
{
    const AnswerCase& c = GetParam();
    // Every case passes the same admin host, so each taken answer ends with pid:188 and
    // admin_url:admin.example after its own query pairs.
    const TokenAnswer answer = NormaliseTokenAnswer(xNarrowString(c.Answer), xNarrowString("admin.example"));
    EXPECT_EQ(answer.Fault, c.Fault) << DescribeTokenAnswerFault(answer.Fault);
    EXPECT_EQ(Text(answer.Arguments), c.Arguments);
}

// The accepted forms are JSON with escaped slashes, a bare query, a trailing line end, and a later
// question mark kept inside a value. The refusals are empty text, lowercase "error" anywhere, no
// question mark, a line break inside a value, and a missing sid or empty uid.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenAnswerNormaliser,
    testing::Values(
        AnswerCase{"JsonWithEscapedUrl", R"({"code":0,"url":"https:\/\/play.example\/login?sid=3&uid=77"})",
                   TokenAnswerFault::None, "sid:3,uid:77,pid:188,admin_url:admin.example"},
        AnswerCase{"PlainQuery", "x?sid=12&uid=ab&promotecode=Q", TokenAnswerFault::None,
                   "sid:12,uid:ab,promotecode:Q,pid:188,admin_url:admin.example"},
        // A line end after the body belongs to no value.
        AnswerCase{"TrailingLineEnd", "?sid=1&uid=2\r\n", TokenAnswerFault::None,
                   "sid:1,uid:2,pid:188,admin_url:admin.example"},
        AnswerCase{"OnlyTheFirstQuestionMarkSplits", "https://x/?sid=1&uid=2&back=/y?z", TokenAnswerFault::None,
                   "sid:1,uid:2,back:/y?z,pid:188,admin_url:admin.example"},
        AnswerCase{"Empty", "", TokenAnswerFault::Empty, ""},
        AnswerCase{"OnlyALineEnd", "\n", TokenAnswerFault::Empty, ""},
        AnswerCase{"ErrorInsideAWord", "?sid=1&uid=2&note=noerrors", TokenAnswerFault::Error, ""},
        AnswerCase{"ErrorIsCaseSensitive", "?sid=1&uid=2&note=ERROR", TokenAnswerFault::None,
                   "sid:1,uid:2,note:ERROR,pid:188,admin_url:admin.example"},
        AnswerCase{"NoQuestionMarkEvenWithPairs", "sid=1&uid=2", TokenAnswerFault::NoQuery, ""},
        AnswerCase{"LineBreakInsideAValue", "?sid=1&uid=2\r\nX: y", TokenAnswerFault::ControlText, ""},
        AnswerCase{"NoServerId", "?uid=2", TokenAnswerFault::NoLogin, ""},
        AnswerCase{"EmptyAccountId", "?sid=1&uid=", TokenAnswerFault::NoLogin, ""}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.Name); });

TEST(ClientArgumentValue, TakesTheLastPairOfTheKeyInAnyCase)
{
    // Key matching ignores case and the last pair wins. JSON quotes and the query's = and &
    // separators are read too, and a value holding a second colon gives empty.
    EXPECT_EQ(Text(ClientArgumentValue(xNarrowString("SID:1,uid:2,sid:7"), "sid")), "7");
    EXPECT_EQ(Text(ClientArgumentValue(xNarrowString("{\"sid\":\"4\"}"), "sid")), "4");
    EXPECT_EQ(Text(ClientArgumentValue(xNarrowString("sid=5&uid=6"), "uid")), "6");
    EXPECT_EQ(Text(ClientArgumentValue(xNarrowString("sid:1:2,uid:3"), "sid")), "");
}

// ---- Version file ----------------------------------------------------------------------------

struct VersionFileCase
{
    const char* Name;
    const char* File;
    const char* Sid;
    const char* Version;
};

class VersionFile : public testing::TestWithParam<VersionFileCase> {};

TEST_P(VersionFile, ChoosesTheServersEntryThenTheDefault)
{
    const VersionFileCase& c = GetParam();
    // The map is read from the lowercased file and the sid is used as given, so a mixed-case sid
    // can only fall back to the default entry.
    const ServerVersionMap map = ReadServerVersionFile(xNarrowString(c.File));
    EXPECT_EQ(Text(ChooseServerClientVersion(map, xNarrowString(c.Sid))), c.Version);
}

// This is a script-style file whose entries are spread over CRLF, LF and tab whitespace.
const char* const ScriptFile = "var v = {\r\n \"101\": \"1.0.7\",\r\n\t\"102\": \"1.0.6\",\n \"default\": \"1.0.7\"\r\n};\r\n";

// WithoutBraces and ClosingBraceFirst show that braces are optional. ValueWithAUrl shows that an
// entry whose value holds a URL is dropped, so the default answers instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionFile,
    testing::Values(
        VersionFileCase{"OwnEntry", ScriptFile, "102", "1.0.6"},
        VersionFileCase{"DefaultForOthers", ScriptFile, "900", "1.0.7"},
        VersionFileCase{"CapitalDefaultStillWorks", "{\"DEFAULT\":\"2.0.0\"}", "1", "2.0.0"},
        // The file is lower-cased, the server id is not.
        VersionFileCase{"UpperCaseServerIdNeverMatches", "{\"a1\":\"3.0\",\"default\":\"1.0\"}", "A1", "1.0"},
        VersionFileCase{"ReturnsLowerCase", "{\"5\":\"V1.0B\"}", "5", "v1.0b"},
        VersionFileCase{"WithoutBraces", "101:1.0.1,default:1.0.0", "101", "1.0.1"},
        VersionFileCase{"LaterKeyWins", "{7:1.0,7:2.0}", "7", "2.0"},
        VersionFileCase{"ClosingBraceFirst", "}x{7:1.0,default:0.9", "7", "1.0"},
        VersionFileCase{"ValueWithAUrlIsIgnored", "{7:http://x,default:1.1}", "7", "1.1"},
        VersionFileCase{"NoEntryNoDefault", "{7:1.0}", "8", ""},
        VersionFileCase{"Empty", "", "8", ""}),
    [](const testing::TestParamInfo<VersionFileCase>& info) { return std::string(info.param.Name); });

// ---- The token sent for a key -----------------------------------------------------------------

TEST(LoginTokenOfKey, TakesSixBytesWithoutCuttingACharacter)
{
    // The token is the first six UTF-8 bytes of the key, which for ASCII text is six characters.
    EXPECT_EQ(Text(LoginTokenOfKey(xString(u"AbCdEf12345678901234"))), "AbCdEf");
    EXPECT_EQ(Text(LoginTokenOfKey(xString(u"abcdef"))), "abcdef");
    // Two characters of three bytes each fill the six bytes exactly.
    EXPECT_EQ(LoginTokenOfKey(xString(u"密鑰密鑰")), Utf16ToUtf8(xString(u"密鑰")));
    // A third byte-triple would not fit whole after "ab": only "ab" and one character go.
    EXPECT_EQ(LoginTokenOfKey(xString(u"ab密鑰xyz")), Utf16ToUtf8(xString(u"ab密")));
}

TEST(PercentEncode, KeepsOnlyUnreservedCharacters)
{
    // Letters, digits and -._~ pass through unchanged. Every other byte, each UTF-8 byte of a CJK
    // character included, becomes %XX with uppercase hex.
    EXPECT_EQ(Text(PercentEncode(xNarrowString("Az09-._~"))), "Az09-._~");
    EXPECT_EQ(Text(PercentEncode(xNarrowString("a&b=c#d e+%/"))), "a%26b%3Dc%23d%20e%2B%25%2F");
    EXPECT_EQ(Text(PercentEncode(Utf16ToUtf8(xString(u"密")))), "%E5%AF%86");
}

TEST(RunAutoLogin, AKeyShorterThanSixCharactersSendsNothing)
{
    // LoginToken is shared global state, so it is cleared first to see whether RunAutoLogin sets
    // it.
    LoginToken = xNarrowString();
    AutoLoginSettings settings;
    // Nothing listens on the discard port: a request would fail only after trying.
    settings.TokenLoginUrl = xNarrowString("https://127.0.0.1:9/game_api/token_login.shtml?token=");
    settings.AdminServer = xNarrowString("http://127.0.0.1:9");
    // Five characters give fewer than six bytes. The run returns empty before any request and
    // leaves LoginToken empty.
    EXPECT_TRUE(RunAutoLogin(xString(u"abcde"), settings).IsEmpty());
    EXPECT_TRUE(LoginToken.IsEmpty());
}

TEST(SecretMask, MasksEveryOccurrenceInsideAText)
{
    // Each occurrence is replaced by four stars and the secret's length in parentheses. An empty
    // secret leaves the text unchanged.
    EXPECT_EQ(Text(MaskSecretIn(xNarrowString("?token=Ab12Cd&x=Ab12Cd"), xNarrowString("Ab12Cd"))),
              "?token=****(6)&x=****(6)");
    EXPECT_EQ(Text(MaskSecretIn(xNarrowString("nothing"), xNarrowString())), "nothing");
}

TEST(SecretMask, ControlCharactersOfOutsideTextCannotStartALogLine)
{
    // CR, LF, tab, 0x01 and DEL become visible escapes, so outside text cannot begin a new log
    // line. Non-ASCII UTF-8 bytes are kept unchanged, as the next check shows.
    EXPECT_EQ(Text(EscapeControlText(xNarrowString("a\r\n[2026] Log: x\tb\x01\x7F"))),
              "a\\r\\n[2026] Log: x\\tb\\x01\\x7F");
    EXPECT_EQ(Text(EscapeControlText(Utf16ToUtf8(xString(u"台北 ok")))), Text(Utf16ToUtf8(xString(u"台北 ok"))));
}

}  // namespace
