// Who owns which window, and what reaches whom: each message its own window's object, pages go before the window they belong to, a
// page that could not be made leaves the others on their own rectangles, each page takes the keys
// of its own windows from the message loop, each game container reports to its own host, and the
// update splash is the one loading window the main windows use after a given-up update. The
// frame's repair of a shift release the windows never saw. The main frame paints before the
// loading window, its page and the tray icon are made.
#include "Engine/Common/Windows/xApplication.h"
#include "Launcher/Core/LauncherPlatform.h"
#include "Launcher/Core/PendingSelection.h"
#include "Launcher/Game/GameMessages.h"
#include "Launcher/Game/Windows/GameWindowHost.h"
#include "Launcher/LauncherShared/Module/Package/ResourcePack.h"
#include "Launcher/UI/Windows/LoadingWindow.h"
#include "Launcher/UI/Windows/MainFrameWindow.h"
#include "Launcher/UI/Windows/SkinGraphics.h"
#include "Launcher/UI/Windows/UiLauncherWindows.h"

#include "Support/Windows/SkinTestApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class WindowOwnership : public testing::Test
{
protected:
    static void SetUpTestSuite() { StartSkinTestApplication(); }
    void TearDown() override
    {
        SetWebPageFactory(nullptr);
        Pages().clear();
    }

    // What the fake pages saw.
    struct PageRecord
    {
        HWND Owner = nullptr;
        RECT LastMove = {};
        bool OwnerAliveAtDestruction = false;
        bool Destroyed = false;
    };
    static std::vector<std::shared_ptr<PageRecord>>& Pages()
    {
        static std::vector<std::shared_ptr<PageRecord>> pages;
        return pages;
    }

    class FakePage : public WebPageSlot
    {
    public:
        explicit FakePage(std::shared_ptr<PageRecord> record) : Record(std::move(record)) {}
        ~FakePage() override
        {
            Record->OwnerAliveAtDestruction = IsWindow(Record->Owner) != FALSE;
            Record->Destroyed = true;
        }
        void Show() override {}
        void Hide() override {}
        void Navigate(const xString&) override {}
        void MoveTo(int32_t x, int32_t y, int32_t width, int32_t height) override
        {
            Record->LastMove = RECT{x, y, x + width, y + height};
        }

    private:
        std::shared_ptr<PageRecord> Record;
    };

    // Makes a page for every element but the first, which "fails" as a host that could not be
    // made does.
    static std::unique_ptr<WebPageSlot> AllButFirstPage(SkinWindow& owner, const SkinWebPageElement& element)
    {
        if (element.PosX == 10)
            return nullptr;
        auto record = std::make_shared<PageRecord>();
        record->Owner = owner.GetHandle();
        Pages().push_back(record);
        return std::make_unique<FakePage>(record);
    }

    static SkinLayout TwoPageLayout()
    {
        SkinLayout layout;
        layout.Window.XDesiredPositionOnScreen = 100;
        layout.Window.YDesiredPositionOnScreen = 80;
        layout.Window.WidthDesiredOnScreen = 400;
        layout.Window.HeightDesiredOnScreen = 300;
        layout.Window.Title = xString(u"Two pages");
        layout.WebPages.PushBack(SkinWebPageElement{10, 20, 100, 50});
        layout.WebPages.PushBack(SkinWebPageElement{200, 120, 150, 90});
        return layout;
    }

    struct SizeSearch
    {
        int32_t Width, Height;
        int Count = 0;
    };

    // A window procedure's convention (stdcall on 32-bit), which a lambda cannot carry.
    static BOOL CALLBACK CountIfSized(HWND window, LPARAM data)
    {
        auto* found = reinterpret_cast<SizeSearch*>(data);
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        wchar_t className[64] = {};
        GetClassNameW(window, className, 64);
        RECT rect = {};
        GetWindowRect(window, &rect);
        if (process == GetCurrentProcessId() && std::wstring(className) == kAppWindowClass &&
            rect.right - rect.left == found->Width && rect.bottom - rect.top == found->Height)
            ++found->Count;
        return TRUE;
    }

    // The process's top-level "OrrWindow" windows of the size (the skins share one title).
    static int CountWindowsSized(int32_t width, int32_t height)
    {
        SizeSearch search{width, height, 0};
        EnumWindows(&CountIfSized, reinterpret_cast<LPARAM>(&search));
        return search.Count;
    }
};

