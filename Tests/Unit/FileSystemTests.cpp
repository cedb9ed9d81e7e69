/*
 * Unit tests for the engine's file system layer, each run in a fresh temporary folder that the
 * FileSystemTest fixture provides. They cover existence and size queries, path spelling, creating,
 * copying, walking and deleting folder trees, moves and checked copies, read-only flags, times,
 * wildcard search and the buffered reader. The helpers turn xString into std::filesystem paths, so
 * setup and checks go through the standard library rather than the code under test. A
 * deterministic byte pattern lets every read be compared with the exact bytes at its offset.
 * AsyncReadTest opens a pattern file in SetUp, and ScriptedSource drives AsyncReadFile directly to
 * reach its failure paths.
 */
#include "Engine/Common/AsyncReadFile.h"
#include "Engine/Common/FileSystem.h"
#include "Support/FolderLink.h"
#include "Support/ProgramRun.h"
#include "Support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using fixture::ReadText;
using fixture::WriteText;

// Computed once during static initialization; tests read it to skip cases or to choose the
// expected separator and the expected refusals.
const bool WindowsSemantics = fixture::IsWindowsBuild();

// Wraps a UTF-16 literal as an xString, so comparisons and ReplaceAll arguments have the engine's
// string type.
xString X(const char16_t* text)
{
    return xString(text);
}

// Copies the UTF-16 code units into a std::u16string, which gtest can compare and print and
// std::filesystem can take as a path.
std::u16string U16(const xString& text)
{
    return std::u16string(text.Begin(), text.End());
}

// Builds the standard library path from the UTF-16 units, so folders are made and checked without
// going through FileSystem.
fs::path ToPath(const xString& path)
{
    return fs::path(U16(path));
}

// Byte i of the pattern; not periodic in 64 KiB, so a block read from the wrong offset shows.
uint8_t PatternByte(size_t i)
{
    // The value depends only on i, so the fixture's Expected vector and ScriptedSource::Wait
    // produce identical bytes for the same file offset.
    return uint8_t((i * 131u) ^ (i >> 9) ^ (i >> 17));
}

// Byte k of the result is PatternByte(k), so a file written from it holds PatternByte(offset) at
// every offset.
std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = PatternByte(i);
    return bytes;
}

// Passes the vector's pointer and length to the fixture writer; an empty vector writes an empty
// file.
void WriteBytes(const xString& path, const std::vector<uint8_t>& bytes)
{
    fixture::WriteBytes(path, bytes.data(), bytes.size());
}

// Each test works in its own folder whose name holds Traditional Chinese characters.
class FileSystemTest : public ::testing::Test
{
protected:
    // Plain concatenation with no separator added; callers pass names without a leading slash.
    xString At(const char16_t* relative) const { return Root + relative; }

    fixture::TempFolder Folder_{"fs"};
    // A reference to the object GetFileSystem returns; every test in this file calls through that
    // same object.
    FileSystem& Fs = GetFileSystem();
    // Members are built in declaration order, so Folder_ exists before Root reads its Path();
    // declaring Root above Folder_ would read a folder not yet made.
    const xString Root = Folder_.Path();
};

TEST_F(FileSystemTest, FolderIsNoFileAndHasNoSize)
{
    xString folder = At(u"folder");
    xString file = At(u"file.bin");
    fs::create_directory(ToPath(folder));
    WriteText(file, "12345");

    EXPECT_FALSE(Fs.FileExists(folder));
    // A folder reports the all-ones size, the same value as a missing path, so callers cannot read
    // a size from anything that is not a file.
    EXPECT_EQ(Fs.FileSize(folder), ~uint64_t(0));
    EXPECT_TRUE(Fs.DirectoryExists(folder));
    EXPECT_TRUE(Fs.FileExists(file));
    EXPECT_EQ(Fs.FileSize(file), 5u);
    EXPECT_FALSE(Fs.DirectoryExists(file));
    EXPECT_FALSE(Fs.FileExists(At(u"missing")));
    EXPECT_EQ(Fs.FileSize(At(u"missing")), ~uint64_t(0));
    EXPECT_TRUE(Fs.DirectoryExists(xString()));  // the current folder

    // The info record marks a folder as existing and as a folder but keeps the same all-ones size.
    FileInfo info = Fs.GetFileInfo(folder);
    EXPECT_TRUE(info.Exists && info.IsFolder);
    EXPECT_EQ(info.Size, ~uint64_t(0));
    EXPECT_FALSE(Fs.GetFileInfo(At(u"missing")).Exists);
    // A missing path reports a modified time of 0, not an error.
    EXPECT_EQ(Fs.GetModifiedTime(At(u"missing")), 0);
}

