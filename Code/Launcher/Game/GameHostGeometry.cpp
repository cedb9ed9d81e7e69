/*
 * Pure arithmetic for the game host's frame. GameAreaRect gives the area inside the bars, and
 * ContainerScreenRect shifts that area into screen coordinates. GameHostHitTest sorts a point into
 * resize borders, title bar, frame or game area. The last two functions choose the reaction to a
 * double click or to a show/hide request.
 */
#include "Launcher/Game/GameHostGeometry.h"

xRect GameAreaRect(int32_t width, int32_t height, bool maximized, const GameFrameMetrics& metrics)
{
    if (maximized)
        return xRect{0, metrics.Top, width, height};
    // Example: a 1380 x 820 window with Top 40, Side 8, Bottom 10 gives {8, 40, 1372, 810};
    // maximised, it gives {0, 40, 1380, 820}.
    return xRect{metrics.Side, metrics.Top, width - metrics.Side, height - metrics.Bottom};
}

xRect ContainerScreenRect(const xRect& window, bool maximized, const GameFrameMetrics& metrics)
{
    const xRect area = GameAreaRect(window.Width(), window.Height(), maximized, metrics);
    return xRect{window.Left + area.Left, window.Top + area.Top, window.Left + area.Right, window.Top + area.Bottom};
}

xWindowZone GameHostHitTest(int32_t x, int32_t y, int32_t width, int32_t height, bool maximized, bool inButton,
                            const GameFrameMetrics& metrics)
{
    if (inButton)
        return xWindowZone::ClientArea;
    // With kResizeBorder 8, a corner covers coordinates 0 to 7 and, on a 1380-wide window, x >=
    // 1373.
    const int32_t corner = kResizeBorder - 1;
    if (!maximized) {
        const bool left = x <= corner, right = x >= width - corner;
        const bool top = y <= corner, bottom = y >= height - corner;
        if (left && top)
            return xWindowZone::TopLeftBorder;
        if (right && top)
            return xWindowZone::TopRightBorder;
        if (left && bottom)
            return xWindowZone::BottomLeftBorder;
        if (right && bottom)
            return xWindowZone::BottomRightBorder;
        if (x < kResizeBorder)
            return xWindowZone::LeftBorder;
        if (right)
            return xWindowZone::RightBorder;
        if (y < kResizeBorder)
            return xWindowZone::TopBorder;
        if (bottom)
            return xWindowZone::BottomBorder;
        if (y < metrics.Top)
            return xWindowZone::TitleBar;
    }
    // Points on the bars or side strips that miss the game area count as client; a maximised host
    // skips the border tests and comes straight here.
    if (x <= metrics.Side || x >= width - metrics.Side || y <= metrics.Top || y >= height - metrics.Bottom)
        return xWindowZone::ClientArea;
    return xWindowZone::NotInWindow;  // the game area, covered by the container
}

bool DoubleClickTogglesMaximize(int32_t y, bool inButton, const GameFrameMetrics& metrics)
{
    return !inButton && y < metrics.Top;
}

GameWindowToggle ChooseGameWindowToggle(bool shown, bool minimized, bool maximized)
{
    // A shown host is hidden whatever its minimised state.
    if (shown)
        return GameWindowToggle::Hide;
    if (!minimized)
        return GameWindowToggle::Show;
    return maximized ? GameWindowToggle::ShowAndMaximize : GameWindowToggle::ShowAndRestore;
}
