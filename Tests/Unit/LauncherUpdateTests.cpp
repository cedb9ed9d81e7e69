// The launcher update: reading the announcement, the file names of the download and the two run
// modes, and the update's runs over a recording system and real files in a temporary folder.
#include "Engine/Common/FileSystem.h"
#include "Launcher/LauncherShared/Module/Services/LauncherUpdate.h"
#include "Launcher/LauncherShared/Module/Services/LauncherUpdateRules.h"
#include "Support/LogCapture.h"
#include "Support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace fixture;

namespace {

TEST(ReadAnnouncedLauncherVersion, TakesLeadingDigitsAndRefusesSignsAndText)
{
    // Leading whitespace and a "+" are accepted, and the digits end the number, so " beta" is
    // ignored. Values above 2147483647 are refused rather than clamped. A minus sign or text with
    // no digits is refused.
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
        {"2147483647", true, 0x7FFFFFFF},
        {"2147483648", false, 0},           // does not fit: refused, never clamped
        {"99999999999", false, 0},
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
        // The version is only compared when the text was accepted.
        if (c.Found) {
            EXPECT_EQ(version, c.Version) << '"' << c.Text << '"';
        }
    }
    // Strictly greater: an equal or older announced version is not an update.
    EXPECT_TRUE(IsNewerLauncher(1000002, 1000001));
    EXPECT_FALSE(IsNewerLauncher(1000001, 1000001));
    EXPECT_FALSE(IsNewerLauncher(1000000, 1000001));
}

TEST(LauncherUpdateNames, DownloadUpdatingTargetAndUpdatedLeftover)
{
    // The version goes between the stem and the extension, and ".EXE" comes back as ".exe".
    EXPECT_EQ(N(LauncherUpdateFileName(X("vrel.exe"), 1000002)), "vrel1000002.exe");
    EXPECT_EQ(N(LauncherUpdateFileName(X("啟動器.EXE"), 7)), "啟動器7.exe");

    // The stem must end in exactly the given version with a name left before it, and the version
    // must not be empty. Otherwise the target is empty and no updating happens.
    EXPECT_EQ(N(UpdatingModeTarget(X("vrel1000002.exe"), X("1000002"))), "vrel.exe");
    EXPECT_EQ(N(UpdatingModeTarget(X("vrel1000003.exe"), X("1000002"))), "");  // another version
    EXPECT_EQ(N(UpdatingModeTarget(X("1000002.exe"), X("1000002"))), "");      // no name left
    EXPECT_EQ(N(UpdatingModeTarget(X("vrel.exe"), X(""))), "");                // no version read

    EXPECT_EQ(N(UpdatedModeLeftover(X("C:/遊戲/vrel.exe"), X("1000002"))), "C:/遊戲/vrel1000002.exe");
    // The dot in "a.b" belongs to the folder, so "vrel" has no extension and no leftover name is
    // made.
    EXPECT_EQ(N(UpdatedModeLeftover(X("C:/a.b/vrel"), X("1000002"))), "");
    EXPECT_EQ(N(UpdatedModeLeftover(X("C:/a/vrel.exe"), X(""))), "");
}

TEST(JudgeDownloadedLauncher, NeedsMoreThanTwoHundredThousandBytes)
{
    // A missing file is Missing whatever size is passed.
    EXPECT_EQ(JudgeDownloadedLauncher(false, ~uint64_t(0)), UpdateFileVerdict::Missing);
    EXPECT_EQ(JudgeDownloadedLauncher(true, 200000), UpdateFileVerdict::TooSmall);
    // The size must be above 200000. The largest 64-bit value is judged TooSmall, not Acceptable.
    EXPECT_EQ(JudgeDownloadedLauncher(true, ~uint64_t(0)), UpdateFileVerdict::TooSmall);
    EXPECT_EQ(JudgeDownloadedLauncher(true, 200001), UpdateFileVerdict::Acceptable);
}

// Plays the update's system from fields each test sets, and records requests, starts and sleeps so
// the tests can check what the update asked for.
class RecordingUpdate : public LauncherUpdateSystem
{
public:
    xString Running;
    std::string Announcement;
    std::string Served;          // the bytes the download stores; none when empty
    uint32_t StartResult = 77;
    std::string RefusalReason;   // a signature refusal when not empty
    SealedFetch Sealed = SealedFetch::Accepted;  // the sealed announcement's fate
    std::string SealRefusal;
    uint64_t MaxBytes = 0;       // the limit the last download was given
    // A file's version resource, as this stand-in reads it: the number after the file's last " ".
    static uint32_t VersionOf(const xString& path)
    {
        // The version is whatever strtoul reads after the last space. "new launcher 1000002" gives
        // 1000002. "old launcher" gives 0, because "launcher" has no digits, and so does text with
        // no space at all.
        const std::string text = ReadText(path);
        const size_t space = text.rfind(' ');
        return space == std::string::npos ? 0 : uint32_t(std::strtoul(text.c_str() + space + 1, nullptr, 10));
    }
    // Requests keeps every URL in order, with sealed fetches prefixed "sealed ". Each entry of
    // Starts is the executable and its arguments joined by a space.
    std::vector<std::string> Requests, Starts;
    std::vector<uint32_t> Sleeps;