TEST_F(FileSystemTest, PathFormsUseForwardSlashesAndResolveDots)
{
    // Expected system form uses the platform separator; "a\b/../c" mixes both separator kinds, and
    // the ".." cancels "b", giving "a", separator, "c".
    const char16_t sep = WindowsSemantics ? u'\\' : u'/';
    xString expected = xString(u"a") + xString(&sep, 1u) + u"c";
    EXPECT_EQ(U16(Fs.ToSystemFilePath(X(u"a\\b/../c"))), U16(expected));
    // The directory form drops the "." and appends one trailing separator.
    EXPECT_EQ(U16(Fs.ToSystemDirectoryPath(X(u"a/./c"))), U16(expected + xString(&sep, 1u)));
    // The narrow form always uses "/"; the ".." cancels 資料, so "x\資料\..\y.txt" becomes "x/y.txt".
    EXPECT_EQ(Fs.ToNarrowFilePath(X(u"x\\資料\\..\\y.txt")), xNarrowString("x/y.txt"));
    // A trailing slash is added when missing and not doubled when already there, as the next line
    // checks.
    EXPECT_EQ(Fs.ToNarrowDirectoryPath(X(u"x\\y")), xNarrowString("x/y/"));
    EXPECT_EQ(Fs.ToNarrowDirectoryPath(X(u"x/y/")), xNarrowString("x/y/"));
    // The empty path stays the current folder, never the root.
    EXPECT_TRUE(Fs.ToSystemDirectoryPath(xString()).IsEmpty());
    // A ".." that climbs over the start is kept as the system would read it.
    EXPECT_EQ(Fs.ToNarrowFilePath(X(u"../up.txt")), xNarrowString("../up.txt"));
}

TEST_F(FileSystemTest, CreateDirectoryTreeCreatesOnlyTheMissingLevels)
{
    // Three levels exist beforehand, so the call below has to create only 四 and 五 and must step
    // over the rest.
    fs::create_directories(ToPath(At(u"one/two/three")));
    WriteText(At(u"one/two/keep.txt"), "kept");

    // Backslashes and forward slashes are mixed in one path and both are taken as separators.
    EXPECT_TRUE(Fs.CreateDirectoryTree(At(u"one\\two/three/四/五")));
    EXPECT_TRUE(fs::is_directory(ToPath(At(u"one/two/three/四/五"))));
    // The file inside an existing level is untouched, showing present levels are not recreated.
    EXPECT_EQ(ReadText(At(u"one/two/keep.txt")), "kept");
    EXPECT_TRUE(Fs.CreateDirectoryTree(At(u"one/two/three/四/五/")));  // all present already

    // A file in the way stops the walk and the result says so.
    WriteText(At(u"blocker"), "x");
    // "blocker" is a file, so no folder can be made below it.
    EXPECT_FALSE(Fs.CreateDirectoryTree(At(u"blocker/below")));
    // MakeDirectory over an existing file fails, while over an existing folder it succeeds, as the
    // repeated call on "single" shows.
    EXPECT_FALSE(MakeDirectory(At(u"blocker"), false));
    EXPECT_TRUE(MakeDirectory(At(u"single"), false));
    EXPECT_TRUE(MakeDirectory(At(u"single"), false));
    // With the second argument false a missing parent makes the call fail; with true both levels
    // are created.
    EXPECT_FALSE(MakeDirectory(At(u"no/parents"), false));
    EXPECT_TRUE(MakeDirectory(At(u"with/parents"), true));
}

TEST_F(FileSystemTest, MoveReplacingReplacesTheTargetAndCreatesItsFolder)
{
    WriteText(At(u"new.txt"), "new");
    fs::create_directories(ToPath(At(u"target")));
    WriteText(At(u"target/old.txt"), "old");

    // Target first, source second: the source's content replaces the target and the source name
    // disappears.
    EXPECT_TRUE(MoveReplacing(At(u"target/old.txt"), At(u"new.txt")));
    EXPECT_EQ(ReadText(At(u"target/old.txt")), "new");
    EXPECT_FALSE(Fs.FileExists(At(u"new.txt")));

    WriteText(At(u"again.txt"), "again");
    // Neither deep nor deep/er exists; MoveReplacing creates the target's folders before moving.
    EXPECT_TRUE(MoveReplacing(At(u"deep/er/moved.txt"), At(u"again.txt")));
    EXPECT_EQ(ReadText(At(u"deep/er/moved.txt")), "again");

    // The plain move never replaces.
    WriteText(At(u"a.txt"), "a");
    WriteText(At(u"b.txt"), "b");
    // Same target-first order; b.txt already exists, so the move is refused and b.txt keeps its
    // content.
    EXPECT_FALSE(Fs.MoveFile(At(u"b.txt"), At(u"a.txt")));
    EXPECT_EQ(ReadText(At(u"b.txt")), "b");
}

TEST_F(FileSystemTest, MoveReplacingOverReadOnlyTargetFails)
{
    if (!WindowsSemantics)
        GTEST_SKIP() << "POSIX deletes a file without write permission when its folder is writable";
    WriteText(At(u"source.txt"), "source");
    WriteText(At(u"locked.txt"), "locked");
    // ASSERT stops the test if the flag cannot be set, since the later checks would then test
    // nothing.
    ASSERT_TRUE(Fs.SetReadOnly(At(u"locked.txt"), true));

    // The refused replace leaves both files as they were: the target keeps its text and the source
    // still exists.
    EXPECT_FALSE(MoveReplacing(At(u"locked.txt"), At(u"source.txt")));
    EXPECT_EQ(ReadText(At(u"locked.txt")), "locked");
    EXPECT_TRUE(Fs.FileExists(At(u"source.txt")));
}

