// The command-line tools' one option parser.
#include "Tools/Common/ToolOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// From the tests, "source" takes a value and is required, "server" takes a value and may repeat,
// and "xx" is a flag that takes no value.
const OptionSpec kSpecs[] = {
    {"source", true, false, true},
    {"server", true, true, false},
    {"xx", false, false, false},
};
constexpr size_t kSpecCount = sizeof(kSpecs) / sizeof(kSpecs[0]);

xNarrowStringList Arguments(const std::vector<const char*>& texts)
{
    xNarrowStringList list;
    for (const char* text : texts)
        list.PushBack(xNarrowString(text));
    return list;
}

TEST(ToolOptions, ReadsSeparateAndInlineValuesFlagsAndRepetitions)
{
    ToolOptions options;
    xNarrowString error;
    // A value may follow as the next argument or after "=", and only the first "=" splits:
    // "--server=501=1.0" gives "501=1.0".
    ASSERT_TRUE(options.Parse(Arguments({"--source", "客戶端/資料", "--server=501=1.0", "--xx", "--server", "502=2.0"}),
                              kSpecs, kSpecCount, error))
        << error.CStr();
    EXPECT_EQ(options.Get("source"), xNarrowString("客戶端/資料"));
    EXPECT_TRUE(options.Has("xx"));
    xNarrowStringList servers = options.GetAll("server");
    ASSERT_EQ(servers.Size(), 2u);
    EXPECT_EQ(servers[0], xNarrowString("501=1.0"));
    // GetAll keeps every value in order, while Get returns the last one.
    EXPECT_EQ(options.Get("server"), xNarrowString("502=2.0")) << "the last value";
    EXPECT_FALSE(options.Has("missing"));
    EXPECT_TRUE(options.Get("missing").IsEmpty());
    EXPECT_FALSE(options.WantsHelp());
    EXPECT_TRUE(options.HasRequired(kSpecs, kSpecCount, error));
}

TEST(ToolOptions, RefusesWhatItDoesNotKnowWithTheMessageTheToolsPrint)
{
    // Parse returns false on a bad argument and sets error to the exact message the tools print.
    // The cases are a bare word, an unknown name, a missing value, a value on a flag and a second
    // value for an option that does not repeat.
    struct Case
    {
        std::vector<const char*> Arguments;
        const char* Error;
    } const cases[] = {
        {{"source"}, "unexpected argument \"source\""},
        {{"--frobnicate"}, "unknown option --frobnicate"},
        {{"--source"}, "--source needs a value"},
        {{"--xx=1"}, "--xx takes no value"},
        {{"--source", "a", "--source=b"}, "--source is given twice"},
    };
    for (const Case& c : cases) {
        ToolOptions options;
        xNarrowString error;
        EXPECT_FALSE(options.Parse(Arguments(c.Arguments), kSpecs, kSpecCount, error)) << c.Error;
        EXPECT_EQ(error, xNarrowString(c.Error));
    }
}

TEST(ToolOptions, RequiredOptionsAreCheckedApartFromHelp)
{
    ToolOptions help;
    xNarrowString error;
    // "-h" sets WantsHelp, and Parse succeeds without the required --source because HasRequired is
    // a separate check.
    ASSERT_TRUE(help.Parse(Arguments({"--xx", "-h"}), kSpecs, kSpecCount, error));
    EXPECT_TRUE(help.WantsHelp());

    // An empty inline value "--source=" parses but still counts as missing for HasRequired.
    for (const std::vector<const char*>& arguments : {std::vector<const char*>{"--xx"}, {"--source="}}) {
        ToolOptions options;
        ASSERT_TRUE(options.Parse(Arguments(arguments), kSpecs, kSpecCount, error));
        EXPECT_FALSE(options.HasRequired(kSpecs, kSpecCount, error));
        EXPECT_EQ(error, xNarrowString("--source is required"));
    }
}

}  // namespace
