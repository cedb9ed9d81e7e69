#pragma once
// The creation parameters of a native window, filled from a skin layout's window element. Field
// names are the layout's attribute names. A field the layout leaves out keeps the value below
// (the values every shipped layout agrees on; size limits unset).
#include "Engine/Common/xString.h"

#include <cstdint>

struct xWindowDefinition
{
    uint32_t Type = 0;
    int32_t XDesiredPositionOnScreen = -1;
    int32_t YDesiredPositionOnScreen = -1;
    int32_t WidthDesiredOnScreen = 800;
    int32_t HeightDesiredOnScreen = 600;
    int32_t CornerRadius = 0;  // 0 or less: square
    int32_t MinWidth = -1;
    int32_t MinHeight = -1;
    int32_t MaxWidth = -1;
    int32_t MaxHeight = -1;
    uint32_t Transparency = 0;  // 0 opaque; otherwise layered and painted with per-pixel alpha
    bool HasOSWindowBorder = false;
    bool IsInTaskbar = true;
    bool IsTopmostWindow = false;
    bool ActivateWhenFirstShown = true;
    bool FocusWhenFirstShown = true;
    bool HasCloseButton = false;
    bool HasMinimize = false;
    bool HasMaximize = false;
    bool HasSizingFrame = false;
    bool IsModalWindow = false;
    bool IsRegularWindow = true;
    xString Title;
    float Opacity = 1.0f;  // whole-window opacity when Transparency is 1
};
