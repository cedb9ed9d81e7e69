// The font thread's work against nginx: a good packed font is fetched (HEAD, then GET), unpacked
// beside the launcher and checked against the deployment's checksum; a damaged one is fetched
// three times, each attempt counting from 0, and then given up so that the game can start; a
// truncated local copy is replaced; nothing is fetched when the Fonts folder has the good font.
#include "DeploySettings.h"
#include "Engine/Common/FileSystem.h"
#include "Launcher/LauncherShared/Module/Package/Checksum.h"
#include "Launcher/LauncherShared/Module/Services/FontInstall.h"
#include "Launcher/LauncherShared/Module/Services/PublisherSignature.h"
#include "Support/LogCapture.h"
#include "Support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

using namespace fixture;

namespace {

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The requests nginx logged after `from` bytes of its access log for paths holding `path`.
std::vector<std::string> RequestsSince(size_t from, const std::string& path)
{
    const std::string log = ReadText(X(Env("KORVANE_TEST_ACCESS_LOG")));
    std::vector<std::string> requests;
    for (const std::string& line : SplitLines(from < log.size() ? log.substr(from) : std::string()))
        if (line.find(" " + path) != std::string::npos)
            requests.push_back(line.substr(0, line.find(' ')));
    return requests;
}

size_t AccessLogSize()
{
    return ReadText(X(Env("KORVANE_TEST_ACCESS_LOG"))).size();
}

class FontInstall : public testing::Test
{
protected:
    FontInstallSettings Settings(const char* folder)
    {
        FontInstallSettings settings;
        settings.ResourceBaseUrl = xNarrowString((Env("KORVANE_TEST_HTTP_URL") + "/" + folder + "/").c_str());
        settings.LauncherFolder = Launcher_.Path();
        settings.SystemFontsFolder = Fonts_.Path();
        settings.HasExpectedChecksum = ParseFontChecksum(xNarrowString(Deploy::kFontCrc32c), settings.ExpectedChecksum);
        return settings;
    }
    uint32_t LocalFontChecksum()
    {
        std::string font;
        EXPECT_TRUE(ReadBytes(Launcher_ / "simhei.ttf", font));
        return Crc32c(font.data(), font.size(), 0);
    }

    TempFolder Launcher_{"font-launcher"};
    TempFolder Fonts_{"font-system"};
};

TEST_F(FontInstall, FetchesUnpacksAndChecksTheFont)
{
    const FontInstallSettings settings = Settings("font");
    ASSERT_TRUE(settings.HasExpectedChecksum) << "the local deployment names the test font's checksum";
    ASSERT_TRUE(FontNeedsInstall(settings));
    const size_t logStart = AccessLogSize();
    LogCapture log;
    EXPECT_TRUE(InstallFont(settings));
    EXPECT_FALSE(FontDownloading.load());
    EXPECT_EQ(LocalFontChecksum(), settings.ExpectedChecksum);
    EXPECT_FALSE(FontNeedsInstall(settings));
    std::string packed;
    ASSERT_TRUE(ReadBytes(Launcher_ / "simhei.fnt", packed)) << "the packed font stays beside the launcher";
    EXPECT_EQ(FontBytesReceived.load(), packed.size());
    EXPECT_TRUE(log.Text().find("Font simhei.ttf installed") != std::string::npos);
    const std::vector<std::string> requests = RequestsSince(logStart, "/font/simhei.fnt");
    EXPECT_NE(std::find(requests.begin(), requests.end(), "HEAD"), requests.end());
    EXPECT_NE(std::find(requests.begin(), requests.end(), "GET"), requests.end());
}

TEST_F(FontInstall, ReplacesATruncatedLocalCopy)
{
    const FontInstallSettings settings = Settings("font");
    ASSERT_TRUE(InstallFont(settings));
    std::string font;
    ASSERT_TRUE(ReadBytes(Launcher_ / "simhei.ttf", font));
    ASSERT_TRUE(WriteText(Launcher_ / "simhei.ttf", font.substr(0, font.size() / 2)));
    EXPECT_TRUE(FontNeedsInstall(settings));
    EXPECT_TRUE(InstallFont(settings));
    EXPECT_EQ(LocalFontChecksum(), settings.ExpectedChecksum);
}

TEST_F(FontInstall, ADamagedFontIsFetchedThreeTimesThenGivenUpSoTheGameCanStart)
{
    const FontInstallSettings settings = Settings("font-damaged");
    const size_t logStart = AccessLogSize();
    LogCapture log;
    EXPECT_FALSE(InstallFont(settings));
    EXPECT_FALSE(FontDownloading.load()) << "the loading window must not wait for a font that will not come";
    EXPECT_TRUE(log.Text().find("could not be installed after 3 attempts; the game starts without it") != std::string::npos);
    std::string packed;
    ASSERT_TRUE(ReadBytes(Launcher_ / "simhei.fnt", packed));
    EXPECT_EQ(FontBytesReceived.load(), packed.size()) << "each attempt counts from 0";
    const std::vector<std::string> requests = RequestsSince(logStart, "/font-damaged/simhei.fnt");
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "GET"), 3);
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "HEAD"), 3);
}

