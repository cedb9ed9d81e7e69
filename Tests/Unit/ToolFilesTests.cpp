// How the tools read and publish files: whole files with a limit, published files that appear
// complete or not at all, and the path checks of the publisher.
#include "Tools/Common/ToolFiles.h"
#include "Support/TestFiles.h"

#include <gtest/gtest.h>

using namespace fixture;

namespace {

class ToolFilesTest : public ::testing::Test
{
protected:
    TempFolder Folder_{"toolfiles"};
    xNarrowString Error_;
};

TEST_F(ToolFilesTest, ReadWholeFileKeepsToItsLimitAndNamesTheFile)
{
    const TempFolder& folder = Folder_;
    const xString path = folder / "字型.ttf";
    ASSERT_TRUE(WriteText(path, "0123456789"));
    ByteVector bytes;
    xNarrowString& error = Error_;
    // A limit of 10 accepts a 10-byte file exactly. A limit of 9 fails with a message naming the
    // path in UTF-8.
    ASSERT_TRUE(ReadWholeFile(path, 10, bytes, error)) << error.CStr();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size()), "0123456789");

    EXPECT_FALSE(ReadWholeFile(path, 9, bytes, error));
    EXPECT_EQ(error, Utf16ToUtf8(path) + " is larger than 9 bytes");
    // A missing file gives the "cannot open" message instead.
    EXPECT_FALSE(ReadWholeFile(folder / "missing.ttf", 10, bytes, error));
    EXPECT_EQ(error, "cannot open " + Utf16ToUtf8(folder / "missing.ttf"));
}

TEST_F(ToolFilesTest, PublishedFileReplacesTheOldOneOnlyOnCommit)
{
    const xString path = Folder_ / "ClientVersionSID.txt";
    ASSERT_TRUE(WriteText(path, "default=1.0\n"));
    xNarrowString& error = Error_;
    {
        PublishedFile file;
        // Open writes to the path plus ".partial", leaving the old file in place. Destroying the
        // file without Commit deletes the partial file.
        ASSERT_TRUE(file.Open(path, error)) << error.CStr();
        ASSERT_TRUE(file.Write("default=2.0\n", 12));
        EXPECT_EQ(ReadText(path), "default=1.0\n");
        EXPECT_TRUE(Exists(path + u".partial"));
    }
    EXPECT_EQ(ReadText(path), "default=1.0\n") << "an uncommitted file publishes nothing";
    EXPECT_FALSE(Exists(path + u".partial"));

    ASSERT_TRUE(WritePublishedFile(path, "default=3.0\n", 12, error)) << error.CStr();
    EXPECT_EQ(ReadText(path), "default=3.0\n");
    // WritePublishedFile leaves only the final file, with no ".partial" behind.
    EXPECT_EQ(ListFolder(Folder_.Path()), std::vector<std::string>{"ClientVersionSID.txt"});

    EXPECT_FALSE(WritePublishedFile(Folder_ / "no folder/x.txt", "x", 1, error));
    // The error names the ".partial" path, which is the file it tried to create.
    EXPECT_EQ(error, "cannot create " + Utf16ToUtf8(Folder_ / "no folder/x.txt.partial"));
}

TEST_F(ToolFilesTest, SameOrInsideComparesWholeComponents)
{
    const TempFolder& folder = Folder_;
    const xString source = folder / "客戶端";
    ASSERT_TRUE(CreateFolders(source + u"/Data"));
    // Inner counts as inside when it equals source or lies below it once ".." and a trailing slash
    // are resolved. "客戶端2" shares the text prefix but is a different component.
    struct Case
    {
        xString Inner;
        bool Inside;
    } const cases[] = {
        {source, true},
        {source + u"/", true},
        {source + u"/Data/out", true},
        {source + u"/../客戶端/new", true},
        {source + u"2", false},
        {folder / "out", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSameOrInside(c.Inner, source), c.Inside) << Utf16ToUtf8(c.Inner).CStr();
    // AbsolutePath joins a relative path onto the current folder, so the result is longer than the
    // 14 characters of "/relative/path".
    EXPECT_TRUE(AbsolutePath(X("relative/path")).EndsWith(X("/relative/path")));
    EXPECT_TRUE(AbsolutePath(X("relative/path")).Length() > 14);
}

}  // namespace
