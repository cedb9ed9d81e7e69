#pragma once
// GDI+ for the skins: its start-up, the two skin fonts, the text helper and pictures decoded from
// the resource pack. Everything here runs on the user-interface thread.
#include "Engine/Common/xString.h"

#include <windows.h>
#include <objidl.h>  // GDI+ needs the property types that a lean windows.h leaves out
#include <gdiplus.h>

#include <cstdint>
#include <memory>

using SkinPicture = std::unique_ptr<Gdiplus::Bitmap>;

// Starts GDI+ (version 1) and makes the 12 and 14 pixel fonts; logs the family chosen. Safe to
// call again; false when GDI+ did not start.
bool StartSkinGraphics();

// A picture of the resource pack, decoded once into premultiplied 32-bit pixels; null for an empty
// name, a name not in the pack or bytes that do not decode.
SkinPicture LoadSkinPicture(const xNarrowString& name);
// The picture's art drawn for a scale (artTenths 15 or 20: "name@1.5x.png", "name@2x.png"), or the
// 1x art where the pack has no such picture. The picture's resolution says which it is (96 DPI
// times the art's scale), so SkinPictureWidth/Height give its size in layout units.
SkinPicture LoadSkinPicture(const xNarrowString& name, int32_t artTenths);
float SkinPictureWidth(const Gdiplus::Bitmap* picture);
float SkinPictureHeight(const Gdiplus::Bitmap* picture);

// Draws one line of text, vertically centred, cut with an ellipsis where it does not fit. No-op
// when no font could be made. `colour` is a COLORREF (red in the low byte).
void DrawSkinText(Gdiplus::Graphics& graphics, const xString& text, uint32_t colour, const Gdiplus::RectF& box,
                  bool large);
// The width a line of text takes in the small or large font (measured in a 200 x 200 box).
float MeasureSkinText(Gdiplus::Graphics& graphics, const xString& text, bool large);
