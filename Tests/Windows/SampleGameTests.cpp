// The sample game Tolvar.exe as the launcher meets it: started with a container window's handle
// and the login text, it must record what it received, report its window (1214) and readiness
// (1216) to the container, end on WM_CLOSE with 1215, and ignore close requests when switched to.
#include "Engine/Common/Windows/Win32Owners.h"
#include "Launcher/Game/GameMessages.h"
#include "Engine/Common/FileSystem.h"
#include "Support/BuildTreePath.h"
#include "Support/PackageFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using fixture::TempFolder;
using fixture::X;

const xString kSignedGame = BuildTreePath(KORVANE_SAMPLE_GAME);
constexpr DWORD kStartLimitMs = 60000;  // a loaded machine starts Wine programs slowly

struct GameMessage
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<GameMessage> ReceivedMessages;

LRESULT CALLBACK ContainerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= kGameWindowMessage && message <= kGameReadyMessage)
        ReceivedMessages.push_back({message, wParam, lParam});
    return DefWindowProcW(window, message, wParam, lParam);
}

// A stand-in for the launcher's container window: a borderless popup of the game area's size.
HWND CreateContainer()
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = ContainerProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"KorvaneTestContainer";
    RegisterClassExW(&windowClass);
    return CreateWindowExW(0, L"KorvaneTestContainer", L"3dWin",
                           WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 40, 30, 1366, 768, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Dispatches this thread's messages until the condition holds or the time is up.
bool PumpUntil(const std::function<bool()>& condition, DWORD limitMs)
{
    ULONGLONG end = GetTickCount64() + limitMs;
    for (;;)
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (condition())
            return true;
        if (GetTickCount64() >= end)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

const GameMessage* FindMessage(UINT message)
{
    for (const GameMessage& received : ReceivedMessages)
        if (received.message == message)
            return &received;
    return nullptr;
}

// The game copied into a client-like folder (Traditional Chinese in its path) and started as the
// launcher starts it.
class SampleGameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ReceivedMessages.clear();
        Game_ = Folder_ / "用戶端/Bin/Win32/ReleaseStatic/Tolvar.exe";
        MakeDirectory(GetPathDirectory(Game_), true);
        ASSERT_TRUE(CopyFileChecked(Game_, kSignedGame));
    }
    void TearDown() override
    {
        if (Process_ && WaitForSingleObject(Process_.Get(), 0) == WAIT_TIMEOUT)
            TerminateProcess(Process_.Get(), 0);
        if (Process_)
            WaitForSingleObject(Process_.Get(), 10000);
        SetEnvironmentVariableW(L"TOLVAR_IGNORE_CLOSE", nullptr);
    }

    void Start(const xString& arguments)
    {
        xString commandLine = xString(u"\"") + GetFileSystem().ToSystemFilePath(Game_) + u"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION started{};
        ASSERT_TRUE(CreateProcessW(nullptr, reinterpret_cast<wchar_t*>(commandLine.Data()), nullptr, nullptr, FALSE,
                                   DETACHED_PROCESS | NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &started))
            << GetLastError();
        CloseHandle(started.hThread);
        Process_.Reset(started.hProcess);
        ProcessId_ = started.dwProcessId;
    }
    bool Exited(DWORD limitMs)
    {
        return PumpUntil([&] { return WaitForSingleObject(Process_.Get(), 0) == WAIT_OBJECT_0; }, limitMs);
    }
    xString Beside(const char* name) const { return GetPathDirectory(Game_) + X(name); }

    TempFolder Folder_{"samplegame"};
    xString Game_;
    KernelHandle Process_;
    DWORD ProcessId_ = 0;
};

