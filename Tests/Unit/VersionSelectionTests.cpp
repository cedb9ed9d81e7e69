// Version selection: the version line's rules, the choice for a server id, unusable versions,
// the paced and interruptible lookup, and the names derived from a version.
#include "Engine/Common/RetryPause.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFolder.h"
#include "Launcher/LauncherShared/Module/Update/DownloadThread.h"
#include "Launcher/LauncherShared/Module/Update/MirrorSet.h"
#include "Launcher/LauncherShared/Module/Update/VersionLookup.h"
#include "Support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fixture::X;

namespace {

struct LineCase
{
    const char* Line;
    const char* Sid;
    const char* Expected;  // the chosen version
    size_t Errors;         // pieces reported as SidVersionError
};

class VersionLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(VersionLineTest, ChoosesTheVersionForTheServer)
{
    const LineCase& c = GetParam();
    VersionMap map;
    xNarrowStringList errors;
    ParseVersionLine(xNarrowString(c.Line), map, errors);
    EXPECT_STREQ(ChooseVersion(map, xNarrowString(c.Sid)).Begin(), c.Expected);
    EXPECT_EQ(errors.Size(), c.Errors);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, VersionLineTest,
    testing::Values(LineCase{"default=1.2.0,501=1.1.9", "501", "1.1.9", 0},
                    LineCase{"default=1.2.0,501=1.1.9", "502", "1.2.0", 0},
                    LineCase{"default=1.2.0,501=1.1.9", "", "1.2.0", 0},
                    // Nothing is trimmed: the key is " 501".
                    LineCase{"default=1.2.0, 501=1.1.9", "501", "1.2.0", 0},
                    LineCase{"default=1.2.0, 501=1.1.9", " 501", "1.1.9", 0},
                    // The first occurrence of a key wins.
                    LineCase{"501=1.1.9,default=1.2.0,501=9.9.9", "501", "1.1.9", 0},
                    // "oops" and the empty last piece are errors; the rest still counts.
                    LineCase{"default=1.2.0,oops,", "", "1.2.0", 2},
                    LineCase{"default=1.2.0,501=", "501", "", 0},
                    LineCase{"default=1.2.0,501=a=b", "501", "1.2.0", 1},
                    LineCase{"501=1.1.9", "501", "", 0},  // no "default": nothing is chosen
                    LineCase{"", "", "", 1},
                    LineCase{"Default=1.0", "", "", 0}),  // keys compare case-sensitively
    [](const testing::TestParamInfo<LineCase>& info) { return "Case" + std::to_string(info.index); });

TEST(VersionSelection, RefusesVersionsThatLeaveTheFolderOrBreakTheEntryNameRules)
{
    for (const char* bad : {"../1.0", "1.0/..", "a/b", "a\\b", "..", "1..2", "", "1.0\x1b[2J", "C:1.0", "1.0?x", "1.0 ",
                            "1.0.", "CON", "1.0\xc2\x9b"})
        EXPECT_FALSE(IsUsableVersion(X(bad))) << bad;
    for (const char* good : {"1.0.3", "1.2.0-beta", "版本7"})
        EXPECT_TRUE(IsUsableVersion(X(good))) << good;
}

TEST(VersionSelection, PausesGrowAndAreCapped)
{
    std::vector<uint32_t> pauses;
    for (uint32_t failed = 1; failed <= 8; ++failed)
        pauses.push_back(RetryPauseMilliseconds(failed));
    EXPECT_EQ(pauses, (std::vector<uint32_t>{1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000}));
}

// A scripted version server: each fetch returns the next body (the last one repeats).
struct FakeLookup
{
    explicit FakeLookup(std::vector<std::string> bodies) : Bodies(std::move(bodies)) {}
    std::vector<std::string> Bodies;
    std::vector<std::string> Urls;
    std::vector<uint32_t> Pauses;
    size_t PausesAllowed = 100;

