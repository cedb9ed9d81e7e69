#pragma once
// The buttons of a skinned window and the decisions about them that need no window: where they
// are, which state the pointer gives them, what a point hits, and which picture a state draws.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"
#include "Engine/Common/xWindowRules.h"
#include "Launcher/UI/Skin/SkinLayout.h"

#include <cstdint>

enum class ButtonState : int32_t
{
    Normal = 0,
    Hover = 1,
    Pressed = 2,
};

struct SkinButton
{
    xNarrowString ID;
    int32_t DesignX = 0, DesignY = 0;  // PosX and PosY as the layout writes them
    xRect Rect;                        // current place in window client coordinates
    xNarrowString NormalName, HoverName, ClickName;
    int32_t HoverOffset = 0, ClickOffset = 0;
    bool TopRight = false;
    bool Visible = true;  // hidden buttons are neither drawn nor hit
    ButtonState State = ButtonState::Normal;
};

SkinButton MakeSkinButton(const SkinButtonElement& element);

// Buttons anchored to the right edge keep their design distance from it; others never move.
void LayOutButtons(AlignedVector<SkinButton>& buttons, int32_t windowWidth);

// The state every visible button takes for a pointer at (x, y) relative to the window: normal
// outside, pressed inside while the left button is down in this window, hover otherwise. True
// when any state changed (the window is then redrawn).
bool PollButtonStates(AlignedVector<SkinButton>& buttons, int32_t x, int32_t y, bool leftButtonDown);

// The index of the first visible button containing the point, or -1.
int32_t ButtonAt(const AlignedVector<SkinButton>& buttons, int32_t x, int32_t y);

// The zone a skinned window reports for a point relative to its top-left corner: nowhere without
// a window, the client area on a visible button, the caption (which drags the window) elsewhere.
xWindowZone SkinHitTest(bool hasWindow, const AlignedVector<SkinButton>& buttons, int32_t x, int32_t y);

enum class ButtonPicture : int32_t
{
    None,
    Normal,
    Hover,
    Click,
};

struct ButtonDrawing
{
    ButtonPicture Picture = ButtonPicture::None;
    int32_t Offset = 0;  // shift right and down, in pixels
};

// What a button draws in its state: hover and pressed use their own picture shifted by their
// offset, falling back to the normal picture with the same offset; a button without a normal
// picture draws nothing in any state.
ButtonDrawing ChooseButtonDrawing(const SkinButton& button, bool hasNormal, bool hasHover, bool hasClick);

// Where a button's pictures can land, in window client coordinates: its top-left corner shifted by
// any of its offsets (none, hover, click), as large as its largest picture. Empty without pictures.
xRect ButtonPaintBox(const SkinButton& button, int32_t pictureWidth, int32_t pictureHeight);
