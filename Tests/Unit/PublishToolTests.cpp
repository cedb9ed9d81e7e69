// The korvane-publish program itself: its runs, messages and exit codes.
#include "Launcher/LauncherShared/Module/Package/Checksum.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86.h"
#include "Support/BuildTreePath.h"
#include "Support/ProgramRun.h"
#include "Support/PublishFixture.h"
#include "Support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace fixture;

#ifdef KORVANE_PUBLISH_TOOL
namespace {

// Fixture that starts the built publish program as a child process. Out_ and Err_ hold only the
// latest run's output, because each Run overwrites both, so a test must check them before it calls
// Run again.
class PublishTool : public ::testing::Test
{
protected:
    // Runs the tool with the arguments (UTF-8); returns its exit code, output in Out_ and Err_.
    int Run(const std::string& arguments)
    {
        // KORVANE_PUBLISH_TOOL is the program path set by the build; without it the whole file
        // compiles to no tests.
        ProgramOutput run = RunProgram(KORVANE_PUBLISH_TOOL, arguments);
        Out_ = run.Out;
        Err_ = run.Err;
        return run.ExitCode;
    }
    // Quotes the narrow form of the path, so a folder name with spaces or non-ASCII characters
    // reaches the tool as one argument.
    std::string Quoted(const xString& path) const { return fixture::Quoted(N(path)); }
    // Paths are built under Root_. A relative name ending in a slash, as in "client/", lets
    // callers append file names with +.
    xString At(const char* relative) const { return Root_ / relative; }

    // The folder name is deliberately not ASCII, so every path passed to the tool goes through
    // quoting and UTF-8 conversion; the folder lives as long as the test.
    TempFolder Root_{"publish-測試"};
    std::string Out_;
    std::string Err_;
};

// Two runs over the same source into separate folders must give byte-identical package and
// checksum files, so the output can depend on neither timestamps nor the order files are met.
TEST_F(PublishTool, ClientRunsAreIdenticalAndKeepChineseNames)
{
    const xString source = At("\xE5\xAE\xA2\xE6\x88\xB6\xE7\xAB\xAF/");  // 客戶端
    WriteText(source + X("Data/\xE5\x9C\xB0\xE5\x9C\x96.txt"), std::string(5000, 'm'));  // 地圖.txt
    WriteText(source + X("Bin/readme.txt"), "hello");
    // A zero-length file checks that an empty entry is packed and listed with origSize 0.
    WriteText(source + X("empty.dat"), "");
    // Version 1.0.3 gives the names Startup1.0.3.pkg and Startup1.0.3.crc checked below. ASSERT
    // stops the test at a failed run and prints its error text.
    for (const char* run : {"one", "two"}) {
        ASSERT_EQ(Run("client --source " + Quoted(source) + " --version 1.0.3 --xx --out " + Quoted(At(run))), 0)
            << Err_;
    }
    for (const char* name : {"Startup1.0.3.pkg", "Startup1.0.3.crc"}) {
        std::string first = ReadText(At("one/") + X(name));
        EXPECT_FALSE(first.empty()) << name;
        EXPECT_EQ(first, ReadText(At("two/") + X(name))) << name;
    }
    // The expected list is sorted, and any temporary file left in the output folder would make the
    // lists differ.
    EXPECT_EQ(ListFolder(At("one")), (std::vector<std::string>{"Startup1.0.3.crc", "Startup1.0.3.pkg"}))
        << "no temporary file stays behind";

    // The .crc file is an Lzma86 stream wrapping an XML listing. Unpacking it checks that
    // non-ASCII names are kept as UTF-8 bytes and that each file's original size is recorded.
    std::string packed = ReadText(At("one/Startup1.0.3.crc"));
    ByteVector xml;
    ASSERT_TRUE(Lzma86Unpack(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), xml));
    std::string text(reinterpret_cast<const char*>(xml.Data()), xml.Size());
    EXPECT_NE(text.find("name=\"Data/\xE5\x9C\xB0\xE5\x9C\x96.txt\""), std::string::npos) << text;
    EXPECT_NE(text.find("name=\"empty.dat\" origSize=\"0\""), std::string::npos) << text;
}