TEST_F(FileSystemTest, CopyFileCheckedRefusesTheSamePathInTwoSpellings)
{
    WriteText(At(u"same.txt"), "unchanged");
    xString forward = At(u"same.txt");
    // Turns every "/" into "\", giving a second spelling of the same file.
    xString backward = forward.ReplaceAll(X(u"/"), X(u"\\"));

    // Both spellings name one file, so the copy is refused before the destination is opened and
    // the content stays.
    EXPECT_FALSE(CopyFileChecked(backward, forward));
    EXPECT_FALSE(CopyFileChecked(forward, forward));
    EXPECT_EQ(ReadText(forward), "unchanged");
    // Spelled with a "." the check above does not see it; the copy itself still refuses.
    EXPECT_FALSE(CopyFileChecked(At(u"./same.txt"), forward));
    EXPECT_EQ(ReadText(forward), "unchanged");
}

TEST_F(FileSystemTest, CopyFileCheckedCopiesLargeAndEmptyFiles)
{
    // 2 * 1048576 + 12345 = 2109497 bytes: two full 1 MiB pieces and a last piece of 12345 bytes.
    std::vector<uint8_t> big = Pattern(2 * 1048576 + 12345);  // more than one 1 MiB piece
    WriteBytes(At(u"big.bin"), big);
    WriteText(At(u"empty.bin"), "");

    // Neither copies nor 子目錄 exists yet; the checked copy creates the destination's folders.
    EXPECT_TRUE(CopyFileChecked(At(u"copies/子目錄/big.bin"), At(u"big.bin")));
    std::string copied = ReadText(At(u"copies/子目錄/big.bin"));
    // Comparing as one bool keeps a failure from printing two megabytes of bytes.
    EXPECT_TRUE(copied == std::string(big.begin(), big.end()));

    // A longer file at the destination must be cut to zero by copying an empty source.
    WriteText(At(u"copies/empty.bin"), "old content");
    EXPECT_TRUE(CopyFileChecked(At(u"copies/empty.bin"), At(u"empty.bin")));
    EXPECT_EQ(Fs.FileSize(At(u"copies/empty.bin")), 0u);

    // A missing source fails the copy and leaves no destination file behind.
    EXPECT_FALSE(CopyFileChecked(At(u"copies/none.bin"), At(u"missing.bin")));
    EXPECT_FALSE(Fs.FileExists(At(u"copies/none.bin")));
}

class AsyncReadTest : public FileSystemTest
{
protected:
    // 300 * 1024 = 307200 bytes, past several of the 64 KiB boundaries the seek cases below name.
    static constexpr size_t FileSize = 300 * 1024;

    void SetUp() override
    {
        // Base setup runs first so the temporary folder and Root exist before the pattern file is
        // written.
        FileSystemTest::SetUp();
        Expected = Pattern(FileSize);
        WriteBytes(At(u"pattern.bin"), Expected);
        // Opened with false as the second argument, the setting the share-mode test shows keeps
        // writers out.
        Reader = Fs.OpenRead(At(u"pattern.bin"), false);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests may use Reader
        // without a null check.
        ASSERT_TRUE(Reader);
    }
    void TearDown() override
    {
        // Closes the file before the fixture's members, the temporary folder among them, are
        // destroyed.
        Reader.reset();
        FileSystemTest::TearDown();
    }

    // Reads `count` bytes at the current position and compares them with the pattern.
    ::testing::AssertionResult ReadMatches(size_t count)
    {
        // The position is taken before the read, so the bytes are compared at that offset and the
        // advance can be checked.
        int64_t position = Reader->Tell();
        std::vector<uint8_t> got(count);
        if (!Reader->Read(got.data(), int64_t(count)))
            return ::testing::AssertionFailure() << "read of " << count << " at " << position << " failed";
        // Callers keep position + count within FileSize, so the index into Expected stays in
        // range.
        for (size_t i = 0; i < count; ++i)
            if (got[i] != Expected[size_t(position) + i])
                return ::testing::AssertionFailure() << "byte " << position + int64_t(i) << " differs";
        // A successful read must move Tell forward by exactly count bytes.
        if (Reader->Tell() != position + int64_t(count))
            return ::testing::AssertionFailure() << "position not advanced";
        return ::testing::AssertionSuccess();
    }

    std::vector<uint8_t> Expected;
    std::unique_ptr<FileHandle> Reader;
};

TEST_F(AsyncReadTest, SequentialReadsCrossTheBufferBoundaries)
{
    EXPECT_EQ(Reader->Size(), int64_t(FileSize));
    EXPECT_EQ(Reader->Tell(), 0);
    // Positions after each read: 1, 65535, 65537 (the 2-byte read straddles 65536), 135537 (past
    // 131072), 266609, 266612.
    for (size_t count : {1u, 65534u, 2u, 70000u, 131072u, 3u})
        EXPECT_TRUE(ReadMatches(count)) << count;
    // 307200 - 266612 = 40588 bytes are left, and reading all of them must end exactly at the
    // file's end.
    size_t remaining = FileSize - size_t(Reader->Tell());
    EXPECT_TRUE(ReadMatches(remaining));
    uint8_t byte = 0;
    // At the end even a one-byte read fails.
    EXPECT_FALSE(Reader->Read(&byte, 1));
}

