// The activation record's body and hash, MD5 itself, the MAC address text and the stage codes.
#include "Launcher/LauncherShared/Module/Services/ActivationRecord.h"
#include "Launcher/LauncherShared/Module/Services/EventReporting.h"
#include "Launcher/LauncherShared/Module/Services/MacAddress.h"
#include "Launcher/LauncherShared/Module/Services/Md5.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Checks the activation record helpers against fixed expectations: MD5 digests, the form body and
// its hash, the masked log text, the MAC text and the progress stage codes. Text turns both string
// types into std::string, so gtest can compare and print them.
std::string Text(const xNarrowString& s) { return std::string(s.Begin(), s.End()); }
std::string Text(const xString& s) { return Text(Utf16ToUtf8(s)); }

TEST(Md5Hex, MatchesTheRfc1321TestSuite)
{
    const char* const cases[][2] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // The streamed input names the failing case in the message.
    for (const auto& c : cases)
        EXPECT_EQ(Text(Md5Hex(xNarrowString(c[0]))), c[1]) << '"' << c[0] << '"';
}

TEST(Md5Hex, TailsAroundTheBlockEdge)
{
    // 55, 56 and 64 bytes: the length fits the last block, needs another one, or fills a block
    // (digests from another implementation).
    EXPECT_EQ(Text(Md5Hex(xNarrowString(std::string(55, 'x').c_str()))), "04364420e25c512fd958a70738aa8f72");
    EXPECT_EQ(Text(Md5Hex(xNarrowString(std::string(56, 'x').c_str()))), "668a72d5ba17f08e62dabcafad6db14b");
    EXPECT_EQ(Text(Md5Hex(xNarrowString(std::string(64, 'x').c_str()))), "c1bb4f81d892b2d57947682aeb252456");
}

TEST(ActivationRecordBody, HoldsTheFieldsAndTheHashOverMacFirst)
{
    ActivationLogin login;
    login.Uid = u"77";
    login.PromoteCode = u"PX1";
    login.Token = u"AbCdEf";
    const xNarrowString body = FormActivationRecordBody(login, xString(u"00163e5a1b2c"), 1700000000123);
    // The hash input is the upper-cased MAC, uid, promote code, time and token joined with no
    // separator. The body carries the MAC upper-cased too, although it was passed in lower case.
    const std::string hash = Text(Md5Hex(xNarrowString("00163E5A1B2C77PX11700000000123AbCdEf")));
    EXPECT_EQ(Text(body),
              "uid=77&promotecode=PX1&ip=&mac=00163E5A1B2C&time=1700000000123&token=AbCdEf&hash=" + hash);
}

TEST(ActivationRecordBody, WithNothingKnownTheHashCoversTheTimeAlone)
{
    // With every field empty, the joined hash input reduces to the time digits alone.
    const xNarrowString body = FormActivationRecordBody(ActivationLogin(), xString(), 1234567890123);
    EXPECT_EQ(Text(body), "uid=&promotecode=&ip=&mac=&time=1234567890123&token=&hash=" +
                              Text(Md5Hex(xNarrowString("1234567890123"))));
}

TEST(ActivationRecordBody, ValuesThatWouldChangeTheFormAreEncodedButHashedAsTheyAre)
{
    ActivationLogin login;
    login.Uid = u"7&token=x";
    login.PromoteCode = u"P 1+";
    login.Token = u"密ab";
    const xNarrowString body = FormActivationRecordBody(login, xString(), 5);
    // The hash is taken over the raw UTF-8 of the values, while the body percent-encodes '&', '=',
    // space, '+' and non-ASCII bytes, so a value cannot add a field of its own.
    const std::string hash = Text(Md5Hex(Utf16ToUtf8(xString(u"7&token=xP 1+5密ab"))));
    EXPECT_EQ(Text(body), "uid=7%26token%3Dx&promotecode=P%201%2B&ip=&mac=&time=5&token=%E5%AF%86ab&hash=" + hash);
}