    xString RunningPath() override { return Running; }
    xNarrowString DownloadText(const xNarrowString& url) override
    {
        Requests.push_back(url.CStr());
        return xNarrowString(Announcement.c_str());
    }
    SealedFetch FetchSealed(const xNarrowString& baseUrl, const xNarrowString& name, const PublisherIdentity&,
                            ByteVector& bytes, xNarrowString& why) override
    {
        // The request is recorded before the fate is decided, so a refused or missing announcement
        // still counts as one request.
        Requests.push_back(std::string("sealed ") + baseUrl.CStr() + name.CStr());
        // Bytes are filled only on acceptance, but why is set for every fate.
        if (Sealed == SealedFetch::Accepted)
        {
            bytes.Resize(Announcement.size());
            std::copy(Announcement.begin(), Announcement.end(), bytes.begin());
        }
        why = SealRefusal.c_str();
        return Sealed;
    }
    FetchResult DownloadFile(const xString& folder, const xNarrowString& url, uint64_t maxBytes,
                             std::atomic<uint64_t>& received, std::atomic<uint64_t>& total) override
    {
        Requests.push_back(url.CStr());
        MaxBytes = maxBytes;
        // The stored name is the text after the URL's last "/", for example "vrel1000002.exe".
        const std::string name = std::string(url.CStr()).substr(std::string(url.CStr()).rfind('/') + 1);
        // An oversized download leaves two partial .td files behind. This lets the tests prove
        // that the update removes leftovers on failure.
        if (Served.size() > maxBytes)
        {
            // What a refused or broken fetch may leave behind.
            WriteText(folder + X(name + ".td"), "partial");
            WriteText(folder + X(name + "_1.td"), "partial");
            return FetchResult::TooLarge;
        }
        // An empty Served writes nothing and reports a refused fetch.
        if (Served.empty())
            return FetchResult::Refused;
        total = Served.size();
        received = Served.size();
        WriteText(folder + X(name), Served);
        return FetchResult::Complete;
    }
    bool CheckLauncher(const xString& executable, const PublisherIdentity&, uint32_t version,
                       xNarrowString& whyNot) override
    {
        // A set RefusalReason wins over the version check. The check passes only when whyNot ends
        // up empty.
        if (!RefusalReason.empty())
            whyNot = RefusalReason.c_str();
        else if (VersionOf(executable) != version)
            whyNot.Format("its version resource gives %u, not %u", VersionOf(executable), version);
        return whyNot.IsEmpty();
    }
    uint32_t StartSigned(const xString& executable, const xString& arguments, const PublisherIdentity& publisher,
                         uint32_t version, xNarrowString& whyNot) override
    {
        // An executable that fails the check is never passed to Start; 0 is returned as for a
        // failed start.
        return CheckLauncher(executable, publisher, version, whyNot) ? Start(executable, arguments) : 0;
    }
    uint32_t Start(const xString& executable, const xString& arguments) override
    {
        Starts.push_back(N(executable) + " " + N(arguments));
        // The tests use 0 as the failed-start result, and the 77 default as success.
        return StartResult;
    }
    void Sleep(uint32_t milliseconds) override { Sleeps.push_back(milliseconds); }
};

class LauncherUpdateRun : public ::testing::Test
{
protected:
    LauncherUpdateRun()
    {
        // The trailing "/" matters: request URLs are this base followed directly by a file name.
        settings.UpdateBaseUrl = "http://127.0.0.1/launcher/";
        // Each test starts with "vrel.exe" holding "old launcher" in a fresh temporary folder. Its
        // version reads as 0.
        system.Running = folder / "vrel.exe";
        WriteText(system.Running, "old launcher");
    }
    // Matches any part of any captured line, with no prefix required.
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
    // Exactly one request: the base URL plus "LauncherVersion.txt".
    EXPECT_EQ(system.Requests, std::vector<std::string>{"http://127.0.0.1/launcher/LauncherVersion.txt"});
    // Each value is refused: equal or older versions, negative numbers, text, empty text, values
    // past 2147483647, and 4294967297, which would become 1 if wrapped to 32 bits.
    for (const char* none : {"1000001", "999", "-1", "-7", "new", "", "2147483648", "4294967297"})
    {
        system.Announcement = none;
        EXPECT_FALSE(FindLauncherUpdate(settings, system, 1000001, version)) << none;
    }
}