#ifdef KORVANE_TEST_SIGNING_DIR
// The chunk file and the index do not depend on which encoding thread finishes first: a large
// file first in name order and small ones after it (packed sooner), a chunk shared by two files.
TEST_F(PublishTool, SignedClientRunsGiveTheSameChunkFileAndIndex)
{
    const xString source = At("client/");
    std::string shared;
    // A fixed seed makes the noise repeat exactly in both runs. Each step is a linear congruential
    // update, and the top byte of the state becomes the output byte.
    uint32_t seed = 7;
    auto noise = [&seed](size_t size) {
        std::string bytes(size, '\0');
        for (char& byte : bytes) {
            seed = seed * 1103515245u + 12345u;
            byte = char(seed >> 24);
        }
        return bytes;
    };
    // The same 300000 bytes are appended to every fourth small file, so those files share content
    // that can fall into a common chunk.
    shared = noise(300000);
    std::string big;
    // About 3 MiB (3 << 20 bytes) of compressible text. It is named a_big.dat so it sorts first
    // while taking longest to encode.
    while (big.size() < (3u << 20))
        big += "map tile " + std::to_string(big.size() % 9973) + ";";
    WriteText(source + X("a_big.dat"), big);
    for (int i = 0; i < 12; ++i)
        WriteText(source + X(("b_" + std::to_string(i) + ".dat").c_str()),
                  i % 4 == 0 ? noise(20000) + shared : std::string(size_t(1000 + i * 3000), char('a' + i)) + noise(70000));
    const std::string signing = std::string(KORVANE_TEST_SIGNING_DIR) + "/";
    const std::string sign = " --sign-cert " + Quoted(BuildTreePath((signing + "publisher.crt").c_str())) +
                             " --sign-key " + Quoted(BuildTreePath((signing + "publisher.key").c_str()));
    for (const char* run : {"one", "two"}) {
        const int code = Run("client --source " + Quoted(source) + " --version 2 --level 1 --out " + Quoted(At(run)) + sign);
        // A build without signing support reports "cannot sign", and then the test is skipped. Any
        // other non-zero exit still fails the test.
        if (code != 0 && Err_.find("cannot sign") != std::string::npos)
            GTEST_SKIP() << "this build of korvane-publish does not sign";
        ASSERT_EQ(code, 0) << Err_;
    }
    // Version 2 names the outputs Startup2.*, and each file is compared as a whole between the
    // runs.
    for (const char* name : {"Startup2.chk", "Startup2.idx", "Startup2.pkg"}) {
        const std::string first = ReadText(At("one/") + X(name));
        EXPECT_FALSE(first.empty()) << name;
        EXPECT_TRUE(first == ReadText(At("two/") + X(name))) << name << " differs between the runs";
    }
}
#endif

// Each case must end with its exit code and a non-empty error text. Code 2 is for bad usage or
// out-of-range option values; code 1 is for failures met while doing the work, such as a missing
// source folder or font file.
TEST_F(PublishTool, BadInputFailsWithAMessage)
{
    struct Case
    {
        std::string Arguments;
        int Code;
    } const cases[] = {
        {"", 2},
        {"frobnicate", 2},
        {"client --version 1.0 --out " + Quoted(At("out")), 2},
        {"client --source " + Quoted(At("missing")) + " --version 1.0 --out " + Quoted(At("out")), 1},
        {"client --source " + Quoted(Root_.Path()) + " --version ../1 --out " + Quoted(At("out")), 2},
        {"client --source " + Quoted(Root_.Path()) + " --version 1 --out " + Quoted(At("out")) + " --jobs 0", 2},
        {"client --source " + Quoted(Root_.Path()) + " --version 1 --out " + Quoted(At("out")) + " --level 10", 2},
        {"client --source " + Quoted(Root_.Path()) + " --version 1 --out " + Quoted(At("out")) + " --level=-1", 2},
        {"client --source " + Quoted(Root_.Path()) + " --version 1 --out " + Quoted(At("out")) + " --store --level 1", 2},
        {"versions --out " + Quoted(Root_.Path()) + " --default 1.0 --server 501", 2},
        {"versions --out " + Quoted(Root_.Path()) + " --default 1.0 --launcher-version -1", 2},
        {"font --source " + Quoted(At("simhei.ttf")) + " --out " + Quoted(At("simhei.fnt")), 1},
        {"verify --server ftp://example --version 1.0", 2},
    };
    // Err_ is checked inside the loop because the next Run replaces it.
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.Arguments), c.Code) << c.Arguments;
        EXPECT_FALSE(Err_.empty()) << c.Arguments;
    }
    // --help exits with 0 and prints its usage to standard output rather than to the error stream.
    EXPECT_EQ(Run("client --help"), 0);
    EXPECT_NE(Out_.find("--source DIR"), std::string::npos);
}

