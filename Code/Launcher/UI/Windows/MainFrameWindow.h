#pragma once
// The main frame: background, minimise and close buttons, the portal buttons, the login page's
// place (the web page host attaches through WebPageSlot) and the tray icon (both made after the
// frame's first paint by its owner). The other windows are reached through WindowsAround.
#include "Engine/Common/BackgroundTask.h"
#include "Launcher/UI/Windows/SkinWindow.h"
#include "Launcher/UI/Windows/SpeedCapWindow.h"
#include "Launcher/UI/Windows/TrayIcon.h"
#include "Launcher/UI/Windows/WindowsAround.h"

#include <memory>

class MainFrameWindow : public SkinWindow
{
public:
    explicit MainFrameWindow(WindowsAround& around);
    ~MainFrameWindow() override;  // removes the tray icon

    bool Create(const xString& name) override;  // the layout and the saved speed cap
    // Adds the tray icon (once the frame's first paint is out); false, logged, when it fails.
    bool AddTrayIcon();
    bool OnButtonClick(SkinButton& button) override;
    // The login page's call: "login" stores and parses the argument text, hides this window and
    // shows the loading window, which then selects the client version (on the next frame, outside
    // the browser's call).
    void OnWebInvoke(const xStringList& list) override;
    bool OnRawMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnClose() override;
    void Show() override;  // also brings it to the foreground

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
    WindowsAround& Around;
    TrayIcon Tray_;
    std::unique_ptr<SpeedCapWindow> SpeedCap;
    BackgroundTask Cleaning;
};
