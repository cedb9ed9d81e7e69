// The launcher update: reading the announcement, the file names of the download and the two run
// modes, and the update's runs over a recording system and real files in a temporary folder.
#include "Engine/Common/FileSystem.h"
#include "Launcher/LauncherShared/Module/Services/LauncherUpdate.h"
#include "Launcher/LauncherShared/Module/Services/LauncherUpdateRules.h"
#include "Support/LogCapture.h"
#include "Support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace fixture;

namespace {

TEST(ReadAnnouncedLauncherVersion, TakesLeadingDigitsAndRefusesSignsAndText)
{
    struct Case
    {
        const char* Text;
        bool Found;
        uint32_t Version;
    } const cases[] = {
        {"1000002\r\n", true, 1000002},
        {"  1000002 beta", true, 1000002},
        {"+7", true, 7},
        {"0", true, 0},
        {"99999999999", true, 0x7FFFFFFF},  // clamped
        {"-1", false, 0},
        {"-5", false, 0},                   // would wrap to a huge version
        {"abc", false, 0},
        {"", false, 0},
        {" \n", false, 0},
    };
    for (const Case& c : cases)
    {
        uint32_t version = 0;
        EXPECT_EQ(ReadAnnouncedLauncherVersion(xNarrowString(c.Text), version), c.Found) << '"' << c.Text << '"';
        if (c.Found) {
            EXPECT_EQ(version, c.Version) << '"' << c.Text << '"';
        }
    }
    EXPECT_TRUE(IsNewerLauncher(1000002, 1000001));
    EXPECT_FALSE(IsNewerLauncher(1000001, 1000001));
    EXPECT_FALSE(IsNewerLauncher(1000000, 1000001));
}

TEST(LauncherUpdateNames, DownloadUpdatingTargetAndUpdatedLeftover)
{
    EXPECT_EQ(N(LauncherUpdateFileName(X("vrel.exe"), 1000002)), "vrel1000002.exe");
    EXPECT_EQ(N(LauncherUpdateFileName(X("啟動器.EXE"), 7)), "啟動器7.exe");

    EXPECT_EQ(N(UpdatingModeTarget(X("vrel1000002.exe"), X("1000002"))), "vrel.exe");
    EXPECT_EQ(N(UpdatingModeTarget(X("vrel1000003.exe"), X("1000002"))), "");  // another version
    EXPECT_EQ(N(UpdatingModeTarget(X("1000002.exe"), X("1000002"))), "");      // no name left
    EXPECT_EQ(N(UpdatingModeTarget(X("vrel.exe"), X(""))), "");                // no version read

    EXPECT_EQ(N(UpdatedModeLeftover(X("C:/遊戲/vrel.exe"), X("1000002"))), "C:/遊戲/vrel1000002.exe");
    EXPECT_EQ(N(UpdatedModeLeftover(X("C:/a.b/vrel"), X("1000002"))), "");
    EXPECT_EQ(N(UpdatedModeLeftover(X("C:/a/vrel.exe"), X(""))), "");
}

TEST(JudgeDownloadedLauncher, NeedsMoreThanTwoHundredThousandBytes)
{
    EXPECT_EQ(JudgeDownloadedLauncher(false, ~uint64_t(0)), UpdateFileVerdict::Missing);
    EXPECT_EQ(JudgeDownloadedLauncher(true, 200000), UpdateFileVerdict::TooSmall);
    EXPECT_EQ(JudgeDownloadedLauncher(true, ~uint64_t(0)), UpdateFileVerdict::TooSmall);
    EXPECT_EQ(JudgeDownloadedLauncher(true, 200001), UpdateFileVerdict::Acceptable);
}

class RecordingUpdate : public LauncherUpdateSystem
{
public:
    xString Running;
    std::string Announcement;
    std::string Served;          // the bytes the download stores; none when empty
    uint32_t StartResult = 77;
    std::string RefusalReason;   // a signature refusal when not empty
    std::vector<std::string> Requests, Starts;
    std::vector<uint32_t> Sleeps;

