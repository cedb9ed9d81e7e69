/*
 * Turns layout button elements into SkinButton records and makes the decisions about them that
 * need no window. MakeSkinButton copies an element, then LayOutButtons re-anchors right-edge
 * buttons against the current window width. PollButtonStates then sets each visible button's state
 * from the pointer and reports whether a redraw is due. ButtonAt and SkinHitTest share one rule:
 * the first visible button containing the point wins. ChooseButtonDrawing and ButtonPaintBox
 * decide what a state draws and the whole area those drawings can cover.
 */
#include "Launcher/UI/Widgets/SkinButtons.h"

#include <algorithm>

SkinButton MakeSkinButton(const SkinButtonElement& element)
{
    SkinButton button;
    button.ID = element.ID;
    button.DesignX = element.PosX;
    button.DesignY = element.PosY;
    // Rect starts at the design position; for TopRight buttons it is only right after
    // LayOutButtons has run, since their DesignX counts back from the right edge.
    button.Rect = xRect{element.PosX, element.PosY, element.PosX + element.Width, element.PosY + element.Height};
    button.NormalName = element.Normal;
    button.HoverName = element.Hover;
    button.ClickName = element.Click;
    button.HoverOffset = element.OffsetHover;
    button.ClickOffset = element.OffsetClick;
    button.TopRight = element.TopRight;
    return button;
}

void LayOutButtons(AlignedVector<SkinButton>& buttons, int32_t windowWidth)
{
    for (SkinButton& button : buttons) {
        if (!button.TopRight)
            continue;
        // The width is read before Left moves so the button keeps its size; Top and Bottom never
        // change. Example: window 1000 wide, DesignX 40, width 30 gives Left 960, Right 990.
        const int32_t width = button.Rect.Width();
        button.Rect.Left = windowWidth - button.DesignX;
        button.Rect.Right = button.Rect.Left + width;
    }
}

bool PollButtonStates(AlignedVector<SkinButton>& buttons, int32_t x, int32_t y, bool leftButtonDown)
{
    bool changed = false;
    for (SkinButton& button : buttons) {
        // Hidden buttons keep whatever state they last had.
        if (!button.Visible)
            continue;
        ButtonState state = ButtonState::Normal;
        if (button.Rect.Contains(x, y))
            state = leftButtonDown ? ButtonState::Pressed : ButtonState::Hover;
        // Only a real change counts, so polling again at the same point returns false.
        if (state != button.State) {
            button.State = state;
            changed = true;
        }
    }
    return changed;
}

int32_t ButtonAt(const AlignedVector<SkinButton>& buttons, int32_t x, int32_t y)
{
    // Buttons are tried in order, so where rectangles overlap the earlier one wins.
    for (size_t i = 0; i < buttons.Size(); ++i)
        if (buttons[i].Visible && buttons[i].Rect.Contains(x, y))
            return int32_t(i);
    return -1;
}

xWindowZone SkinHitTest(bool hasWindow, const AlignedVector<SkinButton>& buttons, int32_t x, int32_t y)
{
    if (!hasWindow)
        return xWindowZone::NotInWindow;
    // Every point off a visible button reports the title bar, so the window drags from anywhere
    // else.
    return ButtonAt(buttons, x, y) >= 0 ? xWindowZone::ClientArea : xWindowZone::TitleBar;
}

ButtonDrawing ChooseButtonDrawing(const SkinButton& button, bool hasNormal, bool hasHover, bool hasClick)
{
    ButtonDrawing drawing;
    // Without a normal picture the result stays None with offset 0, whatever the state.
    if (!hasNormal)
        return drawing;
    switch (button.State) {
    case ButtonState::Hover:
        drawing.Offset = button.HoverOffset;
        drawing.Picture = hasHover ? ButtonPicture::Hover : ButtonPicture::Normal;
        break;
    case ButtonState::Pressed:
        drawing.Offset = button.ClickOffset;
        drawing.Picture = hasClick ? ButtonPicture::Click : ButtonPicture::Normal;
        break;
    // The normal state keeps offset 0.
    default:
        drawing.Picture = ButtonPicture::Normal;
        break;
    }
    return drawing;
}

xRect ButtonPaintBox(const SkinButton& button, int32_t pictureWidth, int32_t pictureHeight)
{
    if (pictureWidth <= 0 || pictureHeight <= 0)
        return xRect();
    // Both bounds include 0 so the unshifted place is covered too, and one offset shifts both
    // axes. Example: rect at (10, 20), HoverOffset 2, ClickOffset -1, picture 30 x 15 gives the
    // box (9, 19) to (42, 37).
    const int32_t least = std::min({0, button.HoverOffset, button.ClickOffset});
    const int32_t most = std::max({0, button.HoverOffset, button.ClickOffset});
    return xRect{button.Rect.Left + least, button.Rect.Top + least, button.Rect.Left + most + pictureWidth,
                 button.Rect.Top + most + pictureHeight};
}
