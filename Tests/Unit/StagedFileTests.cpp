// A staged file reaches its destination only on Commit: the downloader's ".td" files, the packages
// it fetches in parts and the publisher's files all rely on that.
#include "Engine/Common/StagedFile.h"
#include "Support/TestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace fixture;

namespace {

bool WriteAll(StagedFile& file, const std::string& text)
{
    return file.File() && file.File()->Write(text.data(), int64_t(text.size()));
}

class StagedFileTest : public ::testing::Test
{
protected:
    TempFolder Folder_{"staged"};
    const xString Destination_ = Folder_ / "資料/檔案.dat";
    const xString Temporary_ = Folder_ / "資料/檔案.dat.part";
};

TEST_F(StagedFileTest, CommitPutsTheNewBytesInPlaceInBothPlacings)
{
    for (StagedFile::Placing placing : {StagedFile::Placing::Replacing, StagedFile::Placing::Durable}) {
        ASSERT_TRUE(WriteText(Destination_, "the old file"));
        StagedFile file;
        ASSERT_TRUE(file.Create(Destination_, Temporary_, ShareRead));
        ASSERT_TRUE(WriteAll(file, "the new file"));
        EXPECT_EQ(ReadText(Destination_), "the old file") << "untouched until Commit";
        ASSERT_TRUE(file.Commit(placing));
        EXPECT_EQ(ReadText(Destination_), "the new file");
        EXPECT_FALSE(Exists(Temporary_));
        EXPECT_EQ(file.File(), nullptr);
    }
}

TEST_F(StagedFileTest, AnUnfinishedFileIsDeletedOrKeptAsAskedAndTheDestinationStays)
{
    ASSERT_TRUE(WriteText(Destination_, "the old file"));
    {
        StagedFile dropped;
        ASSERT_TRUE(dropped.Create(Destination_, Temporary_, ShareNone));
        ASSERT_TRUE(WriteAll(dropped, "half"));
    }
    EXPECT_FALSE(Exists(Temporary_));
    {
        StagedFile kept(StagedFile::Leftover::Keep);
        ASSERT_TRUE(kept.Create(Destination_, Temporary_, ShareNone));
        ASSERT_TRUE(WriteAll(kept, "half"));
        kept.Abandon();
        kept.Abandon();
    }
    EXPECT_EQ(ReadText(Temporary_), "half");
    {
        // A partial file on a full disk, or one whose content was refused, goes whatever the rule.
        StagedFile refused(StagedFile::Leftover::Keep);
        ASSERT_TRUE(refused.Create(Destination_, Temporary_, ShareNone));
        ASSERT_TRUE(WriteAll(refused, "refused"));
        refused.Discard();
        EXPECT_FALSE(refused.Commit());
    }
    EXPECT_FALSE(Exists(Temporary_));
    EXPECT_EQ(ReadText(Destination_), "the old file");
}

TEST_F(StagedFileTest, CreateFailsWhereTheTemporaryFileCannotBeAndCommitThenFails)
{
    ASSERT_TRUE(CreateFolders(Temporary_));  // a folder where the file would go
    StagedFile file;
    EXPECT_FALSE(file.Create(Destination_, Temporary_, ShareNone));
    EXPECT_EQ(file.File(), nullptr);
    EXPECT_FALSE(file.Commit());
    EXPECT_TRUE(FolderExists(Temporary_)) << "what was there before is not the staged file's to delete";
    EXPECT_FALSE(Exists(Destination_));
}

// A link planted at the temporary name (to a file the player keeps elsewhere) is replaced: the
// staged bytes never go through it, whether it is a symbolic or a hard link.
TEST_F(StagedFileTest, ALinkAtTheTemporaryNameIsNeverWrittenThrough)
{
    const xString precious = Folder_ / "elsewhere/precious.txt";
    for (bool hard : {false, true}) {
        SCOPED_TRACE(hard ? "hard link" : "symbolic link");
        ASSERT_TRUE(WriteText(precious, "the player's own file"));
        ASSERT_TRUE(CreateFolders(Folder_ / "資料"));
        if (!PlantLink(precious, Temporary_, hard))
            GTEST_SKIP() << "links cannot be made here";
        StagedFile file;
        ASSERT_TRUE(file.Create(Destination_, Temporary_, ShareRead));
        ASSERT_TRUE(WriteAll(file, "staged bytes"));
        ASSERT_TRUE(file.Commit());
        EXPECT_EQ(ReadText(precious), "the player's own file");
        EXPECT_EQ(ReadText(Destination_), "staged bytes");
        EXPECT_FALSE(IsLink(Destination_));
    }
}

TEST_F(StagedFileTest, FailedPlacementKeepsTheDestinationAndDropsTheTemporaryFile)
{
    ASSERT_TRUE(CreateFolders(Destination_ + u"/inside"));  // a folder nothing can replace
    StagedFile file;
    ASSERT_TRUE(file.Create(Destination_, Temporary_, ShareNone));
    ASSERT_TRUE(WriteAll(file, "new"));
    EXPECT_FALSE(file.Commit(StagedFile::Placing::Durable));
    EXPECT_TRUE(FolderExists(Destination_ + u"/inside"));
    EXPECT_FALSE(Exists(Temporary_));
    EXPECT_FALSE(GetFileSystem().ReplaceFile(Destination_, Folder_ / "missing.dat"));
}

// The downloader gives its ".td" file the final length first, then writes from the start.
TEST_F(StagedFileTest, SetLengthSizesTheFileAndKeepsThePosition)
{
    const xString path = Folder_ / "長度.bin";
    std::unique_ptr<FileHandle> writer(GetFileSystem().OpenWrite(path, false, ShareRead));
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->Write("ab", 2));
    ASSERT_TRUE(writer->SetLength(6));
    EXPECT_EQ(writer->Tell(), 2);
    ASSERT_TRUE(writer->Write("cd", 2));
    ASSERT_TRUE(writer->SetLength(5));
    writer->Close();
    EXPECT_EQ(ReadText(path), std::string("abcd\0", 5));

    std::unique_ptr<FileHandle> reader(GetFileSystem().OpenRead(path, false));
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader->SetLength(1)) << "a reader cannot change the file";
}

// The parts of a package are fetched on several threads into one file: each positioned write lands
// at its own offset whatever the others do.
TEST_F(StagedFileTest, PositionedWritesFromSeveralThreadsLandInPlace)
{
    const xString path = Folder_ / "部分.bin";
    constexpr int kParts = 8;
    constexpr int64_t kPartSize = 300000;
    std::unique_ptr<FileHandle> writer(GetFileSystem().OpenWrite(path, false, ShareRead));
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->SetLength(uint64_t(kParts * kPartSize)));
    std::vector<std::thread> threads;
    std::atomic<int> failed{0};
    for (int part = 0; part < kParts; ++part)
        threads.emplace_back([&, part] {
            const std::string block(1000, char('a' + part));
            for (int64_t at = 0; at < kPartSize; at += int64_t(block.size()))
                if (!writer->WriteAt(uint64_t(part * kPartSize + at), block.data(), int64_t(block.size())))
                    ++failed;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(writer->LastError(), 0);
    writer->Close();
    std::string expected;
    for (int part = 0; part < kParts; ++part)
        expected += std::string(size_t(kPartSize), char('a' + part));
    EXPECT_TRUE(ReadText(path) == expected);

    // A failed write leaves the system's reason for the caller's message.
    EXPECT_FALSE(writer->WriteAt(0, "x", 1));
    EXPECT_NE(writer->LastError(), 0);
}

}  // namespace
