/*
 * Tests pin down xString and xNarrowString: how their storage grows and when it falls back to one
 * shared empty buffer, editing with ranges taken from the string itself, searching, comparing,
 * replace-all and split, wildcard matching, both UTF conversions, printf-style formatting,
 * vswprintf_Replacement and the path helpers. Most tests are tables of cases run through one loop,
 * so a new case is one more row. Bytes and Units build strings one unit at a time, so zeros, lone
 * surrogates and bytes above 0x7F get in exactly as listed. The PrintTo overloads make gtest show
 * a failing string as text.
 */
#include "Engine/Common/xString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

// Failure messages show strings as UTF-8 text.
void PrintTo(const xString& text, std::ostream* os)
{
    *os << '"' << Utf16ToUtf8(text).CStr() << '"';
}
// Built from Begin..End rather than CStr, so embedded zero bytes still print.
void PrintTo(const xNarrowString& text, std::ostream* os)
{
    *os << '"' << std::string(text.Begin(), text.End()) << '"';
}

namespace {

using testing::PrintToString;

// Appends each value as a char, so zeros and bytes above 0x7F enter exactly as listed, which a
// string literal cannot always express.
xNarrowString Bytes(std::initializer_list<unsigned char> bytes)
{
    xNarrowString text;
    for (unsigned char b : bytes)
        text.Append(char(b));
    return text;
}

// Lets a test hold single surrogates and other units that a u"" literal cannot contain.
xString Units(std::initializer_list<char16_t> units)
{
    xString text;
    for (char16_t u : units)
        text.Append(u);
    return text;
}

// Split appends to the list it is given (shown further down), so a fresh list holds only the
// pieces of text.
std::vector<xString> Pieces(const xString& text, const xString& separator)
{
    xStringList list;
    text.Split(separator, list);
    return std::vector<xString>(list.begin(), list.end());
}

// ---------------------------------------------------------------------------------------------
// Storage

TEST(xString, AppendingOneUnitAtATimeGrowsByTheStringRule)
{
    xString text;
    // A default string points at the shared empty buffer and owns no block.
    EXPECT_FALSE(text.OwnsStorage());
    EXPECT_EQ(text.Capacity(), 0u);
    std::vector<uint32_t> capacities;
    for (int i = 0; i < 60; ++i) {
        text.Append(char16_t(u'a' + i % 26));
        // A capacity is recorded only when it changes, so the expected vector is the exact
        // sequence of reallocations.
        if (capacities.empty() || capacities.back() != text.Capacity())
            capacities.push_back(text.Capacity());
        // After every append the string stays zero-terminated at End.
        ASSERT_EQ(*text.End(), 0);
    }
    // After the first block of 8, each step from 9 onward doubles: 9, 18, 36, 72. Sixty units end
    // in the 72-unit block.
    EXPECT_EQ(capacities, (std::vector<uint32_t>{8, 9, 18, 36, 72}));
    EXPECT_EQ(text.Length(), 60u);

    xNarrowString narrow;
    capacities.clear();
    for (int i = 0; i < 20; ++i) {
        narrow += 'x';
        if (capacities.empty() || capacities.back() != narrow.Capacity())
            capacities.push_back(narrow.Capacity());
    }
    // The narrow string follows the same steps; 20 characters stop inside the 36 block.
    EXPECT_EQ(capacities, (std::vector<uint32_t>{8, 9, 18, 36}));
}

TEST(xString, AppendBeyondTheDoubledCapacityTakesTheNeededLength)
{
    xString text(u"0123456789");  // capacity 10
    text.Append(xString(u"abcdefghijklmnopqrstuvwxyz"));
    // Worked example: 10 + 26 = 36 units are needed, and doubling gives only 20, so the needed
    // length wins.
    EXPECT_EQ(text.Capacity(), 36u);  // needed 36 > 2 x 10
    text.Resize(3);
    EXPECT_EQ(text.Capacity(), 36u);  // shortening keeps the block
    EXPECT_EQ(text, xString(u"012"));
}

TEST(xString, CopiesAndSubstringsAllocateExactly)
{
    xString three(u"abc");
    // A string built from a literal gets exactly its length.
    EXPECT_EQ(three.Capacity(), 3u);
    three.Append(u'd');
    // Growing from 3 to 4 units jumps to 8, the same first block seen when appending unit by unit.
    EXPECT_EQ(three.Capacity(), 8u);
    xString copy(three);
    // A copy is sized to the source's length (4), not to its capacity (8).
    EXPECT_EQ(copy.Capacity(), 4u);
    // Substring(1, 2) is "bc" with capacity 2; Substring(1) is "bcd" with 3.
    EXPECT_EQ(copy.Substring(1, 2).Capacity(), 2u);
    EXPECT_EQ(copy.Substring(1).Capacity(), 3u);

    xString empty(u"");
    EXPECT_FALSE(empty.OwnsStorage());
    // A substring starting at the length is empty and takes no block.
    EXPECT_FALSE(copy.Substring(4).OwnsStorage());
    // Both the null and the default constructor end up on the same shared buffer.
    EXPECT_EQ(xString(nullptr).Begin(), xString().Begin());  // one shared buffer
}

TEST(xString, BlocksAre16ByteAligned)
{
    for (uint32_t length = 1; length < 40; ++length) {
        xString wide;
        wide.Resize(length);
        xNarrowString narrow;
        narrow.Resize(length);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(wide.Begin()) % 16, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(narrow.Begin()) % 16, 0u);
        // Resize fills the new units with zeros, so the last unit of every length reads 0.
        EXPECT_EQ(narrow[length - 1], 0);  // growing fills zeros
    }
}