TEST_F(LauncherUpdateRun, APinnedPublisherTakesOnlyItsSealedAnnouncement)
{
    settings.SealRequired = true;
    system.Announcement = "1000002\r\n";
    uint32_t version = 0;
    EXPECT_TRUE(FindLauncherUpdate(settings, system, 1000001, version));
    EXPECT_EQ(version, 1000002u);
    // With SealRequired the announcement comes only through FetchSealed, seen by the "sealed "
    // prefix.
    EXPECT_EQ(system.Requests, std::vector<std::string>{"sealed http://127.0.0.1/launcher/LauncherVersion.txt"});

    // Refused (unsealed, forged, another signer, replayed, expired: SealedFileTests) or not there:
    // no update, and nothing is downloaded.
    for (SealedFetch fate : {SealedFetch::NotFetched, SealedFetch::Refused}) {
        system.Requests.clear();
        system.Sealed = fate;
        system.SealRefusal = "LauncherVersion.txt: the seal has expired";
        version = 0;
        // Version stays 0 after each refusal, and each fate costs exactly one request.
        EXPECT_FALSE(FindLauncherUpdate(settings, system, 1000001, version));
        EXPECT_EQ(system.Requests.size(), 1u);
        // The refusal is logged for Refused but not for NotFetched.
        EXPECT_EQ(Logged("Launcher update refused before any download: LauncherVersion.txt: the seal has expired"),
                  fate == SealedFetch::Refused);
    }
    EXPECT_EQ(version, 0u);
}

TEST_F(LauncherUpdateRun, WithoutAPinTheAnnouncementIsTakenUnsealedWithAWarning)
{
    system.Announcement = "1000002";
    uint32_t version = 0;
    EXPECT_TRUE(FindLauncherUpdate(settings, system, 1000001, version));
    // Without SealRequired the unsealed text is taken, and the warning is logged.
    EXPECT_TRUE(Logged("Warning: no publisher is pinned; LauncherVersion.txt is taken unsealed"));
}

TEST_F(LauncherUpdateRun, ASignedLargeEnoughDownloadIsStartedInUpdatingMode)
{
    // 200001 bytes of 'M' plus " 1000002" make 200009 bytes. That is above the 200000 floor, and
    // VersionOf reads 1000002, which matches.
    system.Served = std::string(200001, 'M') + " 1000002";
    settings.MaxBytes = 300000;
    EXPECT_TRUE(DownloadLauncherUpdate(settings, system, 1000002));
    EXPECT_EQ(system.MaxBytes, 300000u);
    EXPECT_EQ(system.Requests.back(), "http://127.0.0.1/launcher/vrel1000002.exe");
    ASSERT_EQ(system.Starts.size(), 1u);
    // The download is started from the running file's folder with the argument "updating".
    EXPECT_EQ(system.Starts[0], N(folder.Path()) + "vrel1000002.exe updating");
    // UpdateBytesTotal is shared progress state that the download's total reaches.
    EXPECT_EQ(UpdateBytesTotal.load(), 200009u);
}

TEST_F(LauncherUpdateRun, EveryFailureDeletesTheDownloadAndSaysWhy)
{
    struct Case
    {
        const char* Name;
        size_t Size;
        const char* Version;  // of the served file's version resource
        const char* Refusal;
        uint32_t StartResult;
        const char* Logged;
    } const cases[] = {
        {"missing", 0, "", "", 77, "vrel1000002.exe: "},
        {"too small", 200000, "", "", 77, "the file is too small"},
        {"over the limit", 400001, " 1000002", "", 77, "the file is larger than allowed"},
        {"unsigned", 300000, " 1000002", "the file is not signed (0x800b0100)", 77, "the file is not signed"},
        {"signed but older", 300000, " 1000000", "", 77, "its version resource gives 1000000, not 1000002"},
        {"signed, no version", 300000, "", "", 77, "its version resource gives 0, not 1000002"},
        {"start failed", 300000, " 1000002", "", 0, "vrel1000002.exe: "},
    };
    settings.MaxBytes = 400000;
    for (const Case& c : cases)
    {
        // Traces: "missing" serves nothing (Refused). "too small" writes exactly 200000 bytes.
        // "over the limit" is 400009 bytes, above MaxBytes 400000, and leaves .td partials.
        // "signed, no version" has no space, so VersionOf gives 0.
        system.Served = c.Size == 0 ? std::string() : std::string(c.Size, 'M') + c.Version;
        system.RefusalReason = c.Refusal;
        system.StartResult = c.StartResult;
        EXPECT_FALSE(DownloadLauncherUpdate(settings, system, 1000002)) << c.Name;
        // Every failure must remove the download and both partials.
        for (const char* left : {"vrel1000002.exe", "vrel1000002.exe.td", "vrel1000002.exe_1.td"})
            EXPECT_FALSE(Exists(folder / left)) << c.Name << ": " << left;
        // Each refusal log names the full path of the download before its reason.
        EXPECT_TRUE(Logged(std::string("Launcher update refused: ") + N(folder.Path()) + "vrel1000002.exe: ")) << c.Name;
        EXPECT_TRUE(Logged(c.Logged)) << c.Name;
    }
    // No failure touches the running launcher.
    EXPECT_EQ(ReadText(system.Running), "old launcher");
}