TEST_F(PublishTool, VersionsAndFontFiles)
{
    ASSERT_EQ(Run("versions --out " + Quoted(At("site")) +
                  " --default 1.2.0 --server 501=1.1.9 --server=502=1.2.1 --launcher-version 1.0.0.2"),
              0)
        << Err_;
    // The default comes first, then each server's id=version pair in the order given. Both
    // "--server X" and "--server=X" are accepted.
    EXPECT_EQ(ReadText(At("site/ClientVersionSID.txt")), "default=1.2.0,501=1.1.9,502=1.2.1\n");
    EXPECT_EQ(ReadText(At("site/LauncherVersion.txt")), "1000002\n");

    std::string font(70000, '\0');
    // A fixed pattern of 70000 bytes whose values stay below 251, so the expected checksum is the
    // same on every run.
    for (size_t i = 0; i < font.size(); ++i)
        font[i] = char(i * 7 % 251);
    WriteText(At("simhei.ttf"), font);
    ASSERT_EQ(Run("font --source " + Quoted(At("simhei.ttf")) + " --out " + Quoted(At("simhei.fnt"))), 0) << Err_;
    std::string packed = ReadText(At("simhei.fnt"));
    ByteVector unpacked;
    ASSERT_TRUE(Lzma86Unpack(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), unpacked));
    EXPECT_TRUE(SameBytes(unpacked, reinterpret_cast<const uint8_t*>(font.data()), font.size()));
    // The test expects the first byte of the packed stream to be 0, which it labels as no filter.
    EXPECT_EQ(packed[0], 0) << "no filter";
    char expected[16];
    // The tool must print the CRC-32C of the original font bytes as 0x followed by eight
    // upper-case hex digits. Those 10 characters plus the terminator fit in the 16-byte buffer.
    std::snprintf(expected, sizeof(expected), "0x%08X", Crc32c(font.data(), font.size(), 0));
    EXPECT_NE(Out_.find(expected), std::string::npos) << Out_;
}

// A pipe in the client folder can neither be packed nor read without hanging: it is refused by
// name. (POSIX: Windows folders hold no pipes.)
TEST_F(PublishTool, SourceWithAPipeIsRefusedByName)
{
    if (IsWindowsBuild())
        GTEST_SKIP() << "no pipes in Windows folders";
    ASSERT_TRUE(WriteText(At("client/readme.txt"), "hello"));
    // The pipe is made with the system mkfifo command, whose output goes to files in the temp
    // folder.
    ASSERT_EQ(RunShellCommand("mkfifo", Quoted(At("client/pipe")), N(At("mkfifo.out")), N(At("mkfifo.err"))), 0);
    // Exit code 1 marks a failure met while reading the source. The message must name the pipe by
    // its path inside the source folder.
    EXPECT_EQ(Run("client --source " + Quoted(At("client")) + " --version 1 --out " + Quoted(At("out"))), 1);
    EXPECT_NE(Err_.find("client/pipe is neither a file nor a folder"), std::string::npos) << Err_;
}

}  // namespace
#endif