TEST(xString, MovedFromStringIsTheSharedEmptyString)
{
    xString source(u"text");
    const char16_t* block = source.Begin();
    xString target(std::move(source));
    // A move hands the block over without copying it.
    EXPECT_EQ(target.Begin(), block);
    EXPECT_TRUE(source.IsEmpty());
    EXPECT_FALSE(source.OwnsStorage());
    // The moved-from string points at the shared empty buffer again.
    EXPECT_EQ(source.Begin(), xString().Begin());

    xString other(u"x");
    // Move assignment takes target's block into a string that already had text.
    other = std::move(target);
    EXPECT_EQ(other.Begin(), block);
    EXPECT_FALSE(target.OwnsStorage());
    // A moved-from string can be appended to like any fresh one.
    source.Append(u"reuse after move");
    EXPECT_EQ(source, xString(u"reuse after move"));
}

TEST(xString, EmptyStringsNeverWriteIntoTheSharedBuffer)
{
    // Each call here leaves the string empty. None of them may take a block or write into the
    // shared buffer.
    xString empty;
    empty.Resize(0);
    empty.Clear();
    empty.Append(u"");
    empty.Assign(nullptr, nullptr);
    empty.Replace(0, 5, nullptr, nullptr);
    empty = u"";
    xNarrowString narrowEmpty;
    narrowEmpty.Format("%s", "");
    EXPECT_FALSE(empty.OwnsStorage());
    EXPECT_FALSE(narrowEmpty.OwnsStorage());
    // The shared buffer must still start with its terminator. Any write into it would show up in
    // every default string.
    EXPECT_EQ(*xString().Begin(), 0);
    EXPECT_EQ(*xNarrowString().Begin(), 0);
}

// ---------------------------------------------------------------------------------------------
// Editing with ranges that lie inside the string itself

TEST(xString, RangesFromTheSameStringAreSafe)
{
    xString text(u"abcdef");
    // The source range lies in the text being overwritten, and the result is the tail "cdef".
    text.Assign(text.Begin() + 2, text.End());
    EXPECT_EQ(text, xString(u"cdef"));

    // The range is read from the old block while a larger one is made, so the old text must still
    // be there when it is copied.
    text.Append(text.Begin(), text.End());  // forces a reallocation while reading itself
    EXPECT_EQ(text, xString(u"cdefcdef"));
    // Appending the whole string to itself doubles it from 8 to 16 units.
    text.Append(text);
    EXPECT_EQ(text, xString(u"cdefcdefcdefcdef"));

    xString small(u"xy");
    // Inserting "xy" at index 1 of "xy" gives x + xy + y = "xxyy".
    small.Insert(1, small.Begin(), small.End());
    EXPECT_EQ(small, xString(u"xxyy"));
    // Units 1 and 2 of "xxyy" ("xy") are replaced by all four units of the string itself: x + xxyy
    // + y = "xxxyyy".
    small.Replace(1, 2, small.Begin(), small.Begin() + 4);
    EXPECT_EQ(small, xString(u"xxxyyy"));

    xString grow(u"ab");
    // Assigning a string its own full range leaves it unchanged.
    grow.Assign(grow.Begin(), grow.End());
    EXPECT_EQ(grow, xString(u"ab"));
}

TEST(xString, InsertReplaceAndSubstringClipToTheText)
{
    xString text(u"hello");
    const char16_t world[] = u" world";
    // A position past the length (100 against 5) clips to the end, so the insert appends.
    text.Insert(100, world, world + 6);
    EXPECT_EQ(text, xString(u"hello world"));
    // The first five units "hello" become "world", taken from the array without its leading space.
    text.Replace(0, 5, world + 1, world + 6);
    EXPECT_EQ(text, xString(u"world world"));
    // A count running past the end removes everything from index 6 on.
    text.Replace(6, 100, nullptr, nullptr);
    EXPECT_EQ(text, xString(u"world "));
    // The length clips to the text: from index 2, only 4 units remain.
    EXPECT_EQ(text.Substring(2, 100), xString(u"rld "));
    // A start past the end gives an empty string rather than failing.
    EXPECT_TRUE(text.Substring(99).IsEmpty());
}

TEST(xString, EmbeddedZerosCountInTheLength)
{
    const char16_t raw[] = {u'a', 0, u'b'};
    // The pointer pair sets the length, so the zero in the middle is kept.
    xString text(raw, raw + 3);
    EXPECT_EQ(text.Length(), 3u);
    // Find matches across the embedded zero and finds it at index 1.
    EXPECT_EQ(text.Find(Units({0, u'b'})), 1u);
    xString copy = text;
    EXPECT_EQ(copy, text);
    // Equality compares the full length, so text differs from "a" even though it reads "a" up to
    // the zero.
    EXPECT_NE(copy, xString(u"a"));
}

// ---------------------------------------------------------------------------------------------
// Searching and comparing

