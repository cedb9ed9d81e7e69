// Starting the game as the launcher does: only the pinned publisher's validly signed game starts,
// and the command line quotes a path with spaces and Traditional Chinese names.
#include "Engine/Common/FileSystem.h"
#include "Engine/Common/Windows/Win32Owners.h"
#include "Launcher/Game/GameLaunch.h"
#include "Launcher/Game/Windows/GameProcess.h"
#include "Support/BuildTreePath.h"
#include "Support/LogCapture.h"
#include "Support/PackageFixture.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace {

using fixture::TempFolder;
using fixture::X;

// The sample game as built and signed; the tests start it in place or copy it to other folders
// first.
const xString kSignedGame = BuildTreePath(KORVANE_SAMPLE_GAME);
// The trailing backslash lets each case append a bare fixture file name.
const xString kFixtures = BuildTreePath(KORVANE_SIGNATURE_FIXTURES) + u"\\";
// The unsigned build of the same game, so a refusal here can only come from the missing signature.
const xString kUnsignedGame = BuildTreePath(KORVANE_TEST_SIGNING_DIR) + u"\\Tolvar.unsigned.exe";

// The file's text once it exists (the game writes it when it starts), or empty after a minute.
std::string WaitForText(const xString& path)
{
    // 600 tries with 100 ms between them gives the minute named above.
    for (int i = 0; i < 600; ++i) {
        // FILE_SHARE_WRITE lets the read succeed while the game still holds the file open for
        // writing.
        KernelHandle file(CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      0, nullptr));
        // One byte is kept back and the buffer starts zeroed, so at most 1023 bytes are returned
        // and longer text comes back cut short.
        char buffer[1024] = {};
        DWORD read = 0;
        // A file that exists but is still empty counts as not yet written, and polling goes on.
        if (file && ReadFile(file.Get(), buffer, sizeof(buffer) - 1, &read, nullptr) && read > 0)
            return std::string(buffer, read);
        Sleep(100);
    }
    return std::string();
}

// Login texts that a raw command line would split, join or reinterpret.
const char16_t* const kHostileLoginTexts[] = {
    u"sid=501,uid=7",
    u"",
    u"sid:1 uid:2",
    u"say \"hi\" and \"bye",
    u"\"",
    u"back\\\"slash\\\\\" end\\",
    u"C:\\dir\\ \\\\",
    u"a&b|c>d %PATH% ^x",
    u"\t tab  two  spaces ",
    u"𠀋玩家😀",
};

// Splits by CommandLineToArgvW's rules, which a started program's argument list follows; the
// program path is the first element. If the call fails, the list is null and the result is empty.
std::vector<std::u16string> SplitLikeTheSystem(const xString& commandLine)
{
    std::vector<std::u16string> arguments;
    int count = 0;
    LPWSTR* list = CommandLineToArgvW(Wide(commandLine), &count);
    for (int i = 0; list != nullptr && i < count; ++i)
        arguments.push_back(std::u16string(reinterpret_cast<const char16_t*>(list[i])));
    LocalFree(list);
    return arguments;
}

// Waits up to ten seconds after terminating, so the next step does not run beside a game that is
// still ending.
void EndGame(const KernelHandle& process)
{
    TerminateProcess(process.Get(), 0);
    WaitForSingleObject(process.Get(), 10000);
}

}  // namespace

TEST(GameLaunch, OnlyThePublishersSignedGameStarts)
{
    struct Case
    {
        const char* Name;
        xString Path;
        bool Refused;
    };
    // Refused is true only where the signature check rejected the file; the missing file fails for
    // another reason, yet still starts nothing and gives a reason.
    const Case refused[] = {
        {"unsigned", kUnsignedGame, true},
        {"signed under a CA nobody trusts", kFixtures + u"signed-by-other-publisher.exe", true},
        {"signed by another certificate of the trusted CA", kFixtures + u"signed-by-colleague.exe", true},
        {"missing", kFixtures + u"no-such-game.exe", false},
    };
    for (const Case& c : refused) {
        GameStart start = StartVerifiedGame(c.Path, xString(u"0 sid=1"), ConfiguredPublisher());
        EXPECT_FALSE(start.Process) << c.Name;
        EXPECT_EQ(start.Refused, c.Refused) << c.Name;
        EXPECT_FALSE(start.WhyNot.IsEmpty()) << c.Name;
    }

    // The signed game, copied where the path has spaces and Chinese names: it starts with exactly
    // the arguments given.
    TempFolder folder("game launch");
    // A space and Traditional Chinese names in the folder test the path's quoting;
    // ToSystemFilePath turns it into a system path for the Win32 calls.
    const xString gameFolder = folder.Path() + u"遊戲 客戶端/";
    ASSERT_TRUE(MakeDirectory(gameFolder, true));
    const xString game = gameFolder + u"Tolvar.exe";
    ASSERT_TRUE(CopyFileChecked(game, kSignedGame));
    GameStart start = StartVerifiedGame(game, xString(u"0 sid=501,uid=7"), ConfiguredPublisher());
    ASSERT_TRUE(start.Process) << start.WhyNot.CStr();
    // The game writes its command line to Tolvar.args.txt beside itself, so the text must match
    // the arguments given, character for character.
    EXPECT_EQ(WaitForText(GetFileSystem().ToSystemFilePath(gameFolder + u"Tolvar.args.txt")), "0 sid=501,uid=7");
    EndGame(start.Process);
}