    xString RunningPath() override { return Running; }
    xNarrowString DownloadText(const xNarrowString& url) override
    {
        Requests.push_back(url.CStr());
        return xNarrowString(Announcement.c_str());
    }
    FetchResult DownloadFile(const xString& folder, const xNarrowString& url, std::atomic<uint64_t>& received,
                             std::atomic<uint64_t>& total) override
    {
        Requests.push_back(url.CStr());
        if (Served.empty())
            return FetchResult::Refused;
        const std::string name = std::string(url.CStr()).substr(std::string(url.CStr()).rfind('/') + 1);
        total = Served.size();
        received = Served.size();
        WriteText(folder + X(name), Served);
        return FetchResult::Complete;
    }
    uint32_t StartSigned(const xString& executable, const xString& arguments, const PublisherIdentity&,
                         xNarrowString& whyNot) override
    {
        if (!RefusalReason.empty())
        {
            whyNot = RefusalReason.c_str();
            return 0;
        }
        return Start(executable, arguments);
    }
    uint32_t Start(const xString& executable, const xString& arguments) override
    {
        Starts.push_back(N(executable) + " " + N(arguments));
        return StartResult;
    }
    void Sleep(uint32_t milliseconds) override { Sleeps.push_back(milliseconds); }
};

class LauncherUpdateRun : public ::testing::Test
{
protected:
    LauncherUpdateRun()
    {
        settings.UpdateBaseUrl = "http://127.0.0.1/launcher/";
        system.Running = folder / "vrel.exe";
        WriteText(system.Running, "old launcher");
    }
    bool Logged(const std::string& part) const
    {
        for (const std::string& line : log.Lines())
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    TempFolder folder{"launcher-update"};
    LogCapture log;
    LauncherUpdateSettings settings;
    RecordingUpdate system;
};

TEST_F(LauncherUpdateRun, AnAnnouncedNewerVersionIsFound)
{
    system.Announcement = "1000002\r\n";
    uint32_t version = 0;
    EXPECT_TRUE(FindLauncherUpdate(settings, system, 1000001, version));
    EXPECT_EQ(version, 1000002u);
    EXPECT_EQ(system.Requests, std::vector<std::string>{"http://127.0.0.1/launcher/LauncherVersion.txt"});
    for (const char* none : {"1000001", "999", "-1", "-7", "new", ""})
    {
        system.Announcement = none;
        EXPECT_FALSE(FindLauncherUpdate(settings, system, 1000001, version)) << none;
    }
}

TEST_F(LauncherUpdateRun, ASignedLargeEnoughDownloadIsStartedInUpdatingMode)
{
    system.Served = std::string(200001, 'M');
    EXPECT_TRUE(DownloadLauncherUpdate(settings, system, 1000002));
    EXPECT_EQ(system.Requests.back(), "http://127.0.0.1/launcher/vrel1000002.exe");
    ASSERT_EQ(system.Starts.size(), 1u);
    EXPECT_EQ(system.Starts[0], N(folder.Path()) + "vrel1000002.exe updating");
    EXPECT_EQ(UpdateBytesTotal.load(), 200001u);
}

TEST_F(LauncherUpdateRun, EveryFailureDeletesTheDownloadAndSaysWhy)
{
    struct Case
    {
        const char* Name;
        size_t Size;
        const char* Refusal;
        uint32_t StartResult;
        const char* Logged;
    } const cases[] = {
        {"missing", 0, "", 77, "the file is missing"},
        {"too small", 200000, "", 77, "the file is too small"},
        {"unsigned", 300000, "the file is not signed (0x800b0100)", 77, "the file is not signed"},
        {"start failed", 300000, "", 0, "vrel1000002.exe: "},
    };
    for (const Case& c : cases)
    {
        system.Served = std::string(c.Size, 'M');
        system.RefusalReason = c.Refusal;
        system.StartResult = c.StartResult;
        EXPECT_FALSE(DownloadLauncherUpdate(settings, system, 1000002)) << c.Name;
        EXPECT_FALSE(Exists(folder / "vrel1000002.exe")) << c.Name;
        EXPECT_TRUE(Logged(std::string("Launcher update refused: ") + N(folder.Path()) + "vrel1000002.exe: ")) << c.Name;
        EXPECT_TRUE(Logged(c.Logged)) << c.Name;
    }
    EXPECT_EQ(ReadText(system.Running), "old launcher");
}

TEST_F(LauncherUpdateRun, UpdatingReplacesTheMainFileAndStartsItInUpdatedMode)
{
    system.Running = folder / "vrel1000002.exe";
    WriteText(system.Running, "new launcher");
    EXPECT_TRUE(RunUpdatingMode(system, X("1000002")));
    EXPECT_EQ(ReadText(folder / "vrel.exe"), "new launcher");
    EXPECT_FALSE(Exists(folder / "vrel.exe.new"));
    EXPECT_EQ(system.Starts, std::vector<std::string>{N(folder.Path()) + "vrel.exe updated"});
    EXPECT_EQ(system.Sleeps, std::vector<uint32_t>{2000});
    EXPECT_TRUE(log.Logged("Log:      Run updating"));
    EXPECT_TRUE(log.Logged("Log:      Deleting file: " + N(folder.Path()) + "vrel.exe"));

    // The replaced file in its "updated" run deletes the download.
    system.Running = folder / "vrel.exe";
    RunUpdatedMode(system, X("1000002"));
    EXPECT_FALSE(Exists(folder / "vrel1000002.exe"));
    EXPECT_TRUE(Exists(folder / "vrel.exe"));
    EXPECT_TRUE(log.Logged("Log:      Run Updated"));
}

TEST_F(LauncherUpdateRun, UpdatingUnderANameWithoutItsVersionRunsNormally)
{
    system.Running = folder / "vrel1000003.exe";
    WriteText(system.Running, "new launcher");
    EXPECT_FALSE(RunUpdatingMode(system, X("1000002")));
    EXPECT_EQ(ReadText(folder / "vrel.exe"), "old launcher");
    EXPECT_TRUE(system.Starts.empty());
}

TEST_F(LauncherUpdateRun, UpdatingWhoseStartFailsGoesOnAsANormalLauncher)
{
    system.Running = folder / "vrel1000002.exe";
    WriteText(system.Running, "new launcher");
    system.StartResult = 0;
    EXPECT_FALSE(RunUpdatingMode(system, X("1000002")));
    EXPECT_EQ(ReadText(folder / "vrel.exe"), "new launcher");
}

}  // namespace