TEST(xString, Find)
{
    struct Case { const char16_t* text; const char16_t* needle; uint32_t from; uint32_t expected; };
    const uint32_t no = xString::NotFound;
    const Case cases[] = {
        {u"abcabc", u"bc", 0, 1},
        {u"abcabc", u"bc", 2, 4},
        {u"abcabc", u"bc", 5, no},
        {u"abcabc", u"", 3, 3},     // an empty text is found at from
        {u"abcabc", u"", 6, 6},
        {u"abcabc", u"", 7, no},    // ... unless from is past the end
        {u"abc", u"abcd", 0, no},
        {u"abc", u"c", 2, 2},
        {u"abc", u"c", 0xFFFFFFF0u, no},  // from + length must not wrap
        {u"", u"", 0, 0},
        {u"下載完成，下載", u"下載", 1, 5},
    };
    for (const Case& c : cases) {
        // The pointer and the xString overloads must agree on every case.
        EXPECT_EQ(xString(c.text).Find(c.needle, c.from), c.expected) << "find " << c.from;
        EXPECT_EQ(xString(c.text).Find(xString(c.needle), c.from), c.expected);
    }
    // FindLast gives the index of the last match: in "a/b/c" that is 3.
    EXPECT_EQ(xString(u"a/b/c").FindLast(u'/'), 3u);
    EXPECT_EQ(xString(u"abc").FindLast(u'/'), no);
    EXPECT_EQ(xNarrowString("x=1").Find("="), 1u);
}

TEST(xString, CompareIsByUnsignedUnits)
{
    struct Case { xNarrowString a; xNarrowString b; int exact; int noCase; };
    const Case cases[] = {
        {"abc", "abc", 0, 0},
        {"abc", "abd", -1, -1},
        {"ab", "abc", -1, -1},
        {"abc", "ab", 1, 1},
        {"ABC", "abc", -1, 0},
        {"Zeta", "alpha", -1, 1},        // folded: z > a
        {"[", "a", -1, -1},              // "[" (0x5B) is not folded, "a" is 0x61
        {Bytes({0xE4}), "z", 1, 1},      // bytes above 0x7F are large, not negative
        {Bytes({0xC4}), Bytes({0xE4}), -1, -1},  // only A-Z fold
        {"", "", 0, 0},
    };
    for (const Case& c : cases) {
        // Compare and CompareNoCase return exactly -1, 0 or 1, not just a sign.
        EXPECT_EQ(c.a.Compare(c.b), c.exact) << c.a.CStr() << " vs " << c.b.CStr();
        EXPECT_EQ(c.a.CompareNoCase(c.b), c.noCase) << c.a.CStr() << " vs " << c.b.CStr();
    }
    // The unit 0xFFFF compares greater than 'a' because units are compared unsigned.
    EXPECT_EQ(Units({0xFFFF}).Compare(xString(u"a")), 1);
    EXPECT_EQ(xString(u"PATH").CompareNoCase(xString(u"path")), 0);
    EXPECT_TRUE(xString(u"a") < xString(u"b"));
    // The prefix and suffix tests fail when the text is shorter than the pattern.
    EXPECT_TRUE(xString(u"dir/").StartsWith(xString(u"dir")));
    EXPECT_FALSE(xString(u"di").StartsWith(xString(u"dir")));
    EXPECT_TRUE(xString(u"file.pkg").EndsWith(xString(u".pkg")));
    EXPECT_FALSE(xString(u"g").EndsWith(xString(u".pkg")));
}

TEST(xString, ToLowerChangesOnlyAsciiLetters)
{
    xString text(u"ABC-xyz-ÀÉ-臺北");
    ToLowerInPlace(text);
    EXPECT_EQ(text, xString(u"abc-xyz-ÀÉ-臺北"));
}

// ---------------------------------------------------------------------------------------------
// Replace-all and split