TEST(GameLaunch, TheLoginTextIsOneArgumentAsTheSystemReadsIt)
{
    // The space and Chinese name in the path would split the first argument unless it is quoted.
    const xString exe(u"C:\\Program Files\\遊戲\\Tolvar.exe");
    for (const char16_t* text : kHostileLoginTexts) {
        // The expected split is exactly the path, "4242" and the text unchanged, even for the
        // empty text and the lone quote.
        const std::vector<std::u16string> split =
            SplitLikeTheSystem(FormatGameCommandLine(exe, FormatGameArguments(4242, xString(text))));
        ASSERT_EQ(split.size(), 3u) << fixture::N(xString(text));
        EXPECT_EQ(split[0], std::u16string(exe.Begin(), exe.End()));
        EXPECT_EQ(split[1], u"4242");
        EXPECT_EQ(split[2], std::u16string(text)) << fixture::N(xString(text));
    }
}

TEST(GameLaunch, TheSampleGameReceivesTheLoginTextAsOneArgument)
{
    TempFolder folder("game arguments");
    const xString game = folder.Path() + u"Tolvar.exe";
    ASSERT_TRUE(CopyFileChecked(game, kSignedGame));
    // The game writes each argument it received on its own line.
    const xString received = GetFileSystem().ToSystemFilePath(folder.Path() + u"Tolvar.argv.txt");
    for (const char16_t* text : kHostileLoginTexts) {
        // Deleting the file first keeps WaitForText from reading the previous case's file.
        DeleteFileW(Wide(received));
        GameStart start = StartVerifiedGame(game, FormatGameArguments(0, xString(text)), ConfiguredPublisher());
        ASSERT_TRUE(start.Process) << start.WhyNot.CStr();
        // For "sid=501,uid=7" the file must read "0\nsid=501,uid=7\n".
        EXPECT_EQ(WaitForText(received), "0\n" + fixture::N(xString(text)) + "\n");
        EndGame(start.Process);
    }
}

TEST(GameLaunch, AGameThatAnnouncedItsEndGetsItsGracePeriod)
{
    struct Case
    {
        const char* Name;
        bool EndsByItself;  // within the grace period
        const char* Logged;
        DWORD ExitCode;
    };
    const Case cases[] = {
        {"ends by itself", true, "Log:      The game process ended within its grace period", 7},
        {"still runs", false, "Log:      The game process was terminated after its grace period", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fixture::LogCapture log;
        GameStart start = StartVerifiedGame(kSignedGame, xString(u"0 sid=1"), ConfiguredPublisher());
        ASSERT_TRUE(start.Process) << start.WhyNot.CStr();
        // start.Process is moved into EndGameProcessAfterGrace below, so a duplicate lets the test
        // still wait on the game and read its exit code.
        HANDLE watched = nullptr;
        ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), start.Process.Get(), GetCurrentProcess(), &watched, 0, FALSE,
                                    DUPLICATE_SAME_ACCESS));
        KernelHandle ours(watched);
        EndGameProcessAfterGrace(std::move(start.Process), 2);
        EXPECT_TRUE(log.Logged("Log:      The game announced its end; it has 2 s to finish before it is terminated"));
        // A 500 ms wait that times out shows the game was not ended at once, well inside its 2 s
        // grace.
        EXPECT_EQ(WaitForSingleObject(ours.Get(), 500), DWORD(WAIT_TIMEOUT)) << "not terminated at once";
        if (c.EndsByItself)
            TerminateProcess(ours.Get(), 7);  // stands for the game's own end
        ASSERT_EQ(WaitForSingleObject(ours.Get(), 60000), DWORD(WAIT_OBJECT_0));
        // The log line can come after the process has ended, so it is polled for up to ten
        // seconds.
        for (int i = 0; i < 100 && !log.Logged(c.Logged); ++i)
            Sleep(100);
        EXPECT_TRUE(log.Logged(c.Logged)) << log.Text();
        // Set to 99 beforehand so that a failed GetExitCodeProcess shows up as a mismatch with
        // either expected code.
        DWORD code = 99;
        GetExitCodeProcess(ours.Get(), &code);
        EXPECT_EQ(code, c.ExitCode);
    }
}

TEST(GameLaunch, CreateGameProcessFailsWithoutAFile)
{
    TempFolder folder("game launch missing");
    const xString missing = GetFileSystem().ToSystemFilePath(folder.Path() + u"沒有.exe");
    EXPECT_FALSE(CreateGameProcess(missing, xString(u"1 "), nullptr));
}
