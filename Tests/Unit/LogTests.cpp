/*
 * Checks the engine log that start-up creates: each line's timestamp and ten-character level
 * label, which levels and categories reach which files, truncation on a new start, long lines kept
 * whole, lines from concurrent threads, the next instance's file name, the fallback folder, and
 * the console colour tables. The LogTest fixture points the global GEngineContext at its own
 * context before each test, so KLOG and LogPrintf find it, and it clears the global after deleting
 * the output. A test sets context flags such as SingleLogFile or NoLogFile and then calls OpenLog,
 * which creates the output and its devices. The files are read back through fixture helpers.
 */
#include "Engine/Common/xEngineContext.h"
#include "Engine/Common/xLog.h"
#include "Engine/Common/xLogDevices.h"
#include "Support/TestFiles.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

// "[2026-12-14 17:05:07.25] ": 25 characters, digits where the template has "9".
constexpr size_t TimestampLength = 25;

// Compares each of the 25 characters starting at position at with the template. A '9' there
// accepts any digit; every other character must match exactly.
bool StartsWithTimestamp(const std::string& text, size_t at = 0)
{
    const char* const shape = "[9999-99-99 99:99:99.99] ";
    // The length check comes first, so the loop never reads past the end of a shorter line.
    if (text.size() < at + TimestampLength)
        return false;
    for (size_t i = 0; i < TimestampLength; ++i) {
        char c = text[at + i];
        if (shape[i] == '9' ? (c < '0' || c > '9') : c != shape[i])
            return false;
    }
    return true;
}

// The line without its timestamp, or "<no timestamp>" when it does not start with one.
std::string AfterTimestamp(const std::string& line)
{
    return StartsWithTimestamp(line) ? line.substr(TimestampLength) : "<no timestamp>";
}

using fixture::Exists;
using fixture::ReadText;

std::vector<std::string> Lines(const std::string& text)
{
    return fixture::SplitLines(text);
}

// A log set up as start-up does it, in a folder whose name holds Traditional Chinese characters.
class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // AppName is the log's base path without an extension, in UTF-8. LogFile adds the category
        // suffix and ".txt" to the same base.
        Context.AppName = Utf16ToUtf8(Folder / "啟動器");
        // KLOG reaches the log through this global, so it must point at the fixture's context
        // before any test logs.
        GEngineContext = &Context;
    }
    void TearDown() override
    {
        // The output is closed before the global is cleared. Deleting a null pointer does nothing,
        // so tests that already called CloseLog tear down without trouble.
        CloseLog();
        GEngineContext = nullptr;
    }

    void OpenLog(bool singleFile)
    {
        // The context's flags are set before the output and its devices are created.
        Context.SingleLogFile = singleFile ? 1 : 0;
        Context.Log = CreateLogOutput();
        CreateLogDevices(Context.Log);
    }
    void CloseLog()
    {
        delete Context.Log;
        Context.Log = nullptr;
    }
    xString LogFile(const char16_t* suffix = u"") const { return Folder.Path() + u"啟動器" + suffix + u".txt"; }
    std::string MainLog() const { return ReadText(LogFile()); }

    fixture::TempFolder Folder{"log"};
    xEngineContext Context;
};

