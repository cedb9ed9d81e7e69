// The window probe's portable helpers: what its JSON lines escape, which numbers, messages and
// key chords its commands accept, and where its absolute mouse input lands.
#include "AbsoluteMouse.h"
#include "JsonLine.h"
#include "KeyChords.h"
#include "ProbeArguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(WindowProbeJson, EscapesWhatJsonRequiresAndKeepsUtf8)
{
    // Non-ASCII text passes through as its UTF-8 bytes unchanged; only the double quotes are
    // escaped, each as a backslash and a quote.
    EXPECT_EQ(JsonQuote("Korvane 探針 \"主視窗\""), "\"Korvane 探針 \\\"主視窗\\\"\"");
    EXPECT_EQ(JsonQuote("a\\b\n\r\t\x01"), "\"a\\\\b\\n\\r\\t\\u0001\"");
    // The builder writes keys in call order, and Raw inserts its text unquoted, which is how the
    // JsonIntegers array appears as [1,2].
    EXPECT_EQ(JsonObject().Text("t", "x").Number("n", -3).Flag("f", false).Null("r").Raw("a", JsonIntegers({1, 2})).Line(),
              "{\"t\":\"x\",\"n\":-3,\"f\":false,\"r\":null,\"a\":[1,2]}");
}

TEST(WindowProbeArguments, SplitsValuesOptionsAndFlags)
{
    ProbeArguments parsed;
    std::string error;
    // The second list names the options that take a value and the third names bare flags; "-5"
    // stays positional next to "12", so a single dash followed by digits is read as a negative
    // number rather than as an option.
    ASSERT_TRUE(ParseProbeArguments({"12", "--class", "OrrWindow", "-5", "--visible"}, {"class"}, {"visible"}, parsed, error));
    EXPECT_EQ(parsed.Positional, (std::vector<std::string>{"12", "-5"}));
    ASSERT_NE(parsed.Value("class"), nullptr);
    EXPECT_EQ(*parsed.Value("class"), "OrrWindow");
    EXPECT_TRUE(parsed.Has("visible"));

    ProbeArguments unknown, missing;
    // An option in neither list is refused.
    EXPECT_FALSE(ParseProbeArguments({"--nope"}, {"class"}, {}, unknown, error));
    // A value option at the end of the arguments, with nothing after it, is refused too.
    EXPECT_FALSE(ParseProbeArguments({"--class"}, {"class"}, {}, missing, error));
}

struct IntegerCase
{
    const char* Text;
    bool Ok;
    int64_t Value;
};

TEST(WindowProbeArguments, ReadsDecimalHexAndNegativeIntegers)
{
    // Hex prefixes ignore case and may follow a minus sign. Text up to 2^64-1 is accepted and
    // stored in the same 64 bits, so 18446744073709551615 reads as -1, and one more overflows. On
    // the negative side INT64_MIN is the last accepted value. Empty text, a bare sign or prefix,
    // trailing junk and leading spaces all fail.
    const IntegerCase cases[] = {
        {"0", true, 0},          {"65620", true, 65620},   {"0x10", true, 16},
        {"0XfF", true, 255},     {"-1", true, -1},          {"-0x10", true, -16},
        {"18446744073709551615", true, -1},                   // a full-width handle keeps its bits
        {"-9223372036854775808", true, INT64_MIN},
        {"-9223372036854775809", false, 0},
        {"18446744073709551616", false, 0},
        {"", false, 0},          {"-", false, 0},          {"0x", false, 0},
        {"12a", false, 0},       {" 1", false, 0},         {"0x1g", false, 0},
    };
    for (const IntegerCase& c : cases)
    {
        int64_t value = 0;
        // Streaming the text into the expectation names the failing case in the test output.
        EXPECT_EQ(ParseInteger(c.Text, value), c.Ok) << c.Text;
        if (c.Ok)
        {
            EXPECT_EQ(value, c.Value) << c.Text;
        }
    }
}

