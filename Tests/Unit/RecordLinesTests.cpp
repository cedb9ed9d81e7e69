// The one line splitter that the version index, the seals, the kept serials and the verified
// client's record all read with: where a line ends decides what a signed or kept file says.
#include "Launcher/LauncherShared/Module/Package/RecordLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(RecordLinesTest, SplitLinesEndsLinesAtEachNewlineAndKeepsTheRest)
{
    struct Case
    {
        const char* Name;
        std::string Text;
        std::vector<std::string> Lines;
    };
    const Case cases[] = {
        {"empty text", "", {}},
        {"no final newline", "a\nb", {"a", "b"}},
        {"a final newline starts no empty line", "a\nb\n", {"a", "b"}},
        {"empty lines inside are lines", "a\n\n\nb", {"a", "", "", "b"}},
        {"a newline alone is one empty line", "\n", {""}},
        {"carriage returns and blanks are kept", " a\r\nb \r\n", {" a\r", "b \r"}},
        {"a zero byte is an ordinary byte", std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitLines(c.Text), c.Lines) << c.Name;
}

TEST(RecordLinesTest, RecordsSplitAtTheFirstBlankOnly)
{
    const std::vector<RecordLine> records = ReadRecordLines("serial 17\nname two words\nbare\nempty \n");
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].Kind, "serial");
    EXPECT_EQ(records[0].Value, "17");
    EXPECT_EQ(records[1].Kind, "name");
    EXPECT_EQ(records[1].Value, "two words");
    EXPECT_EQ(records[2].Kind, "bare");
    EXPECT_FALSE(records[2].HasValue);
    EXPECT_EQ(records[3].Kind, "empty");
    EXPECT_TRUE(records[3].HasValue);
    EXPECT_EQ(records[3].Value, "");
}
