// The version texts of the resource server as the publisher writes them.
#include "Tools/Publishing/VersionFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PublishVersions, ClientVersionLine)
{
    struct Case
    {
        const char* Default;
        AlignedVector<ServerVersion> Servers;
        const char* Expected;  // null: refused
    };
    const xNarrowString longId(std::string(2100, '7').c_str());
    Case cases[] = {
        {"1.2.0", {}, "default=1.2.0\n"},
        {"1.2.0", {{"501", "1.1.9"}, {"502", "1.2.1"}}, "default=1.2.0,501=1.1.9,502=1.2.1\n"},
        {"1.2.0-beta_2", {{"\xE5\x8F\xB0\xE5\x8C\x97", "1.0"}}, "default=1.2.0-beta_2,\xE5\x8F\xB0\xE5\x8C\x97=1.0\n"},
        {"", {}, nullptr},
        {"1/2", {}, nullptr},
        {"1..2", {}, nullptr},
        {"1.2,501=9", {}, nullptr},
        {"1.0", {{"5=01", "1.1"}}, nullptr},
        {"1.0", {{"501,", "1.1"}}, nullptr},
        {"1.0", {{" 501", "1.1"}}, nullptr},
        {"1.0", {{"default", "1.1"}}, nullptr},
        {"1.0", {{"501", "1.1"}, {"501", "1.2"}}, nullptr},
        {"1.0", {{"501", ""}}, nullptr},
        {"1.0", {{longId, "1.1"}}, nullptr},
    };
    for (const Case& c : cases) {
        xNarrowString text, error;
        bool ok = BuildClientVersionFile(c.Default, c.Servers, text, error);
        if (c.Expected) {
            EXPECT_TRUE(ok) << c.Default << ": " << error.CStr();
            EXPECT_STREQ(text.CStr(), c.Expected);
        } else {
            EXPECT_FALSE(ok) << c.Default;
            EXPECT_FALSE(error.IsEmpty());
        }
    }
}

TEST(PublishVersions, LauncherVersionNumber)
{
    struct Case
    {
        const char* Text;
        uint32_t Expected;  // 0: refused
    } const cases[] = {
        {"1000002", 1000002}, {"1.0.0.2", 1000002}, {"12.34.56.78", 12345678}, {"2147483647", 2147483647u},
        {"0", 0}, {"-1", 0}, {"2147483648", 0}, {"1.2.3", 0}, {"1.100.0.0", 0}, {"abc", 0}, {"", 0}, {"1.0.0.", 0},
    };
    for (const Case& c : cases) {
        uint32_t number = 0;
        xNarrowString error;
        bool ok = ParseLauncherVersion(c.Text, number, error);
        EXPECT_EQ(ok, c.Expected != 0) << c.Text;
        if (ok) {
            EXPECT_EQ(number, c.Expected) << c.Text;
        }
    }
    EXPECT_STREQ(BuildLauncherVersionFile(1000002).CStr(), "1000002\n");
}

}  // namespace
