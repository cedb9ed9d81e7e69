// Starting the game as the launcher does: only the pinned publisher's validly signed game starts,
// and the command line quotes a path with spaces and Traditional Chinese names.
#include "Engine/Common/FileSystem.h"
#include "Engine/Common/Windows/Win32Owners.h"
#include "Launcher/Game/Windows/GameProcess.h"
#include "Support/BuildTreePath.h"
#include "Support/PackageFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using fixture::TempFolder;
using fixture::X;

const xString kSignedGame = BuildTreePath(KORVANE_SAMPLE_GAME);
const xString kFixtures = BuildTreePath(KORVANE_SIGNATURE_FIXTURES) + u"\\";
const xString kUnsignedGame = BuildTreePath(KORVANE_TEST_SIGNING_DIR) + u"\\Tolvar.unsigned.exe";

// The file's text once it exists (the game writes it when it starts), or empty after a minute.
std::string WaitForText(const xString& path)
{
    for (int i = 0; i < 600; ++i) {
        KernelHandle file(CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      0, nullptr));
        char buffer[256] = {};
        DWORD read = 0;
        if (file && ReadFile(file.Get(), buffer, sizeof(buffer) - 1, &read, nullptr) && read > 0)
            return std::string(buffer, read);
        Sleep(100);
    }
    return std::string();
}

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
    const xString gameFolder = folder.Path() + u"遊戲 客戶端/";
    ASSERT_TRUE(MakeDirectory(gameFolder, true));
    const xString game = gameFolder + u"Tolvar.exe";
    ASSERT_TRUE(CopyFileChecked(game, kSignedGame));
    GameStart start = StartVerifiedGame(game, xString(u"0 sid=501,uid=7"), ConfiguredPublisher());
    ASSERT_TRUE(start.Process) << start.WhyNot.CStr();
    EXPECT_EQ(WaitForText(GetFileSystem().ToSystemFilePath(gameFolder + u"Tolvar.args.txt")), "0 sid=501,uid=7");
    EndGame(start.Process);
}

TEST(GameLaunch, CreateGameProcessFailsWithoutAFile)
{
    TempFolder folder("game launch missing");
    const xString missing = GetFileSystem().ToSystemFilePath(folder.Path() + u"沒有.exe");
    EXPECT_FALSE(CreateGameProcess(missing, xString(u"1 "), nullptr));
}