TEST(ActivationRecordLog, MasksTheTokenAndTheHashThatWouldGiveItAway)
{
    struct Case
    {
        const char* Body;
        const char* Token;
        const char* Logged;
    };
    // Each masked value shows its length as sent: "tok%26x" is seven characters, so it becomes
    // ****(7) in both uid and token, and a 32-digit hash becomes ****(32).
    const Case cases[] = {
        {"uid=77&promotecode=PX1&ip=&mac=00163E5A1B2C&time=17&token=AbCdEf&hash=0123456789abcdef0123456789abcdef",
         "AbCdEf", "uid=77&promotecode=PX1&ip=&mac=00163E5A1B2C&time=17&token=****(6)&hash=****(32)"},
        // The token as sent (encoded); a token also found inside another value is masked there too.
        {"uid=tok%26x&promotecode=&ip=&mac=&time=5&token=tok%26x&hash=ffffffffffffffffffffffffffffffff", "tok&x",
         "uid=****(7)&promotecode=&ip=&mac=&time=5&token=****(7)&hash=****(32)"},
        // Without a token the hash covers nothing secret, but is masked all the same.
        {"uid=1&promotecode=&ip=&mac=&time=5&token=&hash=abc", "", "uid=1&promotecode=&ip=&mac=&time=5&token=&hash=****(3)"},
    };
    // With an empty token, only the hash is masked and every other value stays, as the third case
    // shows.
    for (const Case& c : cases)
        EXPECT_EQ(Text(MaskActivationRecordBody(xNarrowString(c.Body), xNarrowString(c.Token))), c.Logged) << c.Body;
}

TEST(ActivationRecord, TimeIsUtcMillisecondsOfThirteenDigits)
{
    // Only a range is checked: above 1.6e12 and below 1e13 keeps the value at thirteen digits.
    const int64_t now = CurrentUnixMilliseconds();
    EXPECT_GT(now, int64_t(1600000000000));  // after September 2020
    EXPECT_LT(now, int64_t(9999999999999));
}

TEST(MacAddress, IsTwoLowerCaseDigitsPerByte)
{
    const uint8_t bytes[] = {0x00, 0x16, 0x3E, 0x5A, 0x1B, 0xFF};
    // 0xFF becomes "ff": the digits are lower case and each byte takes two, so 0x00 keeps its
    // leading zero.
    EXPECT_EQ(Text(FormatMacAddress(bytes, sizeof(bytes))), "00163e5a1bff");
    EXPECT_EQ(Text(FormatMacAddress(bytes, 0)), "");
    // The machine's own: nothing, or an even number of lower-case hexadecimal digits.
    const std::string own = Text(MacAddressText());
    EXPECT_EQ(own.size() % 2, 0u);
    for (char c : own)
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << own;
}

TEST(ProgressStageCode, ReportsTenthsWhileDownloadingAndTheLastWhenReady)
{
    struct Case
    {
        bool Downloading;
        bool Ready;
        double Fraction;
        const char* Code;
    };
    // The cases fix the mapping. Below 0.05, negative or NaN gives nothing; 0.05 gives 1004, 0.5
    // gives 1008, and 0.96 or more, including 7.0, stays at 1013. When not downloading, the result
    // is nothing unless ready, and ready gives 1013 even while downloading.
    const Case cases[] = {
        {true, false, 0.0, ""},     {true, false, 0.049, ""},    {true, false, 0.05, "1004"},
        {true, false, 0.5, "1008"}, {true, false, 0.96, "1013"}, {true, false, 7.0, "1013"},
        {true, false, -1.0, ""},    {true, false, std::nan(""), ""},
        {false, false, 0.5, ""},    {false, true, 0.0, "1013"},  {true, true, 0.2, "1013"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(ProgressStageCode(c.Downloading, c.Ready, c.Fraction)), c.Code)
            << c.Downloading << c.Ready << ' ' << c.Fraction;
}

}  // namespace