TEST_F(WindowOwnership, EachMessageReachesTheObjectOfItsOwnWindowAndNoneAfterIt)
{
    struct Counting : xAppWindow
    {
        int Closes = 0, Moves = 0;
        void OnClose() override { ++Closes; }
        void OnMove(int32_t, int32_t) override { ++Moves; }
    };
    xWindowDefinition definition;
    definition.WidthDesiredOnScreen = 120;
    definition.HeightDesiredOnScreen = 90;
    auto first = std::make_unique<Counting>();
    Counting second;
    ASSERT_TRUE(first->CreateNative(*GApplication, definition));
    ASSERT_TRUE(second.CreateNative(*GApplication, definition));
    EXPECT_FALSE(second.CreateNative(*GApplication, definition)) << "one native window per object";

    SendMessageW(second.GetHandle(), WM_CLOSE, 0, 0);
    SendMessageW(second.GetHandle(), WM_CLOSE, 0, 0);
    SendMessageW(first->GetHandle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(first->Closes, 1);
    EXPECT_EQ(second.Closes, 2);

    // The object going takes its window with it, and nothing reaches the object from there on.
    const HWND firstHandle = first->GetHandle();
    first.reset();
    EXPECT_FALSE(IsWindow(firstHandle));

    // A window the system destroyed leaves its object without a handle, not with a stale one.
    const HWND secondHandle = second.GetHandle();
    DestroyWindow(secondHandle);
    EXPECT_FALSE(second.HasWindow());
    const int moves = second.Moves;
    SendMessageW(secondHandle, WM_MOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(second.Moves, moves);
}

TEST_F(WindowOwnership, PagesGoWhileTheirOwnerWindowStillExists)
{
    SetWebPageFactory(&AllButFirstPage);
    HWND handle = nullptr;
    {
        SkinWindow window;
        ASSERT_TRUE(window.CreateFromLayout(TwoPageLayout(), xString(u"TwoPages")));
        window.MakePages();
        handle = window.GetHandle();
        ASSERT_EQ(Pages().size(), 1u);
    }
    EXPECT_TRUE(Pages()[0]->Destroyed);
    EXPECT_TRUE(Pages()[0]->OwnerAliveAtDestruction) << "a page destroyed after its owner window";
    EXPECT_FALSE(IsWindow(handle));
}

TEST_F(WindowOwnership, APageThatCouldNotBeMadeMovesNoOtherPageOntoItsRectangle)
{
    SetWebPageFactory(&AllButFirstPage);
    SkinWindow window;
    ASSERT_TRUE(window.CreateFromLayout(TwoPageLayout(), xString(u"TwoPages")));
    EXPECT_TRUE(Pages().empty()) << "pages wait until the owner asks for them";
    window.MakePages();
    window.MakePages();
    ASSERT_EQ(Pages().size(), 1u) << "made once";
    window.OnMove(0, 0);
    RECT frame = {};
    GetWindowRect(window.GetHandle(), &frame);
    const RECT& moved = Pages()[0]->LastMove;
    // The second element's rectangle, not the failed first one's.
    EXPECT_EQ(moved.left - frame.left, 200);
    EXPECT_EQ(moved.top - frame.top, 120);
    EXPECT_EQ(moved.right - moved.left, 150);
    EXPECT_EQ(moved.bottom - moved.top, 90);
}

// A key target that counts what reached it.
class CountingTarget : public xKeyTarget
{
public:
    bool PreTranslateKey(const MSG& message) override
    {
        if (message.message == WM_KEYDOWN)
            ++KeyDowns;
        return false;
    }
    int KeyDowns = 0;
};

struct PageWindows
{
    HWND Root = nullptr;
    HWND Inner = nullptr;  // where the browser's field would take keys
    PageWindows()
    {
        Root = CreateWindowExW(0, L"STATIC", L"page", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
        Inner = CreateWindowExW(0, L"STATIC", L"field", WS_CHILD, 0, 0, 10, 10, Root, nullptr, nullptr, nullptr);
    }
    ~PageWindows() { DestroyWindow(Root); }
};

TEST_F(WindowOwnership, KeysOfEachPageReachThatPageFromTheMessageLoop)
{
    PageWindows first, second;
    CountingTarget firstTarget, secondTarget;
    GApplication->AddKeyTarget(first.Root, &firstTarget);
    GApplication->AddKeyTarget(second.Root, &secondTarget);
    const auto pressIn = [](HWND window) {
        PostMessageW(window, WM_KEYDOWN, VK_TAB, 0);
        PumpWaitingMessages();
    };

    pressIn(first.Inner);
    pressIn(second.Inner);
    pressIn(second.Inner);
    EXPECT_EQ(firstTarget.KeyDowns, 1);
    EXPECT_EQ(secondTarget.KeyDowns, 2);

    // One page going takes nothing from the other.
    GApplication->RemoveKeyTarget(&firstTarget);
    pressIn(first.Inner);
    pressIn(second.Inner);
    EXPECT_EQ(firstTarget.KeyDowns, 1);
    EXPECT_EQ(secondTarget.KeyDowns, 3);
    GApplication->RemoveKeyTarget(&secondTarget);
}

TEST_F(WindowOwnership, AShiftReleaseTheWindowsNeverSawIsRepairedOnTheNextFrame)
{
    // Both shifts released together deliver one key-up: the other side still reads as held.
    GApplication->Modifiers[RightShift] = true;
    GApplication->ProcessDeferredMessages();
    EXPECT_FALSE(GApplication->Modifiers[RightShift]);
}

TEST_F(WindowOwnership, EachGameContainerReportsToItsOwnHost)
{
    NotedWindowsAround around;
    GameWindowHost first(around), second(around);
    ASSERT_TRUE(first.Create(xString(u"GameWindow")));
    ASSERT_TRUE(second.Create(xString(u"GameWindow")));

    SendMessageW(first.GetContainer(), kGameReadyMessage, 0, 0);
    EXPECT_TRUE(first.IsGameReady());
    EXPECT_FALSE(second.IsGameReady());

    SendMessageW(second.GetContainer(), kGameEndedMessage, 0, 0);
    EXPECT_TRUE(second.HasRunEnded());
    EXPECT_FALSE(first.HasRunEnded());
}

TEST_F(WindowOwnership, AGivenUpUpdateLeavesOneLoadingWindowForTheMainWindows)
{
    fixture::RecordingDesktop desktop;  // answers Cancel
    UiLauncherWindows windows(desktop);
    windows.CreateUpdateSplash();
    LoadingWindow* splash = windows.Loading();
    ASSERT_NE(splash, nullptr);
    ASSERT_TRUE(splash->HasWindow());
    const int32_t width = splash->GetDefinition().WidthDesiredOnScreen;
    const int32_t height = splash->GetDefinition().HeightDesiredOnScreen;
    windows.EndUpdateSplash();
    EXPECT_FALSE(splash->IsShown());

    windows.CreateMainWindows();
    EXPECT_EQ(windows.Loading(), splash);
    EXPECT_FALSE(splash->IsShown());
    ASSERT_NE(windows.MainFrame(), nullptr);
    EXPECT_TRUE(windows.MainFrame()->IsShown());
    EXPECT_EQ(CountWindowsSized(width, height), 1);
}

TEST_F(WindowOwnership, TheMainFrameShowsAndPaintsBeforeTheWorkItsFirstPaintDoesNotNeed)
{
    SetWebPageFactory(&AllButFirstPage);
    fixture::RecordingDesktop desktop;
    UiLauncherWindows windows(desktop);
    windows.CreateMainWindows();
    MainFrameWindow* frame = windows.MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_TRUE(windows.HasPaintedMainFrame()) << "the layered frame's picture goes out as it shows";
    EXPECT_EQ(windows.Loading(), nullptr);
    EXPECT_EQ(frame->Page(0), nullptr);
    EXPECT_EQ(frame->Tray().Marker(), 0);
    // A frame before the deferred work changes nothing of it, and keeps a selection asked for
    // meanwhile until the loading window is there to run it.
    RequestClientVersionSelection(xString(u"1.2.3"));
    windows.RunFrame(0.01f);
    EXPECT_EQ(windows.Loading(), nullptr);
    xString kept;
    ASSERT_TRUE(TakePendingSelection(kept));
    EXPECT_EQ(std::u16string(kept.Begin(), kept.End()), u"1.2.3");

    windows.BuildAfterFirstPaint();
    ASSERT_NE(windows.Loading(), nullptr);
    EXPECT_FALSE(windows.Loading()->IsShown()) << "built hidden";
    EXPECT_NE(frame->Tray().Marker(), 0);
    EXPECT_EQ(Pages().size(), 1u) << "the main frame's page (the fake fails the first element)";
    windows.BuildAfterFirstPaint();
    EXPECT_EQ(Pages().size(), 1u) << "once";
}

}  // namespace
