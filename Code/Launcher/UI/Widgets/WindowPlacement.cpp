/*
 * Geometry for skinned windows: centring inside a work area, tracking size limits, and per-pixel
 * coverage of a rounded-corner rectangle. All of it is computed from the arguments alone, with no
 * window calls.
 */
#include "Launcher/UI/Widgets/WindowPlacement.h"

#include <cmath>

namespace {

int32_t CenterOnAxis(int32_t size, int32_t low, int32_t high)
{
    // Example: size 300 in 0..1000 gives 500 - 150 = 350.
    int32_t at = (low + high) / 2 - size / 2;
    // The high edge is clamped before the low one, so an oversized window ends at the low edge.
    // Example: size 1200 in 0..1000 goes -100, then -200, then 0.
    if (at + size > high)
        at = high - size;
    if (at < low)
        at = low;
    return at;
}

}  // namespace

xPoint CenterInWorkArea(int32_t width, int32_t height, const xRect& workArea)
{
    return xPoint{CenterOnAxis(width, workArea.Left, workArea.Right), CenterOnAxis(height, workArea.Top, workArea.Bottom)};
}

xSizeLimits SkinSizeLimits(bool hasWindow, const xRect& workArea)
{
    xSizeLimits limits;
    if (!hasWindow)
        return limits;
    // The minimums are fixed values; the maximums follow the work area passed in.
    limits.MinWidth = 800;
    limits.MinHeight = 600;
    limits.MaxWidth = workArea.Width();
    limits.MaxHeight = workArea.Height();
    return limits;
}

uint8_t RoundedCornerCoverage(int32_t x, int32_t y, int32_t width, int32_t height, int32_t radius)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    if (radius <= 0)
        return 255;
    // Distance of the pixel's centre from the nearest corner circle's centre, when the pixel lies
    // in a corner square.
    const double r = radius;
    // -1 marks a pixel outside the corner columns or rows; such a pixel is fully inside.
    const double cx = x < radius ? r : (x >= width - radius ? width - r : -1.0);
    const double cy = y < radius ? r : (y >= height - radius ? height - r : -1.0);
    if (cx < 0.0 || cy < 0.0)
        return 255;
    const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
    const double outside = std::sqrt(dx * dx + dy * dy) - r;  // > 0 past the arc
    if (outside <= -0.5)
        return 255;
    if (outside >= 0.5)
        return 0;
    // A linear ramp over one pixel around the arc: outside 0 (centre exactly on the arc) gives
    // lround(127.5) = 128.
    return uint8_t(std::lround((0.5 - outside) * 255.0));
}