TEST_F(AsyncReadTest, ReadOfExactlyTheRestSucceedsAndOneMoreFails)
{
    // Positions the reader at 307200 - 100000 = 207200, so exactly 100000 bytes remain.
    ASSERT_TRUE(Reader->Seek(FileSize - 100000));
    std::vector<uint8_t> buffer(100001);
    // One byte more than remains fails the whole read, and the position stays, so nothing is read
    // partially.
    EXPECT_FALSE(Reader->Read(buffer.data(), 100001));
    EXPECT_EQ(Reader->Tell(), int64_t(FileSize - 100000));
    EXPECT_TRUE(ReadMatches(100000));
    // Zero and negative counts are refused, and a reader refuses to write.
    EXPECT_FALSE(Reader->Read(buffer.data(), 0));
    EXPECT_FALSE(Reader->Read(buffer.data(), -1));
    EXPECT_FALSE(Reader->Write(buffer.data(), 1));
}

TEST_F(AsyncReadTest, SeeksReturnTheRightBytes)
{
    const struct { int64_t position; size_t count; } cases[] = {
        {100, 50},            // inside the first buffer
        {10, 65600},          // back, then across the first boundary
        {200000, 70000},      // far ahead, across a boundary
        {65536, 1},           // exactly at a boundary
        {65535, 2},
        {131071, 65538},      // across two boundaries
        {0, 10},              // back to the start
        {int64_t(FileSize) - 1, 1},
    };
    for (const auto& c : cases) {
        // Seek takes an unsigned offset, so the signed case value is cast.
        ASSERT_TRUE(Reader->Seek(uint64_t(c.position))) << c.position;
        EXPECT_EQ(Reader->Tell(), c.position);
        EXPECT_TRUE(ReadMatches(c.count)) << c.position;
    }
    // 307200 - 4096 = 303104; the 4096-byte read from there ends exactly at the last byte.
    ASSERT_TRUE(Reader->SeekFromEnd(-4096));
    EXPECT_TRUE(ReadMatches(4096));
    // Seeking to the very end succeeds, one byte past it fails, and so does a position before the
    // start.
    EXPECT_TRUE(Reader->SeekFromEnd(0));
    EXPECT_FALSE(Reader->Seek(FileSize + 1));
    EXPECT_FALSE(Reader->SeekFromEnd(-int64_t(FileSize) - 1));
    // A second Close still succeeds, and a read after closing fails.
    EXPECT_TRUE(Reader->Close());
    EXPECT_TRUE(Reader->Close());
    uint8_t byte = 0;
    EXPECT_FALSE(Reader->Read(&byte, 1));
}

// A source that serves the pattern and fails on request, for the reader's error paths.
class ScriptedSource final : public AsyncReadSource
{
public:
    // Keeps pointers to the test's locals so the test can change the behaviour after the reader
    // has taken ownership of the source.
    ScriptedSource(int* failWaits, bool* refuseStarts) : FailWaits_(failWaits), RefuseStarts_(refuseStarts) {}
    // Only records where the next Wait should write; the bytes are produced in Wait.
    bool Start(void* buffer, uint64_t offset, uint32_t count) override
    {
        if (*RefuseStarts_)
            return false;
        Buffer_ = static_cast<uint8_t*>(buffer);
        Offset_ = offset;
        Count_ = count;
        return true;
    }
    WaitResult Wait(uint32_t& bytes) override
    {
        // Zeroed first, so a failed wait reports no bytes.
        bytes = 0;
        // Each call uses up one of the counted failures, then serving resumes.
        if (*FailWaits_ > 0) {
            --*FailWaits_;
            return WaitResult::Failed;
        }
        // Serves pattern bytes up to offset 200000, the size the test gives the reader; a request
        // at 180000 for 65536 bytes gets 20000.
        for (; bytes < Count_ && Offset_ + bytes < 200000; ++bytes)
            Buffer_[bytes] = PatternByte(size_t(Offset_ + bytes));
        // No byte served means the request started at or past 200000.
        return bytes == 0 ? WaitResult::EndOfFile : WaitResult::Done;
    }

private:
    // Owned by the test, which must outlive the source.
    int* FailWaits_;
    bool* RefuseStarts_;
    uint8_t* Buffer_ = nullptr;
    uint64_t Offset_ = 0;
    uint32_t Count_ = 0;
};

TEST(AsyncReadFileErrors, FailedWaitFailsTheCallAndRefusedStartEndsTheFile)
{
    int failWaits = 1;
    bool refuseStarts = false;
    // The size matches the source's 200000-byte cutoff.
    AsyncReadFile reader(std::make_unique<ScriptedSource>(&failWaits, &refuseStarts), 200000);
    uint8_t bytes[4] = {};
    EXPECT_FALSE(reader.Read(bytes, 4));  // the first wait fails
    EXPECT_EQ(reader.Tell(), 0);
    EXPECT_TRUE(reader.Seek(70000));      // starts reading again at the new place
    ASSERT_TRUE(reader.Read(bytes, 4));
    // The read started at 70000, so bytes[3] is pattern byte 70003.
    EXPECT_EQ(bytes[3], PatternByte(70003));

    failWaits = 1;
    EXPECT_FALSE(reader.Seek(5));         // waiting for the read-ahead fails the seek
    refuseStarts = true;
    EXPECT_TRUE(reader.Seek(100000));      // inside the current buffer: no read needed
    EXPECT_TRUE(reader.Read(bytes, 1));
    EXPECT_TRUE(reader.Seek(180000));
    EXPECT_FALSE(reader.Read(bytes, 1));  // no read could start: end of file
}