TEST_F(SampleGameTest, ReportsItsWindowAndReadinessToTheContainerCoversItAndEndsOnClose)
{
    HWND container = CreateContainer();
    ASSERT_NE(container, nullptr);
    xString handle = xString::Printf(u"%llu", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(container)));
    Start(handle + u" sid=501,uid=玩家");
    ASSERT_TRUE(PumpUntil([] { return FindMessage(kGameReadyMessage) != nullptr; }, kStartLimitMs));

    // What it received, as UTF-8, beside itself.
    EXPECT_EQ(fixture::ReadText(Beside("Tolvar.args.txt")), std::string(Utf16ToUtf8(handle).CStr()) + " sid=501,uid=玩家");

    // 1214 first, with the game's own window; then 1216, no parameters.
    ASSERT_EQ(ReceivedMessages.size(), 2u);
    EXPECT_EQ(ReceivedMessages[0].message, kGameWindowMessage);
    EXPECT_EQ(ReceivedMessages[0].lParam, 0);
    EXPECT_EQ(ReceivedMessages[1].message, kGameReadyMessage);
    EXPECT_EQ(ReceivedMessages[1].wParam, 0u);
    EXPECT_EQ(ReceivedMessages[1].lParam, 0);
    HWND game = reinterpret_cast<HWND>(ReceivedMessages[0].wParam);
    ASSERT_TRUE(IsWindow(game));
    DWORD owner = 0;
    GetWindowThreadProcessId(game, &owner);
    EXPECT_EQ(owner, ProcessId_);

    // It lies over the container, owned by it, and follows when the launcher places, hides and
    // shows the container (the launcher never touches the game's window).
    EXPECT_EQ(GetWindow(game, GW_OWNER), container);
    auto coversContainer = [&] {
        RECT own{}, target{};
        GetWindowRect(game, &own);
        GetWindowRect(container, &target);
        return IsWindowVisible(game) && EqualRect(&own, &target);
    };
    EXPECT_TRUE(PumpUntil(coversContainer, 5000));
    MoveWindow(container, 10, 20, 900, 500, TRUE);
    EXPECT_TRUE(PumpUntil(coversContainer, 5000));
    ShowWindow(container, SW_HIDE);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(game); }, 5000));
    ShowWindow(container, SW_SHOWNOACTIVATE);
    EXPECT_TRUE(PumpUntil(coversContainer, 5000));

    ASSERT_TRUE(PostMessageW(game, WM_CLOSE, 0, 0));
    EXPECT_TRUE(PumpUntil([] { return FindMessage(kGameEndedMessage) != nullptr; }, 10000));
    ASSERT_TRUE(Exited(10000));
    DWORD code = 1;
    GetExitCodeProcess(Process_.Get(), &code);
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(IsWindow(game));
    DestroyWindow(container);
}

TEST_F(SampleGameTest, IgnoresCloseRequestsWhenSwitchedToByAFileOrTheEnvironment)
{
    for (bool byFile : {true, false})
    {
        SCOPED_TRACE(byFile ? "switch file beside the game" : "environment variable");
        ReceivedMessages.clear();
        if (byFile)
            ASSERT_TRUE(fixture::WriteText(Beside("Tolvar.ignore-close"), ""));
        else
            SetEnvironmentVariableW(L"TOLVAR_IGNORE_CLOSE", L"1");
        HWND container = CreateContainer();
        Start(xString::Printf(u"%llu", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(container))) +
              u" sid=1");
        ASSERT_TRUE(PumpUntil([] { return FindMessage(kGameReadyMessage) != nullptr; }, kStartLimitMs));
        HWND game = reinterpret_cast<HWND>(FindMessage(kGameWindowMessage)->wParam);

        ASSERT_TRUE(PostMessageW(game, WM_CLOSE, 0, 0));
        ASSERT_TRUE(PostMessageW(game, WM_CLOSE, 0, 0));
        EXPECT_FALSE(Exited(2000));
        EXPECT_EQ(FindMessage(kGameEndedMessage), nullptr);
        EXPECT_TRUE(IsWindow(game));
        EXPECT_EQ(fixture::ReadText(Beside("Tolvar.log.txt")),
                  "started in a container\r\nclose request ignored\r\nclose request ignored\r\n");

        TerminateProcess(Process_.Get(), 0);
        WaitForSingleObject(Process_.Get(), 10000);
        DestroyWindow(container);
        GetFileSystem().DeleteFile(Beside("Tolvar.ignore-close"));
        SetEnvironmentVariableW(L"TOLVAR_IGNORE_CLOSE", nullptr);
    }
}

struct OwnWindowSearch
{
    DWORD processId;
    HWND found;
};

BOOL CALLBACK MatchOwnWindow(HWND window, LPARAM context)
{
    auto* search = reinterpret_cast<OwnWindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    if (owner == search->processId && wcscmp(name, L"TolvarGame") == 0 && IsWindowVisible(window))
    {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The game's top-level window, once it shows one.
HWND FindOwnWindow(DWORD processId)
{
    OwnWindowSearch search{processId, nullptr};
    EnumWindows(MatchOwnWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST_F(SampleGameTest, WithoutALiveContainerItShowsAWindowOfItsOwn)
{
    HWND gone = CreateContainer();
    xString goneHandle = xString::Printf(u"%llu", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(gone)));
    DestroyWindow(gone);
    for (const xString& arguments : {xString(u"0 sid=501,uid=7"), goneHandle + u" sid=501,uid=7"})
    {
        SCOPED_TRACE(Utf16ToUtf8(arguments).CStr());
        ReceivedMessages.clear();
        Start(arguments);
        HWND own = nullptr;
        ASSERT_TRUE(PumpUntil([&] { return (own = FindOwnWindow(ProcessId_)) != nullptr; }, kStartLimitMs));
        EXPECT_EQ(GetWindow(own, GW_OWNER), nullptr);
        EXPECT_EQ(fixture::ReadText(Beside("Tolvar.args.txt")), std::string(Utf16ToUtf8(arguments).CStr()));
        ASSERT_TRUE(PostMessageW(own, WM_CLOSE, 0, 0));
        EXPECT_TRUE(Exited(10000));
        EXPECT_TRUE(ReceivedMessages.empty());
    }
}

}  // namespace