TEST_F(LogTest, LinesCarryTimestampAndTenCharacterLabel)
{
    OpenLog(true);
    KLOG("hello %d %s", 5, "世界");
    KLOG_ERROR("failed: %s", "reason");
    // The second argument 1 asks for a timestamp; the line below with 0 starts directly at its
    // label.
    LogPrintf(Context.Log, 1, LogLevelWarning, 0, 0, 0, "careful");
    LogPrintf(Context.Log, 1, LogLevelCritical, 0, 0, 0, "fatal");
    LogPrintf(Context.Log, 0, LogLevelLog, 0, 0, 0, "no time");

    std::vector<std::string> lines = Lines(MainLog());
    ASSERT_EQ(lines.size(), 5u);
    // Labels are padded to ten characters: "Log:" gets six spaces and "Critical:" gets one.
    const char* const expected[] = {"Log:      hello 5 世界", "Error:    failed: reason", "Warning:  careful",
                                    "Critical: fatal"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(AfterTimestamp(lines[i]), expected[i]);
    EXPECT_EQ(lines[4], "Log:      no time");
}

TEST_F(LogTest, NewlineIsAddedOnlyWhereMissing)
{
    OpenLog(true);
    // A message that already ends in a newline gets no second one, so no blank line appears.
    KLOG("ends with newline\n");
    KLOG("%s", "");
    KLOG("after empty");
    std::string text = MainLog();
    EXPECT_EQ(text.find("\n\n"), std::string::npos);
    // The empty message leaves its prefix without a line end; the next line follows it directly.
    std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 2u) << text;
    EXPECT_EQ(AfterTimestamp(lines[0]), "Log:      ends with newline");
    EXPECT_EQ(AfterTimestamp(lines[1]).substr(0, 10), "Log:      ");
    // The second line holds the empty message's timestamp and label, then the next message's own
    // timestamp and label. Stripping twice reaches "after empty".
    EXPECT_EQ(AfterTimestamp(AfterTimestamp(lines[1]).substr(10)), "Log:      after empty");
    EXPECT_EQ(text.back(), '\n');
}

TEST_F(LogTest, LevelsBelowTwoAndAboveFiveReachNoFile)
{
    OpenLog(true);
    // Only levels 2 to 5 are written; 0, 1, 6, 7 and −1 leave nothing in the file.
    for (int level : {0, 1, 6, 7, -1})
        LogPrintf(Context.Log, 1, level, 0, 0, 0, "level %d", level);
    KLOG("visible");
    std::vector<std::string> lines = Lines(MainLog());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("visible"), std::string::npos);
}

TEST_F(LogTest, CategoryFilesWhenSingleFileIsClear)
{
    OpenLog(false);
    LogPrintf(Context.Log, 1, LogLevelLog, 3, 0, 0, "physics");
    LogPrintf(Context.Log, 1, LogLevelLog, 5, 0, 0, "user");
    // Category 9 has no file of its own, so its line lands in the main file only.
    LogPrintf(Context.Log, 1, LogLevelLog, 9, 0, 0, "unknown category");
    KLOG("main");

    // With SingleLogFile clear, all six files are opened at start, even those no line reached.
    for (const char16_t* suffix : {u"", u"_fs", u"_rd", u"_phy", u"_ui", u"_user"})
        EXPECT_TRUE(Exists(LogFile(suffix))) << Utf16ToUtf8(xString(suffix)).CStr();
    EXPECT_EQ(Context.Log->FileDevice->Files.Size(), 6u);
    std::vector<std::string> main = Lines(MainLog());
    // The main file gets every line in the order written, category lines included.
    ASSERT_EQ(main.size(), 4u);
    EXPECT_NE(main[0].find("physics"), std::string::npos);
    EXPECT_NE(main[2].find("unknown category"), std::string::npos);
    std::vector<std::string> physics = Lines(ReadText(LogFile(u"_phy")));
    ASSERT_EQ(physics.size(), 1u);
    EXPECT_NE(physics[0].find("physics"), std::string::npos);
    EXPECT_EQ(Lines(ReadText(LogFile(u"_user"))).size(), 1u);
    EXPECT_TRUE(Exists(LogFile(u"_fs")));
    // _fs exists but is empty, since no line had its category.
    EXPECT_EQ(ReadText(LogFile(u"_fs")), "");
}

TEST_F(LogTest, SingleFileOpensOnlyTheMainFile)
{
    OpenLog(true);
    LogPrintf(Context.Log, 1, LogLevelLog, 3, 0, 0, "physics");
    EXPECT_FALSE(Exists(LogFile(u"_phy")));
    // With SingleLogFile set, the category line goes to the main file and no category file is
    // opened.
    EXPECT_EQ(Context.Log->FileDevice->Files.Size(), 1u);
    EXPECT_EQ(Lines(MainLog()).size(), 1u);
}

