// The resource downloader against nginx (well-behaved) and the stub server (misbehaving): what
// lands on disk and in memory for each kind of answer.
#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"
#include "Support/LogCapture.h"
#include "Support/ProgramRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint64_t BlobSize = 3 * 1024 * 1024 + 123;  // make_downloader_files.py
constexpr uint64_t StubSize = 100000;                 // stub_server.py

// Byte i of every served binary file.
std::vector<uint8_t> Pattern(uint64_t size)
{
    std::vector<uint8_t> bytes(size);
    for (uint64_t i = 0; i < size; ++i)
        bytes[i] = uint8_t((i * 31 + 7) % 256);
    return bytes;
}

using fixture::Env;

xNarrowString Nginx(const std::string& path)
{
    return xNarrowString((Env("KORVANE_TEST_HTTP_URL") + "/downloader/" + path).c_str());
}

xNarrowString Stub(const std::string& path)
{
    return xNarrowString((Env("KORVANE_TEST_STUB_URL") + path).c_str());
}

std::vector<uint8_t> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string AsText(const xNarrowString& text)
{
    return std::string(text.Begin(), text.End());
}

class DownloaderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(Env("KORVANE_TEST_HTTP_URL").empty()) << "run through CTest (the HTTP fixture)";
        SetDownloadTimeouts(DownloadTimeouts{5, 2});
    }

    // The log lines so far, each as its label and message (the time stamp cut off).
    std::vector<std::string> LogLines() const { return Log_.Lines(); }
    bool Logged(const std::string& line) const { return Log_.Logged(line); }

    // The names of the files in the folder, sorted.
    std::vector<std::string> Entries() const { return fixture::ListFolder(FolderText_); }

    // A folder of its own per test, with Traditional Chinese in its name, and the launcher log.
    fixture::TempFolder Folder{"下載測試"};
    const xString FolderText_ = Folder.Path();
    const fs::path Folder_ = fs::path(std::u16string(FolderText_.Begin(), FolderText_.End()));
    fixture::LogCapture Log_;
};

TEST_F(DownloaderTest, TextGivesTheFirstLineAndTextAllTheWholeBody)
{
    struct Case
    {
        const char* File;
        const char* Line;
        const char* Body;
    } cases[] = {{"version-crlf.txt", "1.0.3", "1.0.3\r\nxyz\r\n"}, {"version-lf.txt", "1.0.3", "1.0.3\nxyz"}};
    for (const Case& c : cases) {
        EXPECT_EQ(AsText(DownloadText(Nginx(c.File))), c.Line) << c.File;
        EXPECT_EQ(AsText(DownloadTextAll(Nginx(c.File))), c.Body) << c.File;
    }
    // A text is at most one read of 2047 bytes.
    EXPECT_EQ(DownloadTextAll(Nginx("blob.bin")).Length(), 2047u);
    // An error page is not a text.
    EXPECT_EQ(AsText(DownloadText(Nginx("missing.txt"))), "");
    EXPECT_EQ(AsText(DownloadTextAll(Nginx("missing.txt"))), "");
    EXPECT_EQ(AsText(DownloadText(xNarrowString("http://127.0.0.1:1/nothing-listens.txt"))), "");
    EXPECT_EQ(AsText(DownloadText(xNarrowString("not a url"))), "");
}

TEST_F(DownloaderTest, EveryRequestNamesTheAgent)
{
    EXPECT_EQ(AsText(DownloadTextAll(Stub("/agent"))), "OrrDownload");
}

