#pragma once
// The game window host's geometry without a window: the frame's metrics, the game area the
// container covers, where the container goes on the screen, the zones for the pointer, what a
// double click on the top bar does, and what the boss key or a tray click does with the host.
#include "Engine/Common/xWindowRules.h"

#include <cstdint>

// Measured from the frame pictures: top bar height, side border width, bottom bar height.
struct GameFrameMetrics
{
    int32_t Top = 0;
    int32_t Side = 0;
    int32_t Bottom = 0;
};

// The window rectangle a restore goes back to when nothing was maximised before.
inline constexpr xRect kInitialRestoreRect{0, 0, 1380, 820};
// The size the container is created with, before the first placement.
inline constexpr int32_t kContainerWidth = 1366, kContainerHeight = 768;
// The resize border's width on every side (corners are that square).
inline constexpr int32_t kResizeBorder = 8;

// The game area in window coordinates for a window of outer size width x height: inside the
// borders and bars, or below the top bar alone when maximised.
xRect GameAreaRect(int32_t width, int32_t height, bool maximized, const GameFrameMetrics& metrics);

// The container's rectangle on the screen for a window whose rectangle is `window`.
xRect ContainerScreenRect(const xRect& window, bool maximized, const GameFrameMetrics& metrics);

// The zone of point (x, y) relative to the window's top-left corner. A point in a visible button
// is client; a maximised host has neither resize borders nor a caption.
xWindowZone GameHostHitTest(int32_t x, int32_t y, int32_t width, int32_t height, bool maximized, bool inButton,
                            const GameFrameMetrics& metrics);

// A double click at height y (window coordinates) toggles maximise only on the top bar outside
// the buttons.
bool DoubleClickTogglesMaximize(int32_t y, bool inButton, const GameFrameMetrics& metrics);

enum class GameWindowToggle : int32_t
{
    Hide,             // shown: hide host, container and game (and show the balloon)
    Show,             // hidden: show it as it was
    ShowAndMaximize,  // hidden and minimised while maximised
    ShowAndRestore,   // hidden and minimised while not maximised
};

// The boss key's and the tray click's common reaction.
GameWindowToggle ChooseGameWindowToggle(bool shown, bool minimized, bool maximized);