TEST_F(FileSystemTest, ReaderOfEmptyOrMissingFile)
{
    WriteText(At(u"empty.bin"), "");
    // The second argument true lets writers in; it does not affect reading an empty file.
    std::unique_ptr<FileHandle> empty(Fs.OpenRead(At(u"empty.bin"), true));
    ASSERT_TRUE(empty);
    uint8_t byte = 0;
    EXPECT_EQ(empty->Size(), 0);
    // An empty file opens, reports size 0, and a one-byte read fails.
    EXPECT_FALSE(empty->Read(&byte, 1));
    EXPECT_EQ(Fs.OpenRead(At(u"missing.bin"), false), nullptr);
    fs::create_directory(ToPath(At(u"folder")));
    // A folder cannot be opened for writing; the call returns null.
    EXPECT_EQ(Fs.OpenWrite(At(u"folder"), false, ShareNone), nullptr);
}

TEST_F(FileSystemTest, WriterTruncatesOrAppends)
{
    xString path = At(u"written.txt");
    {
        // false means truncate rather than append; ShareRead lets readers in while this handle is
        // open.
        std::unique_ptr<FileHandle> writer(Fs.OpenWrite(path, false, ShareRead));
        ASSERT_TRUE(writer);
        EXPECT_TRUE(writer->Write("hello", 5));
        EXPECT_EQ(writer->Tell(), 5);
        EXPECT_EQ(writer->Size(), 5);
        // Asking for Size must not move the position.
        EXPECT_EQ(writer->Tell(), 5);
        // Seeking back and writing overwrites in place: "hello" becomes "hEllo".
        EXPECT_TRUE(writer->Seek(1));
        EXPECT_TRUE(writer->Write("E", 1));
    }
    // The block has closed the writer, so its writes are on disk when the file is read.
    EXPECT_EQ(ReadText(path), "hEllo");
    {
        std::unique_ptr<FileHandle> writer(Fs.OpenWrite(path, true, ShareNone));
        ASSERT_TRUE(writer);
        // Append mode starts at the current end, 5.
        EXPECT_EQ(writer->Tell(), 5);
        EXPECT_TRUE(writer->Write(" world", 6));
    }
    EXPECT_EQ(ReadText(path), "hEllo world");
    // Opening without append empties the file even though nothing is written.
    std::unique_ptr<FileHandle> writer(Fs.OpenWrite(path, false, ShareNone));
    ASSERT_TRUE(writer);
    writer.reset();
    EXPECT_EQ(Fs.FileSize(path), 0u);
}

TEST_F(FileSystemTest, ShareModesAreEnforced)
{
    if (!WindowsSemantics)
        GTEST_SKIP() << "POSIX has no share modes";
    xString path = At(u"shared.txt");
    WriteText(path, "data");
    {
        // The writer lets readers in, so the reader's own setting decides whether it may open.
        std::unique_ptr<FileHandle> writer(Fs.OpenWrite(path, true, ShareRead));
        ASSERT_TRUE(writer);
        std::unique_ptr<FileHandle> strict(Fs.OpenRead(path, false));
        EXPECT_FALSE(strict);  // the reader does not let writers in, and one is there
        // The second argument true lets the writer stay, so this open succeeds.
        std::unique_ptr<FileHandle> lenient(Fs.OpenRead(path, true));
        EXPECT_TRUE(lenient);
    }
    {
        std::unique_ptr<FileHandle> exclusive(Fs.OpenWrite(path, true, ShareNone));
        ASSERT_TRUE(exclusive);
        // With ShareNone even a reader that lets writers in is refused.
        EXPECT_EQ(Fs.OpenRead(path, true), nullptr);
    }
    std::unique_ptr<FileHandle> reader(Fs.OpenRead(path, false));
    ASSERT_TRUE(reader);
    // The open reader keeps writers out, so the writer is refused.
    EXPECT_EQ(Fs.OpenWrite(path, false, ShareNone), nullptr);
    EXPECT_EQ(ReadText(path), "data");  // the refused writer truncated nothing
}

TEST_F(FileSystemTest, DeleteFileCheckedCases)
{
    // With the second argument false a missing file counts as deleted; with true it is a failure.
    EXPECT_TRUE(DeleteFileChecked(At(u"missing.txt"), false, false));
    EXPECT_FALSE(DeleteFileChecked(At(u"missing.txt"), true, false));
    fs::create_directory(ToPath(At(u"folder")));
    // A folder is never deleted by this call, whatever the flags.
    EXPECT_FALSE(DeleteFileChecked(At(u"folder"), true, true));
    EXPECT_TRUE(fs::is_directory(ToPath(At(u"folder"))));

    WriteText(At(u"plain.txt"), "x");
    EXPECT_TRUE(DeleteFileChecked(At(u"plain.txt"), true, false));
    EXPECT_FALSE(fs::exists(ToPath(At(u"plain.txt"))));

    WriteText(At(u"readonly.txt"), "x");
    ASSERT_TRUE(Fs.SetReadOnly(At(u"readonly.txt"), true));
    EXPECT_TRUE(Fs.IsReadOnly(At(u"readonly.txt")));
    // Only there does a read-only file resist deletion when the third argument is false.
    if (WindowsSemantics) {
        EXPECT_FALSE(DeleteFileChecked(At(u"readonly.txt"), true, false));
        EXPECT_TRUE(Fs.FileExists(At(u"readonly.txt")));
    }
    WriteText(At(u"readonly2.txt"), "x");
    ASSERT_TRUE(Fs.SetReadOnly(At(u"readonly2.txt"), true));
    // The third argument true clears the read-only flag first, so the file goes.
    EXPECT_TRUE(DeleteFileChecked(At(u"readonly2.txt"), true, true));
    EXPECT_FALSE(fs::exists(ToPath(At(u"readonly2.txt"))));
}