// The publisher's verify command asks sizes this way: status and length, no log line.
TEST_F(DownloaderTest, HeadRequestTellsStatusAndLengthWithTheAgentName)
{
    struct Case
    {
        xNarrowString Url;
        int Status;
        int64_t Size;
    } const cases[] = {
        {Nginx("blob.bin"), 200, int64_t(BlobSize)},
        {Stub("/needagent/blob.bin"), 200, int64_t(StubSize)},  // refused to other agents
        {Stub("/nolength/blob.bin"), 200, -1},
        {Nginx("missing.bin"), 404, -2},  // -2: whatever the error page's length is
        {xNarrowString("http://127.0.0.1:1/nothing-listens.bin"), 0, -1},
    };
    for (const Case& c : cases) {
        RemoteFileInfo info = QueryRemoteFile(c.Url);
        EXPECT_EQ(info.Status, c.Status) << c.Url.CStr();
        if (c.Size != -2) {
            EXPECT_EQ(info.Size, c.Size) << c.Url.CStr();
        }
    }
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(DownloaderTest, HttpsChecksTheServerCertificate)
{
    // The TLS stub's certificate is self-signed: a client that checks it ends the connection
    // during or right after the handshake, before any request (plain HTTP would be refused as
    // "HTTP_REQUEST" instead).
    std::string before = AsText(DownloadTextAll(Stub("/tls-log")));
    xNarrowString url((Env("KORVANE_TEST_STUB_TLS_URL") + "/agent").c_str());
    EXPECT_EQ(AsText(DownloadTextAll(url)), "");
    std::string after = AsText(DownloadTextAll(Stub("/tls-log")));
    ASSERT_GT(after.size(), before.size()) << "nothing reached the TLS port";
    std::string events = after.substr(before.size());
    EXPECT_EQ(events.find("request"), std::string::npos) << events;
    EXPECT_EQ(events.find("HTTP_REQUEST"), std::string::npos) << events;
    EXPECT_EQ(events.find("WRONG_VERSION_NUMBER"), std::string::npos) << events;
}

TEST_F(DownloaderTest, WholeFileReplacesTheOldOneAndCountsEveryByte)
{
    WriteAll(Folder_ / "blob.bin", "an older copy");
    std::atomic<uint64_t> progress{12345};
    uint64_t size = 0;
    DownloadFileTo(FolderText_, Nginx("blob.bin"), &progress, &size);
    EXPECT_EQ(size, BlobSize);
    EXPECT_EQ(progress.load(), BlobSize);
    EXPECT_TRUE(ReadAll(Folder_ / "blob.bin") == Pattern(BlobSize));
    EXPECT_EQ(Entries(), std::vector<std::string>{"blob.bin"});
    std::vector<std::string> expected = {
        "Log:      downloading " + AsText(Nginx("blob.bin")),
        "Log:      file size: 3145851",
        "Log:      file created: blob.bin.td",
        "Log:      Finished BLock, start pos: 0, end pos: 3145850.",
        "Log:      renaming blob.bin.td to blob.bin",
        "Log:      file : blob.bin finish.",
    };
    EXPECT_EQ(LogLines(), expected);
}

TEST_F(DownloaderTest, HeadAndGetBothNameTheAgent)
{
    DownloadFileTo(FolderText_, Stub("/needagent/blob.bin"), nullptr, nullptr);
    EXPECT_TRUE(ReadAll(Folder_ / "blob.bin") == Pattern(StubSize));
}

TEST_F(DownloaderTest, EmptyFileIsMovedIntoPlace)
{
    uint64_t size = 99;
    DownloadFileTo(FolderText_, Nginx("empty.bin"), nullptr, &size);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(Entries(), std::vector<std::string>{"empty.bin"});
    EXPECT_EQ(fs::file_size(Folder_ / "empty.bin"), 0u);
    EXPECT_TRUE(Logged("Log:      Finished BLock, start pos: 0, end pos: 18446744073709551615."));
}

TEST_F(DownloaderTest, LockedTemporaryNameFallsBackToANumberedOne)
{
    fs::create_directory(Folder_ / "blob.bin.td");  // cannot be opened as a file
    DownloadFileTo(FolderText_, Nginx("blob.bin"), nullptr, nullptr);
    EXPECT_TRUE(ReadAll(Folder_ / "blob.bin") == Pattern(BlobSize));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"blob.bin", "blob.bin.td"}));
}

