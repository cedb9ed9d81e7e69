// The game window host watching the game under Wine: a game whose window vanishes and a game
// process that ends without a word both end the run, each with its log line. The host is built
// from the skin's pack (linked in as resource 101) and starts the signed sample game from its
// place in the client folder.
#include "Engine/Common/FileSystem.h"
#include "Engine/Common/Windows/xApplication.h"
#include "Launcher/Core/LauncherPlatform.h"
#include "Launcher/Game/GameLaunch.h"
#include "Launcher/Game/Windows/GameWindowHost.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFolder.h"
#include "Launcher/LauncherShared/Module/Package/ResourcePack.h"
#include "Launcher/UI/Windows/SkinGraphics.h"
#include "Support/BuildTreePath.h"
#include "Support/LogCapture.h"
#include "Support/Windows/SkinTestApplication.h"

#include <gtest/gtest.h>

namespace {

class GameHostWatch : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        OleInitialize(nullptr);
        ASSERT_TRUE(StartSkinGraphics());
        LoadResourcePack();
        if (GApplication == nullptr)
            GApplication = new xApplication(GetModuleHandleW(nullptr));
        const xString game = GameExecutablePath(GetPublishFolder());
        ASSERT_TRUE(MakeDirectory(GetPathDirectory(game), true));
        ASSERT_TRUE(CopyFileChecked(game, BuildTreePath(KORVANE_SAMPLE_GAME)));
    }

    // A host that started the game; its reports wait in the container's queue until pumped.
    GameWindowHost* StartedHost()
    {
        auto* host = new GameWindowHost(Around);
        EXPECT_TRUE(host->Create(xString(u"GameWindow")));
        EXPECT_TRUE(host->StartGame());
        return host;
    }

    // Ends the sample game as a crash would: no message, its window gone with its process. Only
    // this host's game: another program's game may share the display.
    static bool CrashTheGame(const GameWindowHost& host)
    {
        const DWORD id = host.GetGameProcessId();
        if (id == 0)
            return false;
        bool shown = false;
        for (int i = 0; i < 300 && !shown; ++i) {
            for (HWND window = FindWindowW(L"TolvarGame", nullptr); window != nullptr && !shown;
                 window = FindWindowExW(nullptr, window, L"TolvarGame", nullptr)) {
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                shown = owner == id;
            }
            if (!shown)
                Sleep(100);
        }
        KernelHandle process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
        return shown && process && TerminateProcess(process.Get(), 3) &&
               WaitForSingleObject(process.Get(), 30000) == WAIT_OBJECT_0;
    }

    fixture::LogCapture Log_;
    // Outlives the hosts, which the cases leave to the process's end.
    inline static NotedWindowsAround Around;
};

TEST_F(GameHostWatch, AGameProcessThatEndsWithoutAMessageEndsTheRun)
{
    GameWindowHost* host = StartedHost();
    ASSERT_TRUE(CrashTheGame(*host));
    // Its window report was never handled: only the ended process tells.
    ASSERT_EQ(host->GetGameWindow(), nullptr);
    host->Tick(0.01f);
    EXPECT_TRUE(host->HasRunEnded());
    EXPECT_TRUE(Log_.Logged("Log:      The game process has ended"));
    delete host;
}

TEST_F(GameHostWatch, AGameWindowThatVanishesEndsTheRun)
{
    GameWindowHost* host = StartedHost();
    for (int i = 0; i < 300 && host->GetGameWindow() == nullptr; ++i) {
        PumpWaitingMessages();
        Sleep(50);
    }
    ASSERT_NE(host->GetGameWindow(), nullptr);
    host->Tick(0.01f);
    EXPECT_FALSE(host->HasRunEnded()) << "a live game keeps the run";
    ASSERT_TRUE(CrashTheGame(*host));
    host->Tick(0.01f);
    EXPECT_TRUE(host->HasRunEnded());
    EXPECT_TRUE(Log_.Logged("Log:      The game's window is gone"));
    delete host;
}

}  // namespace