TEST_F(FileSystemTest, ReadOnlyFlagRoundTrips)
{
    WriteText(At(u"flag.txt"), "x");
    EXPECT_FALSE(Fs.IsReadOnly(At(u"flag.txt")));
    EXPECT_TRUE(Fs.SetReadOnly(At(u"flag.txt"), true));
    EXPECT_TRUE(Fs.IsReadOnly(At(u"flag.txt")));
    EXPECT_TRUE(Fs.GetFileInfo(At(u"flag.txt")).IsReadOnly);
    EXPECT_TRUE(Fs.SetReadOnly(At(u"flag.txt"), false));
    EXPECT_FALSE(Fs.IsReadOnly(At(u"flag.txt")));
    // A missing file reads as not read-only, and setting its flag fails.
    EXPECT_FALSE(Fs.IsReadOnly(At(u"missing.txt")));
    EXPECT_FALSE(Fs.SetReadOnly(At(u"missing.txt"), true));
}

// Strips Root from each path and sorts the names, so the order entries are found in does not
// matter.
std::vector<std::u16string> Relative(const xStringList& paths, const xString& root)
{
    std::vector<std::u16string> names;
    for (const xString& path : paths) {
        // A path outside Root is reported, printed as UTF-8.
        EXPECT_TRUE(path.StartsWith(root)) << std::string(Utf16ToUtf8(path).CStr());
        names.push_back(U16(path.Substring(root.Length())));
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(FileSystemTest, FindEntriesMatchesWildcardsWithoutRegardToCase)
{
    // Parents are created first; the last two files sit one and two levels below sub2.
    for (const char16_t* file : {u"a.txt", u"B.TXT", u"c.log", u"noext", u"sub2/d.txt", u"sub2/deeper/e.TxT"}) {
        fs::create_directories(ToPath(At(file)).parent_path());
        WriteText(At(file), "x");
    }
    // A folder whose name matches "*.txt", to show folders are listed only when asked for.
    fs::create_directory(ToPath(At(u"sub.txt")));

    // "*.*" also matches noext, which has no dot, so it lists the same as "*"; "?.LOG" finding
    // c.log shows case is ignored.
    const struct
    {
        const char16_t* pattern;
        bool files, folders, recursive;
        std::vector<std::u16string> expected;
    } cases[] = {
        {u"*.txt", true, false, false, {u"B.TXT", u"a.txt"}},
        {u"*.*", true, false, false, {u"B.TXT", u"a.txt", u"c.log", u"noext"}},
        {u"*", true, false, false, {u"B.TXT", u"a.txt", u"c.log", u"noext"}},
        {u"?.LOG", true, false, false, {u"c.log"}},
        {u"*.*", false, true, false, {u"sub.txt", u"sub2"}},
        {u"*.txt", true, true, false, {u"B.TXT", u"a.txt", u"sub.txt"}},
        {u"*.txt", true, false, true, {u"B.TXT", u"a.txt", u"sub2/d.txt", u"sub2/deeper/e.TxT"}},
        {u"*.*", false, true, true, {u"sub.txt", u"sub2", u"sub2/deeper"}},
        {u"nothing*", true, true, true, {}},
    };
    for (const auto& c : cases) {
        xStringList found;
        // The root is given with backslashes while results are compared against the forward-slash
        // Root, so results come back with "/".
        xString pattern = Root.ReplaceAll(X(u"/"), X(u"\\")) + c.pattern;
        // Recursive search also returns matches in subfolders, such as sub2/deeper.
        if (c.recursive)
            FindEntriesRecursive(found, pattern, c.files, c.folders);
        else
            FindEntries(found, pattern, c.files, c.folders);
        EXPECT_EQ(Relative(found, Root), c.expected) << std::string(Utf16ToUtf8(X(c.pattern)).CStr());
    }
}

TEST_F(FileSystemTest, TraditionalChinesePathsSurviveEveryOperation)
{
    xString folder = At(u"遊戲資料/客戶端");
    xString file = folder + u"/設定檔.txt";
    // true creates both missing levels at once.
    ASSERT_TRUE(MakeDirectory(folder, true));
    {
        std::unique_ptr<FileHandle> writer(Fs.OpenWrite(file, false, ShareNone));
        ASSERT_TRUE(writer);
        // Two characters of three UTF-8 bytes each, matching the size checked below.
        ASSERT_TRUE(writer->Write("內容", 6));
    }
    EXPECT_TRUE(fs::exists(ToPath(file)));
    EXPECT_EQ(Fs.FileSize(file), 6u);
    EXPECT_TRUE(CopyFileChecked(folder + u"/副本.txt", file));
    // Target first, then source, with both paths in Traditional Chinese.
    EXPECT_TRUE(MoveReplacing(At(u"遊戲資料/移動.txt"), folder + u"/副本.txt"));
    EXPECT_EQ(ReadText(At(u"遊戲資料/移動.txt")), "內容");

    xStringList found;
    // The recursive search finds the files at both depths below 遊戲資料.
    FindEntriesRecursive(found, At(u"遊戲資料/*.txt"), true, false);
    EXPECT_EQ(Relative(found, Root), (std::vector<std::u16string>{u"遊戲資料/客戶端/設定檔.txt", u"遊戲資料/移動.txt"}));
    EXPECT_TRUE(Fs.DeleteDirectoryTree(At(u"遊戲資料")));
    EXPECT_FALSE(fs::exists(ToPath(At(u"遊戲資料"))));
}

TEST_F(FileSystemTest, DeleteDirectoryTreeClearsReadOnlyFilesAndNestedFolders)
{
    fs::create_directories(ToPath(At(u"tree/a/b")));
    WriteText(At(u"tree/a/b/file.txt"), "x");
    WriteText(At(u"tree/top.txt"), "x");
    ASSERT_TRUE(Fs.SetReadOnly(At(u"tree/a/b/file.txt"), true));

    // RemoveDirectory removes only an empty folder, so a full tree is refused.
    EXPECT_FALSE(Fs.RemoveDirectory(At(u"tree")));  // not empty
    // The tree holds a read-only file two levels down, and the delete still succeeds.
    EXPECT_TRUE(Fs.DeleteDirectoryTree(At(u"tree")));
    EXPECT_FALSE(fs::exists(ToPath(At(u"tree"))));
    // Deleting a tree that is gone counts as success.
    EXPECT_TRUE(Fs.DeleteDirectoryTree(At(u"tree")));  // already gone
}

TEST_F(FileSystemTest, DeleteDirectoryTreeDoesNotFollowLinksOutOfTheTree)
{
    fs::create_directories(ToPath(At(u"outside")));
    WriteText(At(u"outside/precious.txt"), "keep");
    fs::create_directories(ToPath(At(u"tree")));
    if (!fixture::MakeFolderLink(At(u"tree/link"), At(u"outside")))
        GTEST_SKIP() << "this system makes no folder link here";
    // With a trailing slash the path still reports the link itself.
    EXPECT_TRUE(Fs.IsLink(At(u"tree/link/")));
    WriteText(At(u"tree/own.txt"), "x");

    // Wine 8 cannot remove a Unix link to a folder (RemoveDirectoryW answers "not empty"), so there
    // the tree keeps its link; Windows and POSIX remove the link itself.
    const bool removed = Fs.DeleteDirectoryTree(At(u"tree"));
    EXPECT_TRUE(removed || Fs.IsLink(At(u"tree/link")));
    EXPECT_FALSE(Fs.FileExists(At(u"tree/own.txt")));
    // The file behind the link keeps its content, so the delete did not descend through the link.
    EXPECT_EQ(ReadText(At(u"outside/precious.txt")), "keep");
}

TEST_F(FileSystemTest, CopyDirectoryTreeCopiesNestedFilesAndHonoursOverwrite)
{
    fs::create_directories(ToPath(At(u"from/sub/empty")));
    WriteText(At(u"from/one.txt"), "one");
    WriteText(At(u"from/sub/two.txt"), "two");
    fs::create_directories(ToPath(At(u"to")));
    WriteText(At(u"to/one.txt"), "existing");

    // Without overwrite an existing file is kept, but missing files and the empty folder are
    // copied.
    EXPECT_TRUE(Fs.CopyDirectoryTree(At(u"to"), At(u"from"), false));
    EXPECT_EQ(ReadText(At(u"to/one.txt")), "existing");
    EXPECT_EQ(ReadText(At(u"to/sub/two.txt")), "two");
    EXPECT_TRUE(fs::is_directory(ToPath(At(u"to/sub/empty"))));

    // Trailing slashes on both paths are accepted; with overwrite the existing file is replaced.
    EXPECT_TRUE(Fs.CopyDirectoryTree(At(u"to/"), At(u"from/"), true));
    EXPECT_EQ(ReadText(At(u"to/one.txt")), "one");
    // A missing source folder fails the copy.
    EXPECT_FALSE(Fs.CopyDirectoryTree(At(u"to"), At(u"missing"), true));
}

TEST_F(FileSystemTest, WalkFilesEntersOnlyTheFoldersTheCallbackChooses)
{
    fs::create_directories(ToPath(At(u"walk/in/deep")));
    fs::create_directories(ToPath(At(u"walk/out")));
    WriteText(At(u"walk/in/deep/f.txt"), "x");
    WriteText(At(u"walk/out/g.txt"), "x");

    xStringList seen;
    // The callback's return decides whether a folder is entered: "out" is reported but not
    // entered, so g.txt never appears.
    Fs.WalkFiles(At(u"walk"), [&](const xString& path, bool isFolder) {
        seen.PushBack(path);
        return isFolder && !path.EndsWith(X(u"/out"));
    });
    // The walk's own root is not reported, only the entries below it.
    EXPECT_EQ(Relative(seen, Root),
              (std::vector<std::u16string>{u"walk/in", u"walk/in/deep", u"walk/in/deep/f.txt", u"walk/out"}));

    uint64_t totalSize = 0;
    // Every folder is entered, so both one-byte files count: 1 + 1 = 2.
    Fs.WalkFilesWithInfo(At(u"walk"), [&](const xString&, const FileInfo& info) {
        if (!info.IsFolder)
            totalSize += info.Size;
        return true;
    });
    EXPECT_EQ(totalSize, 2u);
}

TEST_F(FileSystemTest, ModifiedTimeRoundTripsForFilesOnly)
{
    WriteText(At(u"dated.txt"), "x");
    fs::create_directory(ToPath(At(u"folder")));
    const int64_t ticks = 638000000000000000LL;  // a day in 2022, in whole seconds
    EXPECT_TRUE(Fs.SetModifiedTime(At(u"dated.txt"), ticks));
    EXPECT_EQ(Fs.GetModifiedTime(At(u"dated.txt")), ticks);
    // Only files take a modified time: a folder and a missing path are refused.
    EXPECT_FALSE(Fs.SetModifiedTime(At(u"folder"), ticks));
    EXPECT_FALSE(Fs.SetModifiedTime(At(u"missing.txt"), ticks));
    // A freshly written file has a positive access time.
    EXPECT_GT(Fs.GetAccessTime(At(u"dated.txt")), 0);
}

TEST_F(FileSystemTest, StoredSpellingFollowsTheDisk)
{
    fs::create_directories(ToPath(At(u"MixedCase")));
    WriteText(At(u"MixedCase/File.TXT"), "x");
    xString asked = At(u"mixedcase/file.txt");
    // Each existing part is rewritten to its on-disk case.
    EXPECT_EQ(U16(Fs.GetStoredSpelling(asked)), U16(At(u"MixedCase/File.TXT")));
    // A missing last part keeps its spelling; the existing parts before it are corrected.
    EXPECT_EQ(U16(Fs.GetStoredSpelling(At(u"mixedcase/new.txt"))), U16(At(u"MixedCase/new.txt")));
}

TEST(WellKnownFolders, AreAbsoluteFolderPathsWithForwardSlashes)
{
    const xString& module = ModulePath();
    const xString& folder = LauncherFolder();
    ASSERT_FALSE(module.IsEmpty());
    // The program name with or without the .exe suffix, covering both platforms.
    EXPECT_TRUE(module.EndsWith(X(u"FileSystemTests")) || module.EndsWith(X(u"FileSystemTests.exe")));
    EXPECT_TRUE(folder.EndsWith(X(u"/")));
    // The launcher folder is the start of the module path.
    EXPECT_EQ(module.Substring(0, folder.Length()), folder);
    // No backslash remains in the module path, even on Windows.
    EXPECT_EQ(module.Find(X(u"\\")), xString::NotFound);
    EXPECT_TRUE(AppDataFolder().EndsWith(X(u"/")));
    EXPECT_TRUE(GetFileSystem().DirectoryExists(folder));
}

TEST(LauncherVersionTest, ReadsTheBuildVersion)
{
    ReadLauncherVersion();
    if (WindowsSemantics) {
        // The test program carries no version resource: both values stay as they were.
        EXPECT_EQ(LauncherVersion, 0u);
        EXPECT_TRUE(LauncherVersionText.IsEmpty());
        return;
    }
    uint32_t expected = ((KORVANE_VERSION_MAJOR * 100 + KORVANE_VERSION_MINOR) * 100 + KORVANE_VERSION_PATCH) * 100 +
                        KORVANE_VERSION_TWEAK;
    EXPECT_EQ(LauncherVersion, expected);
    // The text is the same number in decimal.
    EXPECT_EQ(Utf16ToUtf8(LauncherVersionText), xNarrowString(std::to_string(expected).c_str()));
}

TEST(LauncherFileSystemTest, MakeRelativeStripsTheFirstMatchingRoot)
{
    LauncherFileSystem fs;
    EXPECT_EQ(fs.MakeRelative(X(u"C:/Game/x.txt")), X(u"C:/Game/x.txt"));  // empty roots match all
    fs.Roots[0] = X(u"C:/Game/");
    fs.Roots[1] = X(u"D:/Other/");
    fs.Roots[2] = X(u"C:/");
    fs.Roots[3] = X(u"E:/");
    // Matching ignores case, and roots are tried in index order, so C:/Game/ wins over C:/.
    EXPECT_EQ(fs.MakeRelative(X(u"c:/game/資料/x.txt")), X(u"資料/x.txt"));
    // No earlier root matches, so Roots[2] ("C:/") is stripped.
    EXPECT_EQ(fs.MakeRelative(X(u"C:/Elsewhere/y")), X(u"Elsewhere/y"));
    // No root matches, and the result is empty.
    EXPECT_TRUE(fs.MakeRelative(X(u"F:/z")).IsEmpty());
    EXPECT_EQ(fs.MakeRelativeNarrow(X(u"D:/Other/資料")), xNarrowString("資料"));
}

}  // namespace