TEST_F(DownloaderTest, NothingIsWrittenWhenNoFileCanBeCreatedOrNamed)
{
    // A folder that does not exist: every temporary name fails, a bounded number of times.
    std::u16string missing = (Folder_ / "missing").u16string() + u"/";
    DownloadFileTo(xString(missing.c_str()), Nginx("blob.bin"), nullptr, nullptr);
    EXPECT_FALSE(fs::exists(Folder_ / "missing"));
    // A URL ending in "/" that the server answers has no file name.
    DownloadFileTo(FolderText_, Stub("/listing/"), nullptr, nullptr);
    EXPECT_TRUE(Logged("Error:    Get file name failed."));
    // A missing file (404) and a server without Content-Length leave nothing behind.
    DownloadFileTo(FolderText_, Nginx("missing.bin"), nullptr, nullptr);
    DownloadFileTo(FolderText_, Stub("/nolength/blob.bin"), nullptr, nullptr);
    EXPECT_TRUE(Entries().empty());
}

TEST_F(DownloaderTest, FailedTransferKeepsTheTemporaryFileAndTheOldFinalFile)
{
    const char* urls[] = {"/short/blob.bin", "/stall/blob.bin"};  // ends early; stalls (time-out)
    for (const char* url : urls) {
        WriteAll(Folder_ / "blob.bin", "old");
        std::atomic<uint64_t> progress{0};
        DownloadFileTo(FolderText_, Stub(url), &progress, nullptr);
        EXPECT_LT(progress.load(), StubSize) << url;
        EXPECT_EQ(Entries(), (std::vector<std::string>{"blob.bin", "blob.bin.td"})) << url;
        std::vector<uint8_t> kept = ReadAll(Folder_ / "blob.bin");
        EXPECT_EQ(std::string(kept.begin(), kept.end()), "old") << url;
        EXPECT_EQ(fs::file_size(Folder_ / "blob.bin.td"), StubSize) << url << ": made full size at once";
    }
    std::vector<std::string> lines = LogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Error:    read data failed"), 2);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("renaming") != std::string::npos; }),
              0);
}

TEST_F(DownloaderTest, ServerIgnoringRangeStillGivesTheAskedBytes)
{
    DownloadFileTo(FolderText_, Stub("/ignorerange/blob.bin"), nullptr, nullptr);
    EXPECT_TRUE(ReadAll(Folder_ / "blob.bin") == Pattern(StubSize));

    // The whole body comes; the bytes before the range are skipped and the rest is not taken.
    ByteVector bytes;
    std::atomic<uint64_t> received{0};
    EXPECT_EQ(DownloadRangeToBuffer(Stub("/ignorerange/blob.bin"), 100, 50, bytes, &received), FetchResult::Complete);
    ASSERT_EQ(bytes.Size(), 50u);
    std::vector<uint8_t> whole = Pattern(StubSize);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), whole.begin() + 100));
    EXPECT_EQ(received.load(), 50u);
}

TEST_F(DownloaderTest, RangeFillsExactlyTheBytesAskedFor)
{
    std::vector<uint8_t> whole = Pattern(BlobSize);
    struct Case
    {
        uint64_t Start;
        uint64_t Length;
    } cases[] = {{100, 50}, {0, 1}, {BlobSize - 10, 10}, {1024 * 1024 - 3, 2 * 1024 * 1024}, {0, BlobSize}};
    for (const Case& c : cases) {
        ByteVector bytes;
        std::atomic<uint64_t> received{7};
        DownloadRangeToBuffer(Nginx("blob.bin"), c.Start, c.Length, bytes, &received);
        EXPECT_EQ(received.load(), 7 + c.Length) << c.Start;
        ASSERT_EQ(bytes.Size(), c.Length) << c.Start;
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), whole.begin() + c.Start)) << c.Start;
    }
    EXPECT_TRUE(Logged("Log:      start position: 100   block end: 149  finish."));
    std::vector<std::string> lines = LogLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Log:      file buffer complete"), 1);  // the whole file
}

TEST_F(DownloaderTest, RangeWithoutLengthOrFileLeavesTheBufferAlone)
{
    const xNarrowString urls[] = {Stub("/nolength/blob.bin"), Nginx("missing.bin")};
    for (const xNarrowString& url : urls) {
        ByteVector bytes;
        bytes.PushBack(42);
        std::atomic<uint64_t> received{0};
        DownloadRangeToBuffer(url, 0, 10, bytes, &received);
        ASSERT_EQ(bytes.Size(), 1u) << url.Begin();
        EXPECT_EQ(bytes[0], 42);
        EXPECT_EQ(received.load(), 0u);
    }
}

}  // namespace
