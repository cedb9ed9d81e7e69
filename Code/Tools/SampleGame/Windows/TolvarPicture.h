#pragma once
// The sample game's picture: its name over a moving landscape, so that a screenshot shows at a
// glance that the game runs and is animated.
#include "Engine/Common/xString.h"

#include <windows.h>

// Draws one frame at the given time (seconds since the game started) into the rectangle
// (0, 0, width, height) of dc; caption is the small line at the bottom.
void DrawTolvarPicture(HDC dc, int width, int height, double seconds, const xString& caption);