TEST(xString, ReplaceAll)
{
    struct Case { const char16_t* text; const char16_t* from; const char16_t* to; const char16_t* expected; };
    const Case cases[] = {
        {u"a,b,c", u"&", u",", u"a,b,c"},   // nothing to replace
        {u"aaaa", u"aa", u"a", u"aa"},       // the search continues after the inserted text
        {u"aaa", u"a", u"aa", u"aaaaaa"},    // no rescan of the inserted text
        {u"abc", u"", u"x", u"abc"},         // empty from changes nothing
        {u"a&b&", u"&", u"", u"ab"},
        {u"&&", u"&", u"&amp;", u"&amp;&amp;"},
        {u"", u"a", u"b", u""},
        {u"遊戲\\設定\\檔案", u"\\", u"/", u"遊戲/設定/檔案"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xString(c.text).ReplaceAll(xString(c.from), xString(c.to)), xString(c.expected));
    // The narrow string has the same ReplaceAll, here turning '&' into newlines.
    EXPECT_EQ(xNarrowString("k=v&k2=v2").ReplaceAll("&", "\n"), xNarrowString("k=v\nk2=v2"));
}

TEST(xString, SplitKeepsEmptyPieces)
{
    using L = std::vector<xString>;
    // With n separators there are always n + 1 pieces, empty ones included.
    EXPECT_EQ(Pieces(u",a,,b,", u","), (L{u"", u"a", u"", u"b", u""}));
    EXPECT_EQ(Pieces(u"abc", u","), (L{u"abc"}));
    // An empty separator does not split, so the whole text is one piece.
    EXPECT_EQ(Pieces(u"abc", u""), (L{u"abc"}));
    // An empty text still yields one empty piece.
    EXPECT_EQ(Pieces(u"", u","), (L{u""}));
    // A separator of more than one unit is matched as a whole.
    EXPECT_EQ(Pieces(u"a::b::", u"::"), (L{u"a", u"b", u""}));
    EXPECT_EQ(Pieces(u"伺服器1|伺服器2", u"|"), (L{u"伺服器1", u"伺服器2"}));

    xNarrowStringList list{xNarrowString("kept")};
    // The list already holds "kept", so it ends as kept, 1, 2.
    xNarrowString("1 2").Split(" ", list);  // appends
    ASSERT_EQ(list.Size(), 3u);
    EXPECT_EQ(list[0], xNarrowString("kept"));
    EXPECT_EQ(list[2], xNarrowString("2"));
}

// ---------------------------------------------------------------------------------------------
// Wildcards

TEST(xString, WildcardMatch)
{
    struct Case { const char16_t* text; const char16_t* pattern; bool caseSensitive; bool expected; };
    const Case cases[] = {
        {u"Startup123.pkg", u"Startup*.pkg", true, true},
        {u"Startup123.pkg", u"startup*.PKG", true, false},
        {u"Startup123.pkg", u"startup*.PKG", false, true},
        {u"a.td", u"*.td", true, true},
        {u".td", u"*.td", true, true},       // "*" may match nothing
        {u"a.tdx", u"*.td", true, false},    // the whole text must match
        {u"abc", u"a?c", true, true},
        {u"ac", u"a?c", true, false},
        {u"abcbcd", u"a*bcd", true, true},   // needs backtracking
        {u"", u"*", true, true},
        {u"", u"", true, true},
        {u"a", u"", true, false},
        {u"", u"?", true, false},
        {u"a*b", u"a*b", true, true},
        {u"遊戲存檔.dat", u"遊戲*.dat", true, true},
        {u"遊戲存檔.dat", u"??存檔.*", true, true},
        {u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", u"*a*a*a*a*a*a*c", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WildcardMatch(c.text, c.pattern, c.caseSensitive), c.expected)
            << PrintToString(xString(c.text)) << " ~ " << PrintToString(xString(c.pattern));
}

// ---------------------------------------------------------------------------------------------
// UTF-16 -> UTF-8

TEST(xStringConvert, Utf16ToUtf8)
{
    struct Case { xString text; xNarrowString expected; };
    const Case cases[] = {
        {u"A", "A"},
        {Units({0x7F}), Bytes({0x7F})},
        {Units({0x80}), Bytes({0xC2, 0x80})},
        {Units({0x7FF}), Bytes({0xDF, 0xBF})},
        {Units({0x800}), Bytes({0xE0, 0xA0, 0x80})},
        {u"臺", Bytes({0xE8, 0x87, 0xBA})},
        {Units({0xFFFD}), Bytes({0xEF, 0xBF, 0xBD})},
        // the units that never convert
        {Units({0xFFFE}), "?"}, {Units({0xFFFF}), "?"}, {Units({0xD800}), "?"},
        {Units({0xDB7F}), "?"}, {Units({0xDB80}), "?"}, {Units({0xDBFF}), "?"},
        {Units({0xDC00}), "?"}, {Units({0xDF80}), "?"}, {Units({0xDFFF}), "?"},
        // other unpaired surrogates are encoded as they stand
        {Units({0xD801}), Bytes({0xED, 0xA0, 0x81})},
        {Units({0xDC01, u'x'}), Bytes({0xED, 0xB0, 0x81, 'x'})},
        {Units({0xD801, u'x'}), Bytes({0xED, 0xA0, 0x81, 'x'})},
        // a proper pair is one four-byte character
        {Units({0xD83D, 0xDE00}), Bytes({0xF0, 0x9F, 0x98, 0x80})},
        {Units({0xD800, 0xDC00}), Bytes({0xF0, 0x90, 0x80, 0x80})},
        {Units({0xDBFF, 0xDFFF}), Bytes({0xF4, 0x8F, 0xBF, 0xBF})},
        // conversion stops at the first zero unit
        {Units({u'a', 0, u'b'}), "a"},
        {u"", ""},
    };
    // Every row goes through the returning overload; the overload taking a target is checked
    // below.
    for (const Case& c : cases)
        EXPECT_EQ(Utf16ToUtf8(c.text), c.expected) << PrintToString(c.text);

    xNarrowString target("old content");
    Utf16ToUtf8(xString(u"new"), target);
    EXPECT_EQ(target, xNarrowString("new"));  // the target is cleared first
}

// ---------------------------------------------------------------------------------------------
// UTF-8 -> UTF-16

TEST(xStringConvert, Utf8ToUtf16)
{
    struct Case { xNarrowString text; xString expected; };
    const Case cases[] = {
        // one byte
        {"Az", u"Az"},
        {Bytes({'a', 0, 'b'}), Units({u'a', 0, u'b'})},   // a zero byte is kept
        // stray continuation bytes
        {Bytes({0x80}), u"?"},
        {Bytes({0xBF, 'a'}), u"?a"},
        // two bytes
        {Bytes({0xC2, 0x80}), Units({0x80})},
        {Bytes({0xDF, 0xBF}), Units({0x7FF})},
        {Bytes({0xC0, 0x80}), u"?"},                       // overlong
        {Bytes({0xC1, 0xBF}), u"?"},
        {Bytes({0xC3, 'A', 'b'}), u"?b"},                  // two bytes consumed even so
        // three bytes
        {Bytes({0xE8, 0x87, 0xBA}), u"臺"},
        {Bytes({0xE0, 0xA0, 0x80}), Units({0x800})},
        {Bytes({0xE0, 0x9F, 0xBF}), u"?"},                 // overlong
        {Bytes({0xEF, 0xBF, 0xBD}), Units({0xFFFD})},
        {Bytes({0xEF, 0xBF, 0xBE}), u"?"},                 // 0xFFFE
        {Bytes({0xEF, 0xBF, 0xBF}), u"?"},                 // 0xFFFF
        {Bytes({0xED, 0xA0, 0x80}), u"?"},                 // 0xD800
        {Bytes({0xED, 0xAD, 0xBF}), u"?"},                 // 0xDB7F
        {Bytes({0xED, 0xAE, 0x80}), u"?"},                 // 0xDB80
        {Bytes({0xED, 0xAF, 0xBF}), u"?"},                 // 0xDBFF
        {Bytes({0xED, 0xB0, 0x80}), u"?"},                 // 0xDC00
        {Bytes({0xED, 0xBE, 0x80}), u"?"},                 // 0xDF80
        {Bytes({0xED, 0xBF, 0xBF}), u"?"},                 // 0xDFFF
        {Bytes({0xED, 0xA0, 0x81}), Units({0xD801})},      // other surrogates pass
        {Bytes({0xE8, 'x', 0xBA, 'y'}), u"?y"},            // three bytes consumed even so
        // four bytes
        {Bytes({0xF0, 0x9F, 0x98, 0x80}), Units({0xD83D, 0xDE00})},
        {Bytes({0xF4, 0x8F, 0xBF, 0xBF}), Units({0xDBFF, 0xDFFF})},
        {Bytes({0xF0, 0x8F, 0xBF, 0xBF}), u"?"},           // overlong
        {Bytes({0xF4, 0x90, 0x80, 0x80}), u"?"},           // past 0x10FFFF
        {Bytes({0xF0, 0x9F, 'a', 'b', 'c'}), u"??abc"},    // broken: one byte consumed
        // five and six bytes
        {Bytes({0xF8, 0x88, 0x80, 0x80, 0x80, 'z'}), u"?z"},
        {Bytes({0xF8, 'a', 'b', 'c', 'd'}), u"?abcd"},
        {Bytes({0xFC, 0x84, 0x80, 0x80, 0x80, 0x80, 'z'}), u"?z"},
        {Bytes({0xFF, 'a', 'b', 'c', 'd', 'e'}), u"?abcde"},
        // sequences running past the end stop the conversion
        {Bytes({'a', 0xC3}), u"a?"},
        {Bytes({'a', 0xE8, 0x87}), u"a?"},
        {Bytes({0xF0, 0x9F, 0x98}), u"?"},
        {Bytes({0xF8, 0x88, 0x80, 0x80}), u"?"},
        {Bytes({0xFC, 0x84, 0x80, 0x80, 0x80}), u"?"},
        {"", u""},
    };
    // Every row goes through the returning overload; the overload taking a target is checked
    // below.
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToUtf16(c.text), c.expected) << PrintToString(c.text);

    xString target(u"old content");
    Utf8ToUtf16(xNarrowString("new"), target);
    // As in the other direction, the old content of the target is gone.
    EXPECT_EQ(target, xString(u"new"));
}

TEST(xStringConvert, TraditionalChineseRoundTrips)
{
    const xString texts[] = {
        u"C:/Users/玩家/AppData/Roaming/科瓦尼/遊戲客戶端/",
        u"繁體中文：下載完成（100%）",
        u"𠀋𡃁𤭢 臺灣",  // characters beyond the basic plane, written with surrogate pairs
        u"mixed ASCII 與 中文 and emoji 😀",
    };
    for (const xString& text : texts) {
        xNarrowString utf8 = Utf16ToUtf8(text);
        // Decoding the UTF-8 must give back the original units, surrogate pairs included.
        EXPECT_EQ(Utf8ToUtf16(utf8), text);
        // Decoding and encoding again must give the same bytes.
        EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(utf8)), utf8);
    }
    EXPECT_EQ(Utf16ToUtf8(xString(u"臺灣")), xNarrowString("\xE8\x87\xBA\xE7\x81\xA3"));
}

