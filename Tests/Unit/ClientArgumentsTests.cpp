/*
 * Checks that ParseClientArgumentText reads sid, uid and cversion from query, JSON and
 * colon-separated text into the profile, the L_UidString global and ForceVersion, and records each
 * pair in ClientArgumentMap. All of these are shared globals. The fixture clears them before each
 * test, and the table test clears them again between rows.
 */
#include "Launcher/Core/GameProfile.h"
#include "Launcher/Core/RunFlags.h"
#include "Launcher/Core/ClientArguments.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

class ClientArgumentsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Profile().SidString = "";
        Profile().ClientVersion = "";
        L_UidString = "";
        ForceVersion = xString();
        ClientArgumentMap.Clear();
    }
    // Gives "<absent>" for a missing key so a lookup compares as a plain string. Find matches
    // exactly, so a key in another letter case is absent.
    static xString MapValue(const char16_t* key)
    {
        auto it = ClientArgumentMap.Find(xString(key));
        return it == ClientArgumentMap.end() ? xString(u"<absent>") : it->Value;
    }
};

struct ArgumentCase
{
    const char16_t* text;
    const char* sid;
    const char* uid;
    const char* cversion;
};

TEST_F(ClientArgumentsTest, QueryJsonAndColonFormsGiveTheSameLoginValues)
{
    const ArgumentCase cases[] = {
        {u"sid=5&uid=u1&cversion=1.2", "5", "u1", "1.2"},
        {u"{\"sid\":\"12\",\"uid\":\"ab\",\"cversion\":\"3\"}", "12", "ab", "3"},
        {u"sid:7,uid:\u73a9\u5bb6,cversion:2.0.1", "7", "\xe7\x8e\xa9\xe5\xae\xb6", "2.0.1"},
        {u"SID=9&Uid=x", "9", "x", ""},  // keys in any letter case
    };
    for (const ArgumentCase& c : cases) {
        // One TEST_F body runs every row, so the globals are reset by hand. Without this, the last
        // row, which has no cversion, would keep the previous row's "2.0.1".
        SetUp();
        ParseClientArgumentText(Profile(), c.text);
        EXPECT_EQ(Profile().SidString, xNarrowString(c.sid)) << c.sid;
        EXPECT_EQ(L_UidString, xNarrowString(c.uid));
        EXPECT_EQ(Profile().ClientVersion, xNarrowString(c.cversion));
        // ForceVersion is compared as UTF-16 while ClientVersion stays narrow. In the last row
        // both are empty.
        EXPECT_EQ(ForceVersion, Utf8ToUtf16(xNarrowString(c.cversion)));
    }
}

TEST_F(ClientArgumentsTest, MalformedPiecesAreSkippedAndEarlierValuesStay)
{
    fixture::LogCapture log;
    ParseClientArgumentText(Profile(), u"sid=5,cversion:1:2,promotecode=abc,sid=6");
    // Each piece that is no pair is logged, the empty one after the appended "," too.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"Log:      SidString=5", "Error:    failed to parse arg: cversion:1:2",
                                                   "Log:      SidString=6", "Error:    failed to parse arg: "}));
    EXPECT_EQ(Profile().SidString, xNarrowString("6"));     // a later sid overwrites
    EXPECT_EQ(MapValue(u"sid"), xString(u"5"));             // the map keeps the first
    EXPECT_EQ(Profile().ClientVersion, xNarrowString("")); // the piece with two colons failed
    EXPECT_EQ(MapValue(u"promotecode"), xString(u"abc"));
    EXPECT_EQ(MapValue(u"PROMOTECODE"), xString(u"<absent>"));  // map keys are case-sensitive
}

TEST_F(ClientArgumentsTest, EmptyTextChangesNoLoginValue)
{
    Profile().SidString = "3";
    // The value set before parsing survives and the map stays empty, so empty text adds no pair at
    // all.
    ParseClientArgumentText(Profile(), u"");
    EXPECT_EQ(Profile().SidString, xNarrowString("3"));
    EXPECT_EQ(ClientArgumentMap.Size(), 0u);
}

}  // namespace