    VersionLookupIo Io(uint32_t maxAttempts = 0)
    {
        VersionLookupIo io;
        io.FetchText = [this](const xNarrowString& url) {
            Urls.push_back(url.Begin());
            size_t i = Urls.size() - 1;
            return xNarrowString(Bodies[i < Bodies.size() ? i : Bodies.size() - 1].c_str());
        };
        io.Pause = [this](uint32_t ms) {
            Pauses.push_back(ms);
            return Pauses.size() <= PausesAllowed;
        };
        io.MaxAttempts = maxAttempts;
        return io;
    }
};

TEST(VersionSelection, LookupRepeatsWithGrowingPausesUntilAVersionComes)
{
    // Down, no default, an empty version for this server, an unusable one, then a good line.
    FakeLookup fake({"", "501=1.0", "default=1.0,501=", "default=../../x", "default=1.0,501=2.0"});
    xString version = LookUpClientVersion("http://res.example/", "501", fake.Io());
    EXPECT_EQ(fixture::N(version), "2.0");
    ASSERT_EQ(fake.Urls.size(), 5u);
    EXPECT_EQ(fake.Urls[0], "http://res.example/ClientVersionSID.txt");
    EXPECT_EQ(fake.Pauses, (std::vector<uint32_t>{1000, 2000, 4000, 8000}));
}

TEST(VersionSelection, LookupCanBeLeftWhileItWaits)
{
    FakeLookup fake({""});
    fake.PausesAllowed = 2;  // the third pause reports that the launcher is closing
    EXPECT_TRUE(LookUpClientVersion("http://res/", "", fake.Io()).IsEmpty());
    EXPECT_EQ(fake.Urls.size(), 3u);

    FakeLookup limited({""});
    EXPECT_TRUE(LookUpClientVersion("http://res/", "", limited.Io(4)).IsEmpty());
    EXPECT_EQ(limited.Urls.size(), 4u);
    EXPECT_EQ(limited.Pauses.size(), 3u);
}

TEST(VersionSelection, AMirrorWithoutAUsableVersionIsLeftAtOnceForTheNext)
{
    // Nothing from the first mirror, no default from the second, a version from the third.
    FakeLookup fake({"", "501=1.0", "default=1.0,501=2.0"});
    MirrorSet mirrors(xNarrowStringList{"http://a/", "http://b/", "http://c/"});
    VersionLookupIo io = fake.Io(3);
    io.Mirrors = &mirrors;
    io.Problem = [] { return xNarrowString("refused by the test"); };
    EXPECT_EQ(fixture::N(LookUpClientVersion("http://ignored/", "501", io)), "2.0");
    EXPECT_EQ(fake.Urls, (std::vector<std::string>{"http://a/ClientVersionSID.txt", "http://b/ClientVersionSID.txt",
                                                   "http://c/ClientVersionSID.txt"}));
    EXPECT_TRUE(fake.Pauses.empty());
    EXPECT_EQ(std::string(mirrors.LeftSummary().CStr()),
              "http://a/ (ClientVersionSID.txt: refused by the test); http://b/ (ClientVersionSID.txt: refused by the test)");

    // The last mirror is asked as a single server is, then left too.
    FakeLookup down({""});
    MirrorSet two(xNarrowStringList{"http://a/", "http://b/"});
    VersionLookupIo limited = down.Io(3);
    limited.Mirrors = &two;
    EXPECT_TRUE(LookUpClientVersion("http://ignored/", "", limited).IsEmpty());
    EXPECT_EQ(down.Urls.size(), 4u);
    EXPECT_EQ(down.Pauses.size(), 2u);
    EXPECT_TRUE(two.Exhausted());
}

TEST(VersionSelection, ForcedAndRequestedVersionsNeedNoLookup)
{
    FakeLookup fake({"default=1.0"});
    EXPECT_EQ(fixture::N(DecideClientVersion(X("3.0"), X("9.9"), "http://res/", "", fake.Io())), "9.9");
    EXPECT_EQ(fixture::N(DecideClientVersion(X("3.0"), xString(), "http://res/", "", fake.Io())), "3.0");
    EXPECT_TRUE(fake.Urls.empty());
    // Unusable forced and requested versions are ignored as if they were empty.
    EXPECT_EQ(fixture::N(DecideClientVersion(X("3.0"), X("../9.9"), "http://res/", "", fake.Io())), "3.0");
    EXPECT_EQ(fixture::N(DecideClientVersion(X("..\\3.0"), X("a/b"), "http://res/", "", fake.Io())), "1.0");
    EXPECT_EQ(fake.Urls.size(), 1u);
}

TEST(VersionSelection, NamesComeFromTheVersion)
{
    fixture::TempFolder folder("names");
    SetPackageLauncherFolder(folder.Path());
    PackageJob job = MakePackageJob(X("1.0.3"), "http://res.example/");
    EXPECT_STREQ(job.PackageBaseName.Begin(), "Startup1.0.3");
    EXPECT_STREQ(job.PackageName.Begin(), "Startup1.0.3.pkg");
    EXPECT_STREQ(job.ManifestName.Begin(), "Startup1.0.3.crc");
    EXPECT_EQ(job.LauncherFolder, folder.Path());
    EXPECT_EQ(job.ClientFolder, folder / "Publish/");
    ClosePublishLock();
}

}  // namespace