// ---------------------------------------------------------------------------------------------
// Formatting into strings

TEST(xStringFormat, NarrowFormatAndAppend)
{
    xNarrowString text;
    text.Format("%s=%d", "size", 42);
    EXPECT_EQ(text, xNarrowString("size=42"));
    // "size=42" is 7 characters, and the block is exactly that size.
    EXPECT_EQ(text.Capacity(), 7u);  // grown to exactly the reported length
    // Worked example: 2.375 to one decimal is "2.4", zero-padded to width 5 it is "002.4", and it
    // is added after the existing text.
    text.AppendFormat(" [%05.1f]", 2.375);
    EXPECT_EQ(text, xNarrowString("size=42 [002.4]"));
    // Format replaces the whole text, even with a shorter result.
    text.Format("%c", 'x');
    EXPECT_EQ(text, xNarrowString("x"));
    // Printf builds a new string; the 64-bit value passes intact.
    EXPECT_EQ(xNarrowString::Printf("%lld", -9000000000LL), xNarrowString("-9000000000"));

    // A 5000-character argument goes far beyond the first guess, so the output must grow to the
    // full 5002 characters, brackets included.
    std::string large(5000, 'q');
    text.Format("<%s>", large.c_str());
    EXPECT_EQ(text.Length(), 5002u);
    EXPECT_EQ(text[5001], '>');
}

