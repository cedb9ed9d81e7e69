#include "Launcher/Core/AfterFirstPaint.h"
#include "Launcher/Core/LauncherWindows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Windows that note what the start-up asks of them; their main frame's picture reaches the
// screen on the frame `PaintedOnFrame` (counted from 1).
struct NotedWindows : LauncherWindows
{
    std::vector<std::string>& Calls;
    int PaintedOnFrame = 1;
    int Frames = 0;

    explicit NotedWindows(std::vector<std::string>& calls) : Calls(calls) {}
    void CreateApplication(void*) override { Calls.push_back("application"); }
    void CreateMainWindows() override { Calls.push_back("main frame shown"); }
    bool HasPaintedMainFrame() const override { return Frames >= PaintedOnFrame; }
    void BuildAfterFirstPaint() override { Calls.push_back("loading window, page, tray icon"); }
    void CreateUpdateSplash() override {}
    void EndUpdateSplash() override {}
    void RunFrame(float) override { Calls.push_back("frame " + std::to_string(++Frames)); }
    void RunSplashFrame(float) override {}
    bool IsBusy() const override { return false; }
    void OpenGameWindow() override {}
};

// The main frame's start as LauncherMain runs it: shown, then frames, each one first giving the
// deferred work its chance.
std::vector<std::string> StartWithPaintOnFrame(int paintedOnFrame, int frames)
{
    std::vector<std::string> calls;
    NotedWindows windows(calls);
    windows.PaintedOnFrame = paintedOnFrame;
    AfterFirstPaint afterPaint([&calls] {
        calls.push_back("desktop links");
        calls.push_back("font check");
    });
    windows.CreateMainWindows();
    for (int i = 0; i < frames; ++i) {
        afterPaint.RunOnceWhenPainted(windows);
        windows.RunFrame(0.01f);
    }
    return calls;
}

TEST(AfterFirstPaint, RunsOnceAfterTheMainFramesFirstPaintInItsOrder)
{
    // Shown and painted at once (a layered frame hands its picture over as it shows): everything
    // follows before the first tick, which may need the loading window.
    EXPECT_EQ(StartWithPaintOnFrame(0, 3),
              (std::vector<std::string>{"main frame shown", "desktop links", "font check",
                                        "loading window, page, tray icon", "frame 1", "frame 2", "frame 3"}));
    // A picture that arrives with a later frame (an opaque frame painted from its message): the
    // work waits for it.
    EXPECT_EQ(StartWithPaintOnFrame(2, 4),
              (std::vector<std::string>{"main frame shown", "frame 1", "frame 2", "desktop links", "font check",
                                        "loading window, page, tray icon", "frame 3", "frame 4"}));
    // Never painted: none of it runs.
    EXPECT_EQ(StartWithPaintOnFrame(100, 2), (std::vector<std::string>{"main frame shown", "frame 1", "frame 2"}));
}

}  // namespace
