#pragma once
// The main frame: background, minimise and close buttons, the portal buttons, the login page's
// place (the web page host attaches through WebPageSlot) and the tray icon. Its Tick drives the
// loading window and, on its first pass, the login arguments of the command line.
#include "Engine/Common/BackgroundTask.h"
#include "Launcher/UI/Windows/SkinWindow.h"
#include "Launcher/UI/Windows/SpeedCapWindow.h"
#include "Launcher/UI/Windows/TrayIcon.h"

#include <memory>

class MainFrameWindow : public SkinWindow
{
public:
    MainFrameWindow();
    ~MainFrameWindow() override;  // removes the tray icon

    bool Create(const xString& name) override;  // the layout, then the tray icon
    bool OnButtonClick(SkinButton& button) override;
    // The login page's call: "login" stores and parses the argument text, hides this window and
    // shows the loading window, which then selects the client version (on the next tick, outside
    // the browser's call).
    void OnWebInvoke(const xStringList& list) override;
    bool OnRawMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnClose() override;
    void Show() override;  // also brings it to the foreground
    void Tick(float seconds) override;

    // Asks whether to end the launcher; OK removes the tray icon and ends it with exit code 0.
    void AskToExit();
    TrayIcon& Tray() { return Tray_; }
    // The tray's "show": the launcher's window of the moment (the loading window while it is up,
    // otherwise this one) restored and in front.
    void BringLauncherBack();
    // The speed cap dialog (built on first use).
    void OpenSpeedCapDialog();

protected:
    // The frame draws only its pictures and buttons.
    xRect RedrawnContentArea(int32_t width, int32_t height) const override;

private:
    void OpenTrayMenu();
    TrayIcon Tray_;
    std::unique_ptr<SpeedCapWindow> SpeedCap;
    bool FirstTick = true;
    BackgroundTask Cleaning;
};

// Null until start-up constructs the main frame; every user tests for null.
extern MainFrameWindow* GMainFrame;