TEST(xStringFormat, WideFormatGrowsByDoubling)
{
    xString text;
    text.Format(u"%s %d", u"伺服器", 7);
    EXPECT_EQ(text, xString(u"伺服器 7"));
    EXPECT_EQ(text.Capacity(), 7u);  // max(2 x 0, 7): the wide formatter reports no length

    // AppendFormat keeps the earlier text and adds the new output after it.
    text.AppendFormat(u"-%s", u"abcdefghij");
    EXPECT_EQ(text, xString(u"伺服器 7-abcdefghij"));

    xString large;
    // 3000 units plus two brackets give 3002. The buffer keeps doubling until the output fits.
    for (int i = 0; i < 3000; ++i)
        large.Append(u'字');
    text.Format(u"[%s]", large.Begin());
    EXPECT_EQ(text.Length(), 3002u);
    EXPECT_EQ(text[3001], u']');
    // "%%" gives a single percent sign.
    EXPECT_EQ(xString::Printf(u"%u%%", 50u), xString(u"50%"));
}

TEST(xStringFormat, WideOutputTooLargeLeavesTheTextAsItWas)
{
    // A width of two million units; when the output cannot be made, the text keeps its old
    // content.
    xString text(u"keep");
    text.AppendFormat(u"%2000000s", u"x");  // needs more than the formatter will ever be given
    EXPECT_EQ(text, xString(u"keep"));
}

// ---------------------------------------------------------------------------------------------
// vswprintf_Replacement

xString Wide(const char16_t* format, ...)
{
    // Formats into a 256-unit buffer and checks that the returned count matches the length up to
    // the terminator.
    char16_t buffer[256];
    va_list args;
    va_start(args, format);
    int written = vswprintf_Replacement(buffer, 256, format, args);
    va_end(args);
    EXPECT_GE(written, 0);
    EXPECT_EQ(size_t(written), std::char_traits<char16_t>::length(buffer));
    return xString(buffer);
}

TEST(vswprintf_Replacement, TextWidthAndAlignment)
{
    // A width pads on the left; "-" pads on the right. A width smaller than the text cuts nothing;
    // a precision cuts the text to that many units.
    EXPECT_EQ(Wide(u"[%5s]", u"ab"), xString(u"[   ab]"));
    EXPECT_EQ(Wide(u"[%-5s]", u"ab"), xString(u"[ab   ]"));
    EXPECT_EQ(Wide(u"[%1s]", u"abc"), xString(u"[abc]"));
    EXPECT_EQ(Wide(u"[%.2s]", u"abc"), xString(u"[ab]"));
    EXPECT_EQ(Wide(u"[%ls]", u"寬字"), xString(u"[寬字]"));
    // A null string argument prints as "(null)".
    EXPECT_EQ(Wide(u"[%s]", static_cast<const char16_t*>(nullptr)), xString(u"[(null)]"));
    // %c takes the char16_t as an int, which is how a variadic call passes it.
    EXPECT_EQ(Wide(u"%c%c", int(u'臺'), int(u'A')), xString(u"臺A"));
    EXPECT_EQ(Wide(u"100%%"), xString(u"100%"));
    EXPECT_EQ(Wide(u"[%  s]", u"x"), xString(u"[  x]"));  // spaces after "%" are copied
    EXPECT_EQ(Wide(u"end %"), xString(u"end "));          // a trailing "%" ends the output
}

