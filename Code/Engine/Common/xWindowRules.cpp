/*
 * Window-layer decisions worked out from plain values: a zone's system hit-test code, looked up in
 * a table indexed by the zone's number; the layout's size limits written over the system's
 * proposed tracking sizes; and the region shape for a given client size.
 */
#include "Engine/Common/xWindowRules.h"

int32_t HitTestCodeForZone(xWindowZone zone)
{
    // HTNOWHERE, HTTOPLEFT, HTTOP, HTTOPRIGHT, HTLEFT, HTCLIENT, HTRIGHT, HTBOTTOMLEFT, HTBOTTOM,
    // HTBOTTOMRIGHT, HTCAPTION, HTMINBUTTON, HTMAXBUTTON, HTCLOSE, HTSYSMENU.
    static const int32_t codes[] = {0, 13, 12, 14, 10, 1, 11, 16, 15, 17, 2, 8, 9, 20, 3};
    const int32_t index = int32_t(zone);
    // A negative or too-large zone value falls back to 0, the first code in the table.
    if (index < 0 || index >= int32_t(sizeof(codes) / sizeof(codes[0])))
        return 0;
    return codes[index];
}

void ApplySizeLimits(const xSizeLimits& limits, xTrackingSizes& sizes)
{
    if (limits.MinWidth != -1)
        sizes.MinTrackWidth = limits.MinWidth;
    if (limits.MinHeight != -1)
        sizes.MinTrackHeight = limits.MinHeight;
    if (limits.MaxWidth != -1)
        sizes.MaxTrackWidth = sizes.MaxSizeWidth = limits.MaxWidth;
    if (limits.MaxHeight != -1)
        sizes.MaxTrackHeight = sizes.MaxSizeHeight = limits.MaxHeight;
    sizes.MaxPositionX = 0;
    sizes.MaxPositionY = 0;
}

xRegionChoice ChooseWindowRegion(const xWindowDefinition& definition, int32_t width, int32_t height, bool maximized)
{
    xRegionChoice choice;
    // An unknown size takes priority over maximised, so (-1, -1) gives WindowRectangle even for a
    // maximised window. The size counts as unknown only when both values are -1.
    if (width == -1 && height == -1) {
        choice.Shape = xRegionShape::WindowRectangle;
        return choice;
    }
    if (maximized) {
        choice.Shape = xRegionShape::Inset;
        return choice;
    }
    if (definition.Transparency != 2 && definition.CornerRadius > 0) {
        choice.Shape = xRegionShape::Rounded;
        // For example, 300 by 200 with CornerRadius 8 gives the box (0, 0, 301, 201). Transparency
        // 1 windows can still be rounded.
        choice.Box = xRect{0, 0, width + 1, height + 1};
        return choice;
    }
    choice.Shape = xRegionShape::Rectangle;
    choice.Box = xRect{0, 0, width, height};
    return choice;
}