TEST_F(LogTest, NoLogFileOpensNothing)
{
    // NoLogFile keeps every file closed, even with SingleLogFile clear.
    Context.NoLogFile = 1;
    OpenLog(false);
    KLOG("dropped");
    EXPECT_TRUE(Context.Log->FileDevice->Files.IsEmpty());
    EXPECT_FALSE(Exists(LogFile()));
}

TEST_F(LogTest, SecondStartTruncatesThePreviousLog)
{
    OpenLog(true);
    KLOG("first run");
    CloseLog();
    OpenLog(true);
    // Opening again empties the previous run's file at once, before anything is logged.
    EXPECT_EQ(MainLog(), "");
    KLOG("second run");
    std::string text = MainLog();
    EXPECT_EQ(text.find("first run"), std::string::npos);
    EXPECT_NE(text.find("second run"), std::string::npos);
}

TEST_F(LogTest, LongMessagesAreWrittenWhole)
{
    OpenLog(true);
    // The 5003-character message must come out whole on one line.
    std::string big(5000, 'x');
    big += "end";
    KLOG("%s", big.c_str());
    std::vector<std::string> lines = Lines(MainLog());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(AfterTimestamp(lines[0]), "Log:      " + big);
}

TEST_F(LogTest, LinesOfConcurrentThreadsNeverMix)
{
    OpenLog(false);
    const int threads = 8;
    const int linesEach = 300;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t, linesEach] {
            for (int i = 0; i < linesEach; ++i)
                LogPrintf(GEngineContext->Log, 1, LogLevelLog, t % 2 ? 1 : 0, 0, 0, "thread %d line %d %s", t, i,
                          std::string(size_t(100 + (i % 50)), char('a' + t)).c_str());
        });
    for (std::thread& worker : workers)
        worker.join();

    std::vector<std::string> lines = Lines(MainLog());
    EXPECT_EQ(lines.size(), size_t(threads * linesEach));
    for (const std::string& line : lines) {
        std::string rest = AfterTimestamp(line);
        int thread = -1;
        int index = -1;
        char tail[200] = "";
        // %199s fits the 200-byte tail buffer, and the longest tail is 149 characters.
        ASSERT_EQ(std::sscanf(rest.c_str(), "Log:      thread %d line %d %199s", &thread, &index, tail), 3) << line;
        ASSERT_TRUE(thread >= 0 && thread < threads) << line;
        EXPECT_EQ(std::string(tail), std::string(size_t(100 + index % 50), char('a' + thread))) << line;
    }
    // Four odd threads × 300 lines gives 1200 lines in the _fs file.
    EXPECT_EQ(Lines(ReadText(LogFile(u"_fs"))).size(), size_t(threads / 2 * linesEach));
}

// A second process with the same log name must not empty the first one's log: it writes the next
// instance's file. Two devices in one process stand in for the two launchers (the lock is taken
// per open file on both systems).
TEST_F(LogTest, SecondInstanceTakesTheNextNameAndLeavesTheFirstWhole)
{
    Context.SingleLogFile = 1;
    OpenLog(true);
    KLOG("first instance");
    // A second file device on the same base opens while the first still holds the main file, so it
    // takes the next instance's name.
    xLogDeviceFile second(Utf8ToUtf16(Context.AppName), 1, 0);
    second.OpenFiles();
    // Written straight through the device, the text lands with no timestamp or label.
    second.Serialize("", LogLevelLog, 0, 0, 0, "second instance\n");

    // The first instance after the main file is named with the suffix 0.
    EXPECT_EQ(second.Name, Folder.Path() + u"啟動器0");
    ASSERT_EQ(Lines(MainLog()).size(), 1u);
    EXPECT_EQ(AfterTimestamp(Lines(MainLog())[0]), "Log:      first instance");
    EXPECT_EQ(ReadText(LogFile(u"0")), "second instance\n");
}

