// The choice of resource server (mirror): the list's reading, which failures leave a mirror, and
// the order in which mirrors are left.
#include "Launcher/LauncherShared/Module/Update/MirrorSet.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fixture::LogCapture;

namespace {

// Copies the list into std::string values so that EXPECT_EQ can compare whole lists and print them
// on failure.
std::vector<std::string> Texts(const xNarrowStringList& list)
{
    std::vector<std::string> texts;
    for (const xNarrowString& text : list)
        texts.emplace_back(text.CStr());
    return texts;
}

MirrorSet Three()
{
    return MirrorSet(xNarrowStringList{"http://a/", "http://b/cdn", "http://c/"});
}

}  // namespace

TEST(MirrorList, SplitsAtCommasAndBlanksAndEndsEachAddressWithASlash)
{
    // Commas, spaces and tabs all separate addresses, and runs of separators and empty items are
    // dropped. A slash is appended only where an address lacks one. Text with no address gives an
    // empty list.
    struct Case
    {
        const char* Text;
        std::vector<std::string> Expected;
    } cases[] = {
        {"http://patch.example", {"http://patch.example/"}},
        {"http://a:81/p/, http://b/q", {"http://a:81/p/", "http://b/q/"}},
        {"  http://a ,,\thttp://b  http://c/ ", {"http://a/", "http://b/", "http://c/"}},
        {"", {}},
        {" , ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Texts(SplitMirrorList(xNarrowString(c.Text))), c.Expected) << c.Text;
}

TEST(MirrorList, OnlyTheMirrorsFailuresLeaveIt)
{
    struct Case
    {
        FetchResult Result;
        bool Leave;
    } cases[] = {
        {FetchResult::Unreachable, true}, {FetchResult::Refused, true},     {FetchResult::NotFound, true},
        {FetchResult::TooSlow, true},     {FetchResult::Incomplete, true},  {FetchResult::TooLarge, true},
        {FetchResult::Rejected, true},    {FetchResult::Complete, false},   {FetchResult::WriteFailed, false},
        {FetchResult::NoSpace, false},    {FetchResult::Stopped, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MirrorShouldBeLeft(c.Result), c.Leave) << FetchResultText(c.Result);
}

TEST(MirrorSet, LeavesInOrderUntilEveryMirrorIsLeft)
{
    MirrorSet mirrors = Three();
    // The capture collects log output from this point on, so the messages can be searched at the
    // end.
    LogCapture log;
    EXPECT_EQ(std::string(mirrors.Current().CStr()), "http://a/");
    EXPECT_EQ(std::string(mirrors.Primary().CStr()), "http://a/");
    EXPECT_TRUE(mirrors.HasNext());
    // Leave returns true while another mirror remains to move to.
    EXPECT_TRUE(mirrors.Leave("http://a/", "pkg: connection refused"));
    // A second report of the mirror already left (a parallel fetch) leaves nothing more.
    EXPECT_TRUE(mirrors.Leave("http://a/", "pkg: reset"));
    EXPECT_EQ(std::string(mirrors.Current().CStr()), "http://b/cdn/");
    EXPECT_TRUE(mirrors.Leave("http://b/cdn/", "crc: too slow"));
    // With only c remaining, HasNext is false but the set is not yet exhausted. Leaving the last
    // mirror returns false, exhausts the set and empties Current.
    EXPECT_FALSE(mirrors.HasNext());
    EXPECT_FALSE(mirrors.Exhausted());
    EXPECT_FALSE(mirrors.Leave("http://c/", "sid: 503"));
    EXPECT_TRUE(mirrors.Exhausted());
    EXPECT_TRUE(mirrors.Current().IsEmpty());
    // A leave after exhaustion still returns false and adds nothing, which is why the summary
    // holds only three entries.
    EXPECT_FALSE(mirrors.Leave("http://c/", "again"));
    // The summary lists the mirrors in the order they were left, each with the reason from its
    // first report, joined by "; ".
    EXPECT_EQ(std::string(mirrors.LeftSummary().CStr()),
              "http://a/ (pkg: connection refused); http://b/cdn/ (crc: too slow); http://c/ (sid: 503)");
    EXPECT_NE(log.Text().find("Resource server http://a/ left for this run (pkg: connection refused); now using http://b/cdn/"),
              std::string::npos);
    EXPECT_NE(log.Text().find("every resource server has been left"), std::string::npos);
}

// MoveOn returns true only when the result is the mirror's failure and another mirror follows, and
// only then does Current change.
TEST(MirrorSet, MovesOnOnlyForTheMirrorsFailureAndOnlyWhileAnotherFollows)
{
    MirrorSet mirrors(xNarrowStringList{"http://a/", "http://b/"});
    EXPECT_FALSE(mirrors.MoveOn("http://a/", "Startup1.pkg", FetchResult::WriteFailed));
    EXPECT_FALSE(mirrors.MoveOn("http://a/", "Startup1.pkg", FetchResult::Complete));
    EXPECT_EQ(std::string(mirrors.Current().CStr()), "http://a/");
    EXPECT_TRUE(mirrors.MoveOn("http://a/", "Startup1.pkg", FetchResult::Refused));
    EXPECT_EQ(std::string(mirrors.Current().CStr()), "http://b/");
    // The last mirror is asked again as a single server is, not left on its first failure.
    EXPECT_FALSE(mirrors.MoveOn("http://b/", "Startup1.pkg", FetchResult::TooSlow));
    EXPECT_EQ(std::string(mirrors.Current().CStr()), "http://b/");
    // The reason recorded is the file name followed by the result's text. b does not appear
    // because it was never left.
    EXPECT_EQ(std::string(mirrors.LeftSummary().CStr()), std::string("http://a/ (Startup1.pkg: ") +
                                                             FetchResultText(FetchResult::Refused) + ")");
}

TEST(MirrorSet, SaysOnceWhichMirrorServedWhat)
{
    MirrorSet mirrors(xNarrowStringList{"http://a/"});
    LogCapture log;
    mirrors.NoteServed("http://a/", "Startup1.pkg ranges");
    // The identical second note adds no line, since a mirror and what it served are logged only
    // once.
    mirrors.NoteServed("http://a/", "Startup1.pkg ranges");
    size_t lines = 0;
    for (const std::string& line : log.Lines())
        lines += line.find("Startup1.pkg ranges served by http://a/") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1u);
}
