#pragma once
// How the skin follows the monitor's DPI. Layouts and drawing stay in layout units (the 96 DPI
// pixels the layouts give); a window is made scale x as large, its painting is scaled, and what
// comes back from the system in pixels (pointer positions, sizes) is turned into layout units.
// The scales are steps of 100, 125, 150 and 200 percent; the art exists at 1x, 1.5x and 2x.
#include "Engine/Common/xString.h"
#include "Engine/Common/xWindowDefinition.h"
#include "Engine/Common/xWindowRules.h"

#include <cstdint>

// The largest scale step not above the DPI's own (96 DPI is 100 %); 100 below 96 DPI.
int32_t SkinScaleForDpi(uint32_t dpi);
// The largest step up to `percent` at which a width x height layout fits in the work area; 100
// when none does (the window is then placed at the area's top-left edge).
int32_t FittingSkinScale(int32_t percent, int32_t width, int32_t height, const xRect& workArea);

// A length in layout units as pixels at the scale, rounded to the nearest pixel.
int32_t ToPixels(int32_t length, int32_t percent);
// A pixel distance from the window's edge as layout units (rounded down, so a pixel belongs to the
// layout unit it lies in).
int32_t ToLayoutUnits(int32_t pixels, int32_t percent);
// A rectangle of layout units as the pixels it covers at the scale (edges rounded outward).
xRect ToPixels(const xRect& box, int32_t percent);
// The window definition at the scale: size, position offsets left alone, corner radius and size
// limits scaled.
xWindowDefinition ScaledDefinition(const xWindowDefinition& definition, int32_t percent);

// The art drawn for a scale: the smallest of 1x, 1.5x, 2x that is not smaller, as tenths (10, 15,
// 20), so the art is only ever drawn smaller.
int32_t ArtTenthsForScale(int32_t percent);
// The resource pack's name of a picture's art at that size: "bg.png" at 15 is "bg@1.5x.png", at
// 20 "bg@2x.png", at 10 the name itself.
xNarrowString ScaledArtName(const xNarrowString& name, int32_t artTenths);