TEST(WindowProbeArguments, ReadsMessagesByNumberNameAndOffset)
{
    // Names are matched without regard to case. An offset after WM_USER (0x400 = 1024) is added in
    // decimal or hex: 1024 + 190 = 1214 and 1024 + 0x5E (94) = 1118.
    const std::pair<const char*, uint32_t> good[] = {
        {"16", 0x10}, {"WM_CLOSE", 0x10}, {"wm_close", 0x10}, {"WM_USER+190", 1214}, {"WM_USER+0x5E", 1118},
        {"WM_HOTKEY", 0x312}, {"0x8000", 0x8000},
    };
    for (const auto& c : good)
    {
        uint32_t message = 0;
        EXPECT_TRUE(ParseMessageNumber(c.first, message)) << c.first;
        EXPECT_EQ(message, c.second) << c.first;
    }
    // A missing, non-numeric or negative offset fails, as do negative numbers and values wider
    // than 32 bits.
    for (const char* bad : {"WM_NOPE", "WM_USER+", "WM_USER+x", "WM_USER+-1", "-1", "0x100000000", ""})
    {
        uint32_t message = 0;
        EXPECT_FALSE(ParseMessageNumber(bad, message)) << bad;
    }
}

TEST(WindowProbeArguments, NamesDialogButtonsByTheirIds)
{
    // The expected ids are the standard Win32 dialog results IDOK, IDCANCEL, IDYES, IDNO and
    // IDCONTINUE.
    const std::pair<const char*, int> cases[] = {{"ok", 1}, {"cancel", 2}, {"yes", 6}, {"no", 7}, {"continue", 11}};
    for (const auto& c : cases)
    {
        int id = 0;
        EXPECT_TRUE(ParseDialogButton(c.first, id)) << c.first;
        EXPECT_EQ(id, c.second) << c.first;
    }
    int id = 0;
    EXPECT_FALSE(ParseDialogButton("enter", id));
}

TEST(WindowProbeKeys, TurnsChordsIntoVirtualKeys)
{
    // Parts joined by + come out in written order, modifiers included, and names ignore case. A
    // single digit names that digit's key by its character code, while longer numbers, decimal or
    // hex, are taken as the key code itself, so "12" is 0x0C.
    const std::pair<const char*, std::vector<uint16_t>> good[] = {
        {"alt+f4", {0x12, 0x73}}, {"Return", {0x0D}},         {"escape", {0x1B}},
        {"ctrl+shift+a", {0x11, 0x10, 0x41}},                  {"f24", {0x87}},
        {"7", {0x37}},            {"0", {0x30}},               {"0x41", {0x41}},
        {"space", {0x20}},        {"12", {0x0C}},
    };
    for (const auto& c : good)
    {
        std::vector<uint16_t> keys;
        EXPECT_TRUE(ParseKeyChord(c.first, keys)) << c.first;
        EXPECT_EQ(keys, c.second) << c.first;
    }
    // Empty parts on either side of a +, function keys outside F1 to F24, unknown names, and codes
    // of zero or above one byte are refused.
    for (const char* bad : {"", "+", "alt+", "+f4", "f25", "f0", "nokey", "0x100", "0x0"})
    {
        std::vector<uint16_t> keys;
        EXPECT_FALSE(ParseKeyChord(bad, keys)) << bad;
    }
}

// Every pixel of the usual screens is reached exactly through the system's mapping back.
TEST(WindowProbeMouse, AbsoluteUnitsLandOnEveryPixel)
{
    // Each extent is tried on a screen starting at 0 and on one starting at -1920, to the left of
    // the primary one, and the inner loop walks every pixel.
    for (int extent : {800, 1024, 1080, 1280, 1920, 2560, 3840, 7680})
        for (int origin : {0, -1920})
            for (int pixel = origin; pixel < origin + extent; ++pixel)
            {
                const int32_t units = ToAbsoluteMouseUnits(pixel, origin, extent);
                // The units must stay within 0 to 65535, the range absolute mouse input uses.
                ASSERT_GE(units, 0);
                ASSERT_LE(units, 65535);
                ASSERT_EQ(FromAbsoluteMouseUnits(units, origin, extent), pixel) << extent << " " << pixel;
            }
}

TEST(WindowProbeMouse, PointsOffTheScreenGoToItsEdge)
{
    // Points left of and right of a 1920-wide screen clamp to its first and last pixels, 0 and
    // 1919.
    EXPECT_EQ(FromAbsoluteMouseUnits(ToAbsoluteMouseUnits(-50, 0, 1920), 0, 1920), 0);
    EXPECT_EQ(FromAbsoluteMouseUnits(ToAbsoluteMouseUnits(5000, 0, 1920), 0, 1920), 1919);
    // A zero-wide screen still yields unit 0.
    EXPECT_EQ(ToAbsoluteMouseUnits(10, 0, 0), 0);
}
}  // namespace
