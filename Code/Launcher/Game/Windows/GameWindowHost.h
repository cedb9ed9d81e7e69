#pragma once
// The frame that hosts the running game: a resizable skinned window built from "GameWindow" with
// its frame pictures, the boss key, minimise, maximise/restore and close buttons at the top right,
// and the borderless container window "3dWin" kept over its game area. The game draws into the
// container (whose handle is its first argument) and reports to it with the game messages. The
// game layer's windows own it: made when loading is done, destroyed when the game run ends.
#include "Launcher/Game/GameHostGeometry.h"
#include "Launcher/Game/GameLaunch.h"
#include "Launcher/UI/Windows/SkinWindow.h"
#include "Launcher/UI/Windows/WindowsAround.h"
#include "Engine/Common/Windows/UiOwners.h"
#include "Engine/Common/Windows/Win32Owners.h"

class GameWindowHost : public SkinWindow
{
public:
    explicit GameWindowHost(WindowsAround& around);
    ~GameWindowHost() override;  // stops a running game, destroys the container, drops the hot key

    bool Create(const xString& name) override;
    bool GetContentRect(xRect& rect) override;
    bool OnHotKey(int32_t id, LPARAM keys) override;
    bool OnMouseDoubleClick(xMouseButton button, float x, float y) override;
    bool OnSize(int32_t width, int32_t height, bool minimized) override;
    void OnMove(int32_t x, int32_t y) override;
    xWindowZone HitTest(int32_t x, int32_t y) override;
    bool OnSystemCommand(xWindowAction action) override;
    bool OnButtonClick(SkinButton& button) override;
    void OnClose() override;
    void Show() override;
    void Hide() override;
    void Maximize() override;
    void Restore() override;
    void Tick(float seconds) override;
    void DrawContent(Gdiplus::Graphics& graphics) override;

    // Starts the game once per host (after the signature check). False when it was refused or
    // could not be started: the caller ends the game run.
    bool StartGame();
    // The close button and the window's close: ask the game politely, abandon it on a second
    // request 5 to 10 s later.
    void RequestGameClose();
    // The boss key and the tray icon: hide everything, or bring it back as it was.
    void ToggleGameWindow();

    // The game messages, as the container's window procedure hands them on.
    void OnGameWindowReported(HWND gameWindow);
    void OnGameEnded() { RunEnded = EndAnnounced = true; }
    void OnGameReady() { GameReady = true; }

    // True once the game run is over (the game ended, its window went, or it was abandoned): the
    // game layer then destroys the host outside its message handling.
    bool HasRunEnded() const { return RunEnded; }
    bool IsGameReady() const { return GameReady; }
    bool IsMaximized() const { return Maximized; }
    HWND GetContainer() const { return Container.Get(); }
    HWND GetGameWindow() const { return GameWindow; }
    bool HasGameProcess() const { return Process.IsValid(); }
    DWORD GetGameProcessId() const { return Process.IsValid() ? GetProcessId(Process.Get()) : 0; }

private:
    void PlaceContainer();
    void StopGameProcess();
    void UpdateMaximizeButtons();
    bool PointInVisibleButton(int32_t x, int32_t y) const;
    xRect WindowRect() const;

    WindowsAround& Around;
    bool Maximized = false;
    bool GameReady = false;
    bool RunEnded = false;
    bool EndAnnounced = false;  // the game sent its end message: it gets its grace period
    bool StartAttempted = false;
    xRect RestoreRect = kInitialRestoreRect;
    GameFrameMetrics Metrics;  // in layout units, from the pictures
    // The metrics in the window's pixels at its scale (placement, zones).
    GameFrameMetrics PixelMetrics() const;
    SkinPicture Logo, TopPicture, BottomPicture, LeftPicture;
    WindowHandle Container;
    HWND GameWindow = nullptr;
    KernelHandle Process;
    CloseRequestTimer CloseTimer;
    size_t MaxButton = SIZE_MAX, RestoreButton = SIZE_MAX;
};
