#pragma once
// A skin layout: the window element read into a window description, and the Image, Button and
// WebPage elements in document order. Element and attribute names match without regard to ASCII
// letter case; the root's and the window element's own names are not checked.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"
#include "Engine/Common/xWindowDefinition.h"

#include <cstddef>
#include <cstdint>

struct SkinImageElement
{
    xNarrowString Path;  // picture name in the resource pack; empty draws nothing
    int32_t PosX = 0, PosY = 0;
    int32_t Width = 0, Height = 0;  // part of the format; pictures are drawn at their own size
};

struct SkinButtonElement
{
    xNarrowString ID;
    int32_t PosX = 0, PosY = 0, Width = 0, Height = 0;
    xNarrowString Normal, Hover, Click;  // picture names; empty: no picture
    int32_t OffsetHover = 0, OffsetClick = 0;
    bool TopRight = false;  // PosX counts from the window's right edge
};

struct SkinWebPageElement
{
    int32_t PosX = 0, PosY = 0, Width = 0, Height = 0;
};

struct SkinLayout
{
    xWindowDefinition Window;
    AlignedVector<SkinImageElement> Images;
    AlignedVector<SkinButtonElement> Buttons;
    AlignedVector<SkinWebPageElement> WebPages;
    xNarrowString PageUrl;  // the last WebPage element's URL (one per window)
};

// Reads a layout text (UTF-8, optionally with a byte order mark; need not be zero-terminated).
// False, with the reason in `error`, when it does not parse or has no window element; a missing
// or empty Title takes `productTitle`.
bool ReadSkinLayout(const uint8_t* text, size_t size, const xString& productTitle, SkinLayout& layout,
                    xNarrowString& error);

// The layout stored in the resource pack under name + ".xml". False, with a log line, when it is
// missing, does not parse or has no window element: that window is then not created.
bool LoadSkinLayout(const xString& name, const xString& productTitle, SkinLayout& layout);
