/*
 * Checks the Taiwan game profile. SetGameArgs strips braces and double quotes from the login text,
 * and GetGameArgs turns ampersands into commas and writes that result back into GameArgs, so the
 * two calls must be read together. The profile's addresses are built from the Deploy constants
 * with fixed paths. Profile() hands back one process-wide instance of this type. Portal button
 * names open pages through a recording desktop that keeps each URL it was asked to open.
 */
#include "DeploySettings.h"
#include "Launcher/Core/LauncherPlatform.h"
#include "Launcher/Core/TaiwanGameProfile.h"
#include "Support/RecordingDesktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::u16string Text(const xString& s) { return std::u16string(s.Begin(), s.End()); }
std::string Text(const xNarrowString& s) { return std::string(s.Begin(), s.End()); }

// Widens byte by byte, so it holds only for ASCII text such as the Deploy addresses.
std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

struct GameArgsCase
{
    const char16_t* Stored;
    const char16_t* AfterSet;
    const char16_t* FromGet;
};

class GameArgsNormalisation : public testing::TestWithParam<GameArgsCase> {};

TEST_P(GameArgsNormalisation, SetDropsBracesAndQuotesGetTurnsAmpersandsIntoCommas)
{
    const GameArgsCase& c = GetParam();
    TaiwanGameProfile profile;
    EXPECT_TRUE(profile.SetGameArgs(xString(c.Stored)));
    EXPECT_EQ(Text(profile.GameArgs), std::u16string(c.AfterSet));
    EXPECT_EQ(Text(profile.GetGameArgs()), std::u16string(c.FromGet));
    // The stored text is normalised too, so a second call gives the same answer.
    EXPECT_EQ(Text(profile.GameArgs), std::u16string(c.FromGet));
    EXPECT_EQ(Text(profile.GetGameArgs()), std::u16string(c.FromGet));
}

// JSON-like text loses its braces and quotes, and ampersand text changes only on Get. Text with
// neither passes through, text made only of braces and quotes becomes empty, and empty text stays
// empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, GameArgsNormalisation,
    testing::Values(
        GameArgsCase{u"{\"sid\":\"12\",\"uid\":\"ab\",\"cversion\":\"3\"}", u"sid:12,uid:ab,cversion:3",
                     u"sid:12,uid:ab,cversion:3"},
        GameArgsCase{u"sid=5&uid=7&cversion=1.2", u"sid=5&uid=7&cversion=1.2", u"sid=5,uid=7,cversion=1.2"},
        GameArgsCase{u"{\"sid\":\"5\"}&uid=\"台灣\"", u"sid:5&uid=台灣", u"sid:5,uid=台灣"},
        GameArgsCase{u"plain text, no ampersand", u"plain text, no ampersand", u"plain text, no ampersand"},
        GameArgsCase{u"{}\"\"", u"", u""},
        GameArgsCase{u"", u"", u""}));

TEST(GameArgs, SettingFromItsOwnStoredTextNormalisesInPlace)
{
    TaiwanGameProfile profile;
    profile.GameArgs = xString(u"{\"a\":\"1\"}");
    // The argument is the very member being rewritten, yet the test expects "a:1", so the input
    // must survive the overwrite.
    EXPECT_TRUE(profile.SetGameArgs(profile.GameArgs));
    EXPECT_EQ(Text(profile.GameArgs), u"a:1");
}

TEST(GameProfileAddresses, ComeFromTheDeploymentSettingsWithFixedPaths)
{
    TaiwanGameProfile profile;
    const std::string resource = Deploy::kResourceServer;
    const std::string portal = Deploy::kPortalServer;
    // The first of the listed resource servers (the local deployment lists one).
    const xNarrowStringList servers = profile.GetResourceBaseUrls();
    // ASSERT stops the test here on an empty list, before servers[0] is indexed.
    ASSERT_EQ(servers.Size(), 1u);
    EXPECT_EQ(Text(servers[0]), resource + "/");
    EXPECT_EQ(Text(profile.GetResourceBaseUrl()), resource + "/");
    EXPECT_EQ(Text(profile.GetLauncherUpdateUrl()), resource + "/launcher/");
    EXPECT_EQ(Text(profile.GetTokenLoginUrl()),
              std::string(Deploy::kTokenLoginServer) + "/game_api/token_login.shtml?token=");
    EXPECT_EQ(Text(profile.GetHomePageUrl()), Wide(portal + "/qe/"));
    EXPECT_EQ(Text(ResourceBaseUrl), resource + "/kg/");
    EXPECT_EQ(Text(StartupMarker), "Startup");
}

TEST(GameProfileAddresses, TheProcessProfileIsThisProductsProfile)
{
    GameProfile& profile = Profile();
    // Two calls return the same address, so Profile() keeps a single instance.
    EXPECT_EQ(&profile, &Profile());
    EXPECT_NE(dynamic_cast<TaiwanGameProfile*>(&profile), nullptr);
    EXPECT_EQ(Text(profile.GetDataFolder()), u"Mirefell/tolvarTW/");
    EXPECT_EQ(Text(profile.GetShortcutName()), u"Korvane");
    EXPECT_FALSE(profile.IsHomePageShortcutEnabled());
    EXPECT_TRUE(profile.IsInstallEnabled());
    EXPECT_TRUE(profile.GetServerNameTemplate().IsEmpty());
}

class PortalButtons : public testing::Test
{
protected:
    fixture::RecordingDesktop Desktop;
    // Members initialise in declaration order, so this reference binds only after Desktop is
    // built.
    std::vector<std::u16string>& OpenedUrls = Desktop.Opened;
};

TEST_F(PortalButtons, KeysMatchInAnyLetterCaseAndOpenTheirPortalPage)
{
    const std::string portal = Deploy::kPortalServer;
    const struct
    {
        const char* Name;
        std::string Url;
    } cases[] = {
        {"mainpage", portal + "/qe/"},
        {"MainPage", portal + "/qe/"},
        {"charge", portal + "/pay/?_game=qe"},
        {"CHARGE", portal + "/pay/?_game=qe"},
        {"cHaRgE", portal + "/pay/?_game=qe"},
        {"service", portal + "/service.php?_game=qe"},
        {"Service", portal + "/service.php?_game=qe"},
    };
    TaiwanGameProfile profile;
    for (const auto& c : cases)
    {
        // Cleared for each name, so every case sees only the one URL it opened.
        OpenedUrls.clear();
        profile.OnPortalButton(xNarrowString(c.Name), Desktop);
        ASSERT_EQ(OpenedUrls.size(), 1u) << c.Name;
        EXPECT_EQ(OpenedUrls[0], Wide(c.Url)) << c.Name;
    }
}

TEST_F(PortalButtons, OtherNamesOpenNothing)
{
    TaiwanGameProfile profile;
    // Only whole names match: a plural, a leading space, a prefix, a dash or another word opens
    // nothing.
    for (const char* name : {"", "charges", " charge", "charg", "-charge", "home", "客服"})
        profile.OnPortalButton(xNarrowString(name), Desktop);
    EXPECT_TRUE(OpenedUrls.empty());
}
}
