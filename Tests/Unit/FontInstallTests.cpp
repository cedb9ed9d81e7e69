// Font installation's decisions: when the font is needed (the Fonts folder's copy, the launcher's
// own copy and its checksum), and the deployment setting that names the expected checksum.
#include "Launcher/LauncherShared/Module/Package/Checksum.h"
#include "Launcher/LauncherShared/Module/Services/FontInstall.h"
#include "Support/TestFiles.h"

#include <gtest/gtest.h>

using namespace fixture;

namespace {

TEST(FontInstallDecision, TheFontIsNeededUnlessTheSystemOrAGoodLocalCopyHasIt)
{
    struct Case
    {
        bool SystemReadable;
        uint32_t SystemCrc;
        bool LocalReadable;
        uint32_t LocalCrc;
        bool HasExpected;
        uint32_t Expected;
        bool Needed;
    };
    const Case cases[] = {
        {true, 0x1234, false, 0, true, 0x1234, false},       // the Fonts folder's good copy
        {true, 0x9999, false, 0, true, 0x1234, true},        // a junk file of that name in the Fonts folder
        {true, 0x9999, true, 0x1234, true, 0x1234, false},   // ... beside the launcher's good copy
        {false, 0, true, 0x1234, true, 0x1234, false},       // the launcher's good copy
        {false, 0, true, 0x1235, true, 0x1234, true},        // a damaged or other copy
        {false, 0, false, 0, true, 0, true},                 // no copy (even when 0 is expected)
        {true, 0, true, 0, false, 0, true},                  // no expected checksum: never good
    };
    for (const Case& c : cases) {
        FontFacts facts;
        facts.SystemReadable = c.SystemReadable;
        facts.SystemChecksum = c.SystemCrc;
        facts.LocalReadable = c.LocalReadable;
        facts.LocalChecksum = c.LocalCrc;
        FontInstallSettings settings;
        settings.HasExpectedChecksum = c.HasExpected;
        settings.ExpectedChecksum = c.Expected;
        EXPECT_EQ(FontNeededFor(facts, settings), c.Needed)
            << c.SystemReadable << " " << c.SystemCrc << " " << c.LocalReadable << " " << c.LocalCrc << " "
            << c.HasExpected;
    }
}

TEST(FontInstallDecision, TheExpectedChecksumSetting)
{
    struct Case
    {
        const char* Text;
        bool Valid;
        uint32_t Value;
    };
    const Case cases[] = {
        {"0xEF0759CB", true, 0xEF0759CB}, {"0Xef0759cb", true, 0xEF0759CB}, {"00000000", true, 0},
        {"ef0759cb", true, 0xEF0759CB},   {"none", false, 0},               {"", false, 0},
        {"0x", false, 0},                 {"0xEF0759C", false, 0},          {"0xEF0759CB0", false, 0},
        {"0xEF0759CG", false, 0},         {"-0x1234567", false, 0},         {"@KORVANE_TEST_FONT_CRC32C@", false, 0},
    };
    for (const Case& c : cases) {
        uint32_t value = 0;
        EXPECT_EQ(ParseFontChecksum(xNarrowString(c.Text), value), c.Valid) << c.Text;
        if (c.Valid) {
            EXPECT_EQ(value, c.Value) << c.Text;
        }
    }
}

TEST(FontInstallDecision, LooksAtTheFilesOnDisk)
{
    TempFolder launcher("font-launcher"), fonts("font-system");
    const std::string font = "a font of our own, 字型";
    FontInstallSettings settings;
    settings.LauncherFolder = launcher.Path();
    settings.SystemFontsFolder = fonts.Path();
    settings.HasExpectedChecksum = true;
    settings.ExpectedChecksum = Crc32c(font.data(), font.size(), 0);
    EXPECT_TRUE(FontNeedsInstall(settings));
    ASSERT_TRUE(WriteText(launcher / "simhei.ttf", font.substr(0, 10)));
    EXPECT_TRUE(FontNeedsInstall(settings)) << "a truncated copy is fetched again";
    ASSERT_TRUE(WriteText(launcher / "simhei.ttf", font));
    EXPECT_FALSE(FontNeedsInstall(settings));
    settings.ExpectedChecksum ^= 1;
    EXPECT_TRUE(FontNeedsInstall(settings));
    ASSERT_TRUE(WriteText(fonts / "simhei.ttf", "whatever the system has"));
    EXPECT_TRUE(FontNeedsInstall(settings)) << "a junk file in the Fonts folder is no font";
    settings.ExpectedChecksum ^= 1;
    ASSERT_TRUE(WriteText(fonts / "simhei.ttf", font));
    ASSERT_TRUE(WriteText(launcher / "simhei.ttf", "damaged"));
    EXPECT_FALSE(FontNeedsInstall(settings)) << "the system's good copy";
    settings.SystemFontsFolder = xString();  // a system without a Fonts folder
    EXPECT_TRUE(FontNeedsInstall(settings));
}

TEST(FontInstallDecision, ALargeFontIsCheckedToItsLastByte)
{
    // Longer than the pieces the check reads, with a change in the last piece only.
    TempFolder launcher("font-large");
    std::string font(200001, '\0');
    for (size_t i = 0; i < font.size(); ++i)
        font[i] = char(i * 7 + i / 251);
    FontInstallSettings settings;
    settings.LauncherFolder = launcher.Path();
    settings.HasExpectedChecksum = true;
    settings.ExpectedChecksum = Crc32c(font.data(), font.size(), 0);
    ASSERT_TRUE(WriteText(launcher / "simhei.ttf", font));
    EXPECT_FALSE(FontNeedsInstall(settings));
    font.back() ^= 1;
    ASSERT_TRUE(WriteText(launcher / "simhei.ttf", font));
    EXPECT_TRUE(FontNeedsInstall(settings));
}

}  // namespace