TEST(vswprintf_Replacement, NumbersGoThroughTheNarrowFormatter)
{
    // The unsigned value is above the signed 32-bit range and still prints in full.
    EXPECT_EQ(Wide(u"%d|%i|%u", -5, 6, 4000000000u), xString(u"-5|6|4000000000"));
    EXPECT_EQ(Wide(u"%x|%X|%08x", 255u, 255u, 0xBEEFu), xString(u"ff|FF|0000beef"));
    EXPECT_EQ(Wide(u"[%5d][%-5d][%.3d]", 42, 42, 7), xString(u"[   42][42   ][007]"));
    // "%I64d" takes a 64-bit argument, just as "%lld" does.
    EXPECT_EQ(Wide(u"%lld %I64d", -9000000000LL, 9000000000LL), xString(u"-9000000000 9000000000"));
    EXPECT_EQ(Wide(u"%llx %I64u", 0x123456789ABULL, 18446744073709551615ULL),
              xString(u"123456789ab 18446744073709551615"));
    // %e gives six decimals and a two-digit exponent; %g drops trailing zeros.
    EXPECT_EQ(Wide(u"%.2f %e %g", 3.14159, 1.5, 0.25), xString(u"3.14 1.500000e+00 0.25"));
    // A string between two numbers must take exactly one argument, or the 3 would print as
    // something else.
    EXPECT_EQ(Wide(u"%d %s %d", 1, u"two", 3), xString(u"1 two 3"));  // arguments stay in step

    // The runtimes spell pointers differently (padding, "0x"), so compare the value read back.
    int value = 0;
    xNarrowString pointer = Utf16ToUtf8(Wide(u"%p", static_cast<void*>(&value)));
    // strtoull with base 16 accepts an optional "0x" prefix, so either spelling reads back to the
    // same address.
    EXPECT_EQ(std::strtoull(pointer.CStr(), nullptr, 16), uint64_t(reinterpret_cast<uintptr_t>(&value)))
        << pointer.CStr();  // the whole pointer, whatever the build's pointer size
}

TEST(vswprintf_Replacement, UnknownConversionsAreReportedAndSkipped)
{
    // The warnings are printed to standard output, which is captured here so their text can be
    // checked.
    testing::internal::CaptureStdout();
    // The unknown conversion is dropped from the output, and the rest of the text is kept.
    xString unknownLetter = Wide(u"a%qb");
    xString unknownLong = Wide(u"a%ldb%d", 5);
    xString unknownI = Wide(u"a%I32xb");
    std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(unknownLetter, xString(u"ab"));
    EXPECT_EQ(unknownLong, xString(u"a5"));  // "ldb" skipped; the argument goes to "%d"
    // After the skipped "I32", the "x" is copied as plain text.
    EXPECT_EQ(unknownI, xString(u"axb"));  // the three units "I32" are skipped
    EXPECT_NE(printed.find("Unknown percent [113] in vswprintf_Replacement().\n"), std::string::npos);
    EXPECT_NE(printed.find("Unknown percent [ldb] in vswprintf_Replacement() [a%ldb%d]\n."),
              std::string::npos);
    EXPECT_NE(printed.find("Unknown percent [I32] in vswprintf_Replacement() [a%I32xb]\n."),
              std::string::npos);
}

TEST(vswprintf_Replacement, OutputThatDoesNotFitIsTruncatedAndTerminated)
{
    // Filled with '#' so that any unit left unwritten would show in the results.
    char16_t buffer[6];
    for (char16_t& unit : buffer)
        unit = u'#';
    // When the output does not fit, -1 is returned, yet the first five units are written and
    // terminated.
    EXPECT_EQ(swprintf_Replacement(buffer, 6, u"%s", u"abcdefgh"), -1);
    EXPECT_EQ(xString(buffer), xString(u"abcde"));

    // Digits from a number are truncated the same way as text.
    EXPECT_EQ(swprintf_Replacement(buffer, 6, u"%d", 123456), -1);
    EXPECT_EQ(xString(buffer), xString(u"12345"));

    // Padding counts as output: the width of 8 is cut to five spaces.
    EXPECT_EQ(swprintf_Replacement(buffer, 6, u"%8s", u"x"), -1);
    EXPECT_EQ(xString(buffer), xString(u"     "));

    // Five units plus the terminator fill all six places, so this still fits.
    EXPECT_EQ(swprintf_Replacement(buffer, 6, u"abcde"), 5);  // exactly fits with the terminator
    EXPECT_EQ(xString(buffer), xString(u"abcde"));
    // Six units plus the terminator need seven places, so it fails.
    EXPECT_EQ(swprintf_Replacement(buffer, 6, u"abcdef"), -1);
    // With room for one unit, only the terminator is written.
    EXPECT_EQ(swprintf_Replacement(buffer, 1, u"a"), -1);
    EXPECT_EQ(buffer[0], 0);
    // A size of 0 also returns -1.
    EXPECT_EQ(swprintf_Replacement(buffer, 0, u"a"), -1);
}

TEST(vswprintf_Replacement, FormatInsideTheOutputBuffer)
{
    // The format string sits in the same buffer the output is written to.
    char16_t buffer[32] = u"x=%d;";
    // "x=12;" is five units, the same length as the format, so each unit is written over one
    // already read.
    EXPECT_EQ(swprintf_Replacement(buffer, 32, buffer, 12), 5);
    EXPECT_EQ(xString(buffer), xString(u"x=12;"));
}

// ---------------------------------------------------------------------------------------------
// Paths

