#pragma once
// Where skinned windows go and how large they may become: pure rules over rectangles.
#include "Engine/Common/xWindowRules.h"

#include <cstdint>

struct xPoint
{
    int32_t X = 0, Y = 0;
};

// The client origin that centres a w x h window in a work area, kept inside it where it fits
// and at its top-left edge where it does not. Integer halves truncate toward zero.
xPoint CenterInWorkArea(int32_t width, int32_t height, const xRect& workArea);

// The tracking limits of a skinned window: none without a window, otherwise at least 800 x 600
// and at most the work area of its monitor.
xSizeLimits SkinSizeLimits(bool hasWindow, const xRect& workArea);

// How much of a pixel at (x, y) lies inside a w x h rectangle with rounded corners of `radius`,
// from 0 (outside) to 255 (inside). Layered windows multiply their pixels by it, since a window
// region is not honoured for them everywhere.
uint8_t RoundedCornerCoverage(int32_t x, int32_t y, int32_t width, int32_t height, int32_t radius);