// A folder where no log can be made (a read-only install folder) falls back to the other base.
TEST_F(LogTest, UnwritableFolderFallsBackToTheDataFolderLog)
{
    // These nested folders do not exist, so the main base fails and the device uses
    // FallbackAppName.
    Context.AppName = Utf16ToUtf8(Folder / "missing/deeper/Launcher");
    Context.FallbackAppName = Utf16ToUtf8(Folder / "OrrLauncher");
    OpenLog(true);
    KLOG("kept");
    ASSERT_NE(Context.Log->FileDevice, nullptr);
    // The device's Name is the base it settled on, without ".txt".
    EXPECT_EQ(Context.Log->FileDevice->Name, Folder.Path() + u"OrrLauncher");
    EXPECT_EQ(AfterTimestamp(Lines(ReadText(Folder / "OrrLauncher.txt"))[0]), "Log:      kept");
}

TEST(LogFileNames, InstancesAndCategoriesOfOneBase)
{
    struct Case { const char16_t* Name; bool IsLog; };
    // A log file of the base is the base, then optional instance digits, then an optional known
    // category suffix, then ".txt". Letter case is ignored, as "launcher0.TXT" shows.
    const Case cases[] = {{u"Launcher.txt", true}, {u"launcher0.TXT", true}, {u"Launcher12_fs.txt", true},
                          {u"Launcher_user.txt", true}, {u"Launcher.log", false}, {u"Launcher_x.txt", false},
                          {u"LauncherNotes.txt", false}, {u"MyLauncher.txt", false}, {u"Launcher.txt.bak", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsLogFileOf(xString(c.Name), xString(u"Launcher")), c.IsLog) << Utf16ToUtf8(xString(c.Name)).CStr();
    EXPECT_EQ(LogInstanceBase(xString(u"L"), 0), xString(u"L"));
    // Instance 0 keeps the bare base and instance 3 gets the suffix 2, so instance n adds n − 1.
    EXPECT_EQ(LogInstanceBase(xString(u"L"), 3), xString(u"L2"));
}

// Before start-up made the log, and for an output without devices, log calls return without
// writing anything anywhere.
TEST(LogWithoutContext, CallsAreSkipped)
{
    fixture::TempFolder folder("nolog");
    GEngineContext = nullptr;
    // With no context at all, the call returns at once.
    KLOG("nothing %d", 1);
    xEngineContext context;
    context.AppName = Utf16ToUtf8(folder / "啟動器");
    GEngineContext = &context;
    // A context without a Log writes nothing either.
    KLOG_ERROR("still nothing");
    // CreateLogDevices given a null output creates nothing.
    CreateLogDevices(nullptr);
    xLogOutput empty;
    // An output with no devices drops the line.
    LogPrintf(&empty, 1, LogLevelError, 0, 0, 0, "dropped");
    GEngineContext = nullptr;
    EXPECT_EQ(context.Log, nullptr);
    EXPECT_EQ(empty.FileDevice, nullptr);
    // The folder stays empty, so none of these calls created a log file.
    EXPECT_TRUE(fixture::ListFolder(folder.Path()).empty()) << "no log file was opened";
}

TEST(LogConsoleColours, FollowTheLevelAndColourTables)
{
    // ConsoleLevelAttribute looks its two arguments up in fixed tables. −1 means the console
    // attribute is left as it is.
    EXPECT_EQ(ConsoleLevelAttribute(2, 0), 8);
    EXPECT_EQ(ConsoleLevelAttribute(0, 4), 5);
    EXPECT_EQ(ConsoleLevelAttribute(1, 2), 3);
    EXPECT_EQ(ConsoleLevelAttribute(2, 5), 2);
    EXPECT_EQ(ConsoleLevelAttribute(2, 3), -1);  // unchanged
    EXPECT_EQ(ConsoleLevelAttribute(3, 3), 14);
    EXPECT_EQ(ConsoleLevelAttribute(4, 0), 12);
    EXPECT_EQ(ConsoleLevelAttribute(5, 1), 73);
    EXPECT_EQ(ConsoleColourAttribute(1, 0), 15);
    EXPECT_EQ(ConsoleColourAttribute(2, 2), 0);
    EXPECT_EQ(ConsoleColourAttribute(17, 3), 15 | 16);
    EXPECT_EQ(ConsoleColourAttribute(0, 17), 15 | 240);
}

}  // namespace