TEST(xStringPath, CollapseRelativePath)
{
    struct Case { const char16_t* path; const char16_t* expected; };
    const Case cases[] = {
        {u"a/b/../c", u"a/c"},
        {u"a//b/./c", u"a/b/c"},
        {u"a///b", u"a/b"},
        {u"/root/x/../y", u"/root/y"},
        {u"C:/game/bin/../data/", u"C:/game/data/"},
        {u"a/b/./../c", u"a/c"},         // "." components are passed over
        {u"a/b/c/../../d", u"a/d"},
        {u"a/b/..", u"a"},
        {u"b/../c", u"c"},               // a relative path stays relative
        {u"./a/./b", u"a/b"},
        {u"a./b", u"a./b"},              // a name ending in "." is a name
        {u"a/..b/c", u"a/..b/c"},        // so is one starting with ".."
        {u"遊戲/資料/../存檔", u"遊戲/存檔"},
        {u"../a", u""},                  // climbs above its start
        {u"/../a", u""},
        {u"..", u""},
        {u"a/../../b", u""},
        {u"./../a", u""},
        {u"C:/../x", u""},               // climbs over the drive
        {u"C:x/../y", u""},
        {u"", u""},
        {u"plain", u"plain"},
    };
    for (const Case& c : cases) {
        // The wide and the narrow versions must give the same result for every case.
        EXPECT_EQ(CollapseRelativePath(xString(c.path)), xString(c.expected)) << PrintToString(xString(c.path));
        xNarrowString narrow = Utf16ToUtf8(c.path);
        EXPECT_EQ(CollapseRelativePath(narrow), Utf16ToUtf8(c.expected));
    }
    // Worked example: "C:/game/" + "../patch/./a.pkg" climbs out of game and drops the ".", giving
    // "C:/patch/a.pkg".
    EXPECT_EQ(CombinePaths(u"C:/game/", u"../patch/./a.pkg"), xString(u"C:/patch/a.pkg"));
}

TEST(xStringPath, SplitPath)
{
    struct Case { const char16_t* path; const char16_t* directory; const char16_t* name; const char16_t* extension; };
    const Case cases[] = {
        {u"C:/game/data.v2/readme", u"C:/game/data.v2/", u"readme", u""},
        {u"C:/game/bin/Tolvar.exe", u"C:/game/bin/", u"Tolvar", u".exe"},
        {u"C:\\game\\bin\\Tolvar.exe", u"C:\\game\\bin\\", u"Tolvar", u".exe"},
        {u"archive.tar.gz", u"", u"archive.tar", u".gz"},
        {u".hidden", u"", u"", u".hidden"},
        {u"dir/", u"dir/", u"", u""},
        {u"遊戲/說明.txt", u"遊戲/", u"說明", u".txt"},
        {u"", u"", u"", u""},
    };
    for (const Case& c : cases) {
        // The outputs start as "stale", so the test proves each one is overwritten even when the
        // result is empty.
        xString directory(u"stale"), name(u"stale"), extension(u"stale");
        SplitPath(c.path, directory, name, extension);
        EXPECT_EQ(directory, xString(c.directory)) << PrintToString(xString(c.path));
        EXPECT_EQ(name, xString(c.name)) << PrintToString(xString(c.path));
        EXPECT_EQ(extension, xString(c.extension)) << PrintToString(xString(c.path));
        // GetBaseFileName must agree with the name that SplitPath returns.
        EXPECT_EQ(GetBaseFileName(c.path), xString(c.name));
    }
}

TEST(xStringPath, ComponentHelpers)
{
    struct Case { const char16_t* path; const char16_t* extension; const char16_t* last; const char16_t* directory; };
    const Case cases[] = {
        {u"C:/game/bin/Tolvar.exe", u".exe", u"Tolvar.exe", u"C:/game/bin/"},
        {u"C:/game/data.v2/", u"", u"data.v2", u"C:/game/data.v2/"},
        {u"C:/game/data.v2/readme", u"", u"readme", u"C:/game/data.v2/"},
        {u"a\\b\\c.txt", u".txt", u"c.txt", u"a\\b\\"},
        {u"C:file.txt", u".txt", u"", u"C:"},
        {u"C:.x", u".x", u"", u"C:"},
        {u"v1.2:tag", u"", u"", u"v1.2:"},
        {u"name", u"", u"", u""},            // no separator before the last component
        {u"/name//", u"", u"name", u"/name//"},
        {u"遊戲/存檔.dat", u".dat", u"存檔.dat", u"遊戲/"},
        {u"", u"", u"", u""},
    };
    for (const Case& c : cases) {
        // A '.' before the last separator, as in "v1.2:tag", is not an extension.
        EXPECT_EQ(GetExtension(c.path), xString(c.extension)) << PrintToString(xString(c.path));
        EXPECT_EQ(GetLastPathComponent(c.path), xString(c.last)) << PrintToString(xString(c.path));
        // A drive colon counts as a separator: "C:file.txt" has the directory "C:".
        EXPECT_EQ(GetPathDirectory(c.path), xString(c.directory)) << PrintToString(xString(c.path));
    }
}

TEST(xStringPath, SlashesAndDirectoryPaths)
{
    // Every backslash becomes a forward slash; the rest is kept.
    EXPECT_EQ(ToForwardSlashes(u"C:\\遊戲\\bin"), xString(u"C:/遊戲/bin"));
    // Backslashes become slashes and a trailing slash is added only when it is missing, never
    // doubled.
    EXPECT_EQ(ToDirectoryPath(xString(u"C:\\game")), xString(u"C:/game/"));
    EXPECT_EQ(ToDirectoryPath(xString(u"C:/game/")), xString(u"C:/game/"));
    EXPECT_EQ(ToDirectoryPath(xString(u"C:\\game\\")), xString(u"C:/game/"));
    EXPECT_EQ(ToDirectoryPath(xNarrowString("cache\\td")), xNarrowString("cache/td/"));
}

}  // namespace
