#pragma once
// The loading window: the bar and the status text while the client is checked and downloaded
// (normal mode) or while the launcher downloads its own update (update mode). Under the bar a
// second line tells the speed, the time left and the bytes. The player may pause a download and
// go on with it; when a run fails the window says why and offers to try again or to go back to
// the main frame. While the resource server cannot be reached and the client folder is the one
// last verified, it offers to start the game offline.
#include "Engine/Common/BackgroundTask.h"
#include "Engine/Common/UiInbox.h"
#include "Launcher/UI/Widgets/LoadingView.h"
#include "Launcher/UI/Widgets/TransferRate.h"
#include "Launcher/UI/Windows/SkinWindow.h"
#include "Launcher/UI/Windows/WindowsAround.h"

#include <memory>

class LoadingWindow : public SkinWindow
{
public:
    explicit LoadingWindow(WindowsAround& around);
    ~LoadingWindow() override;

    bool Create(const xString& name) override;  // the layout, then the bar picture and the offers
    void Show() override;                       // also brings it to the foreground
    void OnClose() override;                    // the exit question, as the main frame asks it
    bool OnButtonClick(SkinButton& button) override;
    void Tick(float seconds) override;
    void DrawContent(Gdiplus::Graphics& graphics) override;

    // Selects the client version for `requested` on a worker while this window shows the
    // connection (the window keeps answering whatever the server does); the worker's end comes
    // back through the application's queue. Remembered for a retry; a request made while one
    // runs follows it.
    void RunSelection(const xString& requested);
    bool IsSelectionRunning() const { return SelectionRunning; }
    bool IsPaused() const { return Paused; }
    const LoadingView& CurrentView() const { return View; }

private:
    // The version selection's worker ended (what it found is in the download status).
    struct SelectionEnded
    {
    };

    void RefreshView();
    void OnSelectionFinished(const SelectionEnded&);
    void ShowOffers();
    void Pause();
    void Continue();
    void PlayOffline();
    void DrawNormalMode(Gdiplus::Graphics& graphics);
    void DrawUpdateMode(Gdiplus::Graphics& graphics);

    WindowsAround& Around;
    SkinPicture Bar;  // decoded on the first drawing, like the layout's pictures
    SkinPicture UpdateBackground;
    bool BarLoaded = false;
    float LoadingTimer = 0.0f;
    LoadingView View;
    bool SelectionRunning = false;
    bool RetryRequested = false;
    xString LastRequest;
    bool HasNextRequest = false;
    xString NextRequest;
    size_t RetryButton = 0, BackButton = 0, PauseButton = 0, ResumeButton = 0, OfflineButton = 0;
    bool OfflineStartRequested = false;  // the player chose to play offline: the game starts on the next tick
    bool HasOffers = false;
    bool Paused = false;        // the player paused: the run was stopped and waits for "continue"
    TransferRate Rate;          // the download's speed, sampled on every refresh
    BackgroundTask Stopping;    // stops the check/download thread for a pause, off this thread
    UiInbox<LoadingWindow> Inbox{*this};  // the workers' results: dropped once this window went
    BackgroundTask Selection;  // last: waited for before anything else of the window goes
};
