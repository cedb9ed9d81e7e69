#pragma once
// Decisions of the window layer that need no window: the zones a borderless window reports for
// a point and their hit-test codes, the size limits applied to the system's tracking sizes, and
// the shape of a window's region.
#include "Engine/Common/xWindowDefinition.h"

#include <cstdint>

enum class xWindowZone : int32_t
{
    NotInWindow = 0,
    TopLeftBorder = 1,
    TopBorder = 2,
    TopRightBorder = 3,
    LeftBorder = 4,
    ClientArea = 5,
    RightBorder = 6,
    BottomLeftBorder = 7,
    BottomBorder = 8,
    BottomRightBorder = 9,
    TitleBar = 10,
    MinimizeButton = 11,
    MaximizeButton = 12,
    CloseButton = 13,
    SysMenu = 14,
};

// The system's hit-test code for a zone (HTNOWHERE .. HTSYSMENU); a value outside the zones
// counts as NotInWindow.
int32_t HitTestCodeForZone(xWindowZone zone);

// Size limits a window asks for; -1 leaves the system's value.
struct xSizeLimits
{
    int32_t MinWidth = -1;
    int32_t MinHeight = -1;
    int32_t MaxWidth = -1;
    int32_t MaxHeight = -1;
};

// The tracking and maximised sizes the system proposes, as WM_GETMINMAXINFO carries them.
struct xTrackingSizes
{
    int32_t MinTrackWidth = 0, MinTrackHeight = 0;
    int32_t MaxTrackWidth = 0, MaxTrackHeight = 0;
    int32_t MaxSizeWidth = 0, MaxSizeHeight = 0;
    int32_t MaxPositionX = 0, MaxPositionY = 0;
};

// Each limit other than -1 replaces the system's value: the minimum the minimum tracking size,
// the maximum both the maximum tracking size and the maximised size. The maximised position
// becomes (0, 0) in every case.
void ApplySizeLimits(const xSizeLimits& limits, xTrackingSizes& sizes);

struct xRect
{
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    bool Contains(int32_t x, int32_t y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    friend bool operator==(const xRect& a, const xRect& b)
    {
        return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
    }
};

enum class xRegionShape : int32_t
{
    WindowRectangle,  // the size is not known yet: the window's current rectangle
    Inset,            // maximised: the rectangle inset by the frame border on every side
    Rounded,          // rounded rectangle with both corner diameters CornerRadius
    Rectangle,
};

struct xRegionChoice
{
    xRegionShape Shape = xRegionShape::Rectangle;
    xRect Box;  // in window coordinates; for WindowRectangle and Inset the caller measures
};

// The region of a window of client size (width, height); (-1, -1) means not known yet. A
// per-pixel-alpha window (Transparency 2) is never rounded. Rounded boxes reach one pixel past
// the client size, as the system's rounded regions leave out the right and bottom edge.
xRegionChoice ChooseWindowRegion(const xWindowDefinition& definition, int32_t width, int32_t height, bool maximized);
