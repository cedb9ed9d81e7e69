#pragma once
// What the launcher has before it builds a skinned window, for the windows' test programs: the
// skin's graphics, its resource pack (the program carries it as resource 101) and the one native
// application.
#include "Engine/Common/Windows/xApplication.h"
#include "Launcher/LauncherShared/Module/Package/ResourcePack.h"
#include "Launcher/UI/Windows/SkinGraphics.h"
#include "Launcher/UI/Windows/WindowsAround.h"
#include "Support/RecordingDesktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The windows around a skinned window built alone: every request is only noted, in order
// ("loading", "main frame", "exit", "toggle game", "loading back", "balloon <text>"). Hosting
// says whether a game is hosted; LoadingUp whether the loading window is up to come back. What
// reaches the desktop is noted in Screen.
struct NotedWindowsAround : WindowsAround
{
    std::vector<std::string> Requests;
    bool Hosting = false;
    bool LoadingUp = false;
    fixture::RecordingDesktop Screen;
    void ShowLoadingWindow() override { Requests.push_back("loading"); }
    void ShowMainFrame() override { Requests.push_back("main frame"); }
    void AskToExit() override { Requests.push_back("exit"); }
    void ToggleGameWindow() override { Requests.push_back("toggle game"); }
    bool IsHostingGame() const override { return Hosting; }
    bool BringLoadingWindowBack() override
    {
        if (LoadingUp)
            Requests.push_back("loading back");
        return LoadingUp;
    }
    void ShowTrayBalloon(const xString& text, const xString&) override
    {
        Requests.push_back("balloon " + std::string(Utf16ToUtf8(text).CStr()));
    }
    Desktop& GetDesktop() override { return Screen; }
};

inline void StartSkinTestApplication()
{
    ASSERT_TRUE(StartSkinGraphics());
    LoadResourcePack();
    ASSERT_GT(PackedFileCount(), 0u) << "the test program carries the skin's pack as resource 101";
    if (GApplication == nullptr)
        GApplication = new xApplication(GetModuleHandleW(nullptr));
}