TEST_F(LauncherUpdateRun, UpdatingReplacesTheMainFileAndStartsItInUpdatedMode)
{
    system.Running = folder / "vrel1000002.exe";
    WriteText(system.Running, "new launcher 1000002");
    // "vrel1000002.exe" with version "1000002" targets "vrel.exe" in the same folder. The check
    // passes because the text ends in " 1000002".
    EXPECT_TRUE(RunUpdatingMode(system, X("1000002"), PublisherIdentity()));
    EXPECT_EQ(ReadText(folder / "vrel.exe"), "new launcher 1000002");
    // No "vrel.exe.new" may remain after the replacement.
    EXPECT_FALSE(Exists(folder / "vrel.exe.new"));
    EXPECT_EQ(system.Starts, std::vector<std::string>{N(folder.Path()) + "vrel.exe updated"});
    EXPECT_EQ(system.Sleeps, std::vector<uint32_t>{2000});
    EXPECT_TRUE(log.Logged("Log:      Run updating"));
    EXPECT_TRUE(log.Logged("Log:      Deleting file: " + N(folder.Path()) + "vrel.exe"));

    // The replaced file in its "updated" run deletes the download.
    system.Running = folder / "vrel.exe";
    // The updated run on "vrel.exe" derives "vrel1000002.exe" beside it and deletes it, keeping
    // the main file.
    RunUpdatedMode(system, X("1000002"));
    EXPECT_FALSE(Exists(folder / "vrel1000002.exe"));
    EXPECT_TRUE(Exists(folder / "vrel.exe"));
    EXPECT_TRUE(log.Logged("Log:      Run Updated"));
}

TEST_F(LauncherUpdateRun, UpdatingUnderANameWithoutItsVersionRunsNormally)
{
    system.Running = folder / "vrel1000003.exe";
    WriteText(system.Running, "new launcher 1000002");
    // The name ends in 1000003, not 1000002, so there is no target: nothing is copied or started
    // and false comes back.
    EXPECT_FALSE(RunUpdatingMode(system, X("1000002"), PublisherIdentity()));
    EXPECT_EQ(ReadText(folder / "vrel.exe"), "old launcher");
    EXPECT_TRUE(system.Starts.empty());
}

TEST_F(LauncherUpdateRun, UpdatingWhoseStartFailsGoesOnAsANormalLauncher)
{
    system.Running = folder / "vrel1000002.exe";
    WriteText(system.Running, "new launcher 1000002");
    system.StartResult = 0;
    EXPECT_FALSE(RunUpdatingMode(system, X("1000002"), PublisherIdentity()));
    // The copy is done before the start fails, so "vrel.exe" already holds the new text even
    // though false comes back.
    EXPECT_EQ(ReadText(folder / "vrel.exe"), "new launcher 1000002");
}

// The file at the running path may have been swapped since the checked start: what would replace
// the main executable is checked again, and a file of another version (or signer) replaces nothing.
TEST_F(LauncherUpdateRun, UpdatingChecksWhatItCopiesAgain)
{
    system.Running = folder / "vrel1000002.exe";
    // VersionOf reads 1000000 against the expected 1000002, so the replacement is refused with
    // that reason logged.
    WriteText(system.Running, "swapped in 1000000");
    RunUpdatingMode(system, X("1000002"), PublisherIdentity());
    EXPECT_EQ(ReadText(folder / "vrel.exe"), "old launcher");
    EXPECT_FALSE(Exists(folder / "vrel.exe.new"));
    EXPECT_TRUE(Logged("Replacing " + N(folder.Path()) + "vrel.exe failed (its version resource gives 1000000, not 1000002)"));

    WriteText(system.Running, "signed by another 1000002");
    // The version now matches, but the signer refusal alone still leaves "vrel.exe" unchanged.
    system.RefusalReason = "the signer is not the publisher";
    RunUpdatingMode(system, X("1000002"), PublisherIdentity());
    EXPECT_EQ(ReadText(folder / "vrel.exe"), "old launcher");
}

}  // namespace