TEST_F(FontInstall, NothingIsFetchedWhenTheFontsFolderHasTheFont)
{
    // The published font in the system's Fonts folder (a junk file of that name would not do).
    ASSERT_TRUE(InstallFont(Settings("font")));
    std::string font;
    ASSERT_TRUE(ReadBytes(Launcher_ / "simhei.ttf", font));
    ASSERT_TRUE(WriteText(Fonts_ / "simhei.ttf", font));
    ASSERT_TRUE(GetFileSystem().DeleteFile(Launcher_ / "simhei.ttf"));
    const FontInstallSettings settings = Settings("font-unused");
    const size_t logStart = AccessLogSize();
    FontDownloading = true;
    StartFontInstall(settings);
    EXPECT_FALSE(FontDownloading.load());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(RequestsSince(logStart, "/font-unused/").empty());
    EXPECT_FALSE(Exists(Launcher_ / "simhei.ttf"));
}

// With the publisher pinned (the local deployment's test publisher), only the font it sealed is
// installed; another font with the same CRC-32C beside its seal, or a font without a seal, is
// refused at the first attempt and nothing is written, so that the game starts without it.
TEST_F(FontInstall, APinnedPublisherInstallsOnlyTheFontItSealed)
{
    const auto pinned = [this](const char* folder) {
        FontInstallSettings settings = Settings(folder);
        settings.SealRequired = true;
        settings.Publisher = ConfiguredPublisher().Sha256;
        return settings;
    };
    {
        LogCapture log;
        EXPECT_TRUE(InstallFont(pinned("font-signed"))) << log.Text();
        EXPECT_EQ(LocalFontChecksum(), Settings("font").ExpectedChecksum);
        ASSERT_TRUE(GetFileSystem().DeleteFile(Launcher_ / "simhei.ttf"));
    }
    struct Case
    {
        const char* Folder;
        const char* Reason;
        long PackedFontFetches;
    } const cases[] = {
        {"font-forged", "are not the ones the publisher sealed", 1},
        {"font", "simhei.ttf is not sealed by the publisher", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Folder);
        const size_t logStart = AccessLogSize();
        LogCapture log;
        EXPECT_FALSE(InstallFont(pinned(c.Folder)));
        EXPECT_FALSE(FontDownloading.load());
        EXPECT_NE(log.Text().find(std::string("Font simhei.ttf refused: ")), std::string::npos) << log.Text();
        EXPECT_NE(log.Text().find(c.Reason), std::string::npos) << log.Text();
        EXPECT_FALSE(Exists(Launcher_ / "simhei.ttf"));
        EXPECT_FALSE(Exists(Launcher_ / "simhei.fnt"));
        const std::vector<std::string> requests = RequestsSince(logStart, std::string("/") + c.Folder + "/simhei.fnt");
        EXPECT_EQ(std::count(requests.begin(), requests.end(), "GET"), c.PackedFontFetches);
    }
}

TEST_F(FontInstall, TheThreadClearsTheFlagWhenTheServerHasNoFont)
{
    const FontInstallSettings settings = Settings("font-missing");
    StartFontInstall(settings);
    for (int i = 0; i < 300 && FontDownloading.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(FontDownloading.load());
    EXPECT_FALSE(Exists(Launcher_ / "simhei.ttf"));
}

}  // namespace
