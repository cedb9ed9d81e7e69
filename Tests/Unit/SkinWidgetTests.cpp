// The skinned windows' decisions: zones and hit-test codes, size limits, regions, button layout,
// states, hits and pictures, centring on a work area, and the rounded corners of layered windows.
#include "Engine/Common/xWindowRules.h"
#include "Launcher/UI/Widgets/PixelPatch.h"
#include "Launcher/UI/Widgets/SkinButtons.h"
#include "Launcher/UI/Widgets/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

// Builds a button as a skin file would describe it, with a hover offset of 2 and a click offset of
// 1, so the picture and paint-box tests can predict offsets. MakeSkinButton turns the element into
// the button under test.
SkinButton Button(const char* id, int32_t x, int32_t y, int32_t width, int32_t height, bool topRight = false)
{
    SkinButtonElement element;
    element.ID = id;
    element.PosX = x;
    element.PosY = y;
    element.Width = width;
    element.Height = height;
    element.TopRight = topRight;
    element.OffsetHover = 2;
    element.OffsetClick = 1;
    return MakeSkinButton(element);
}

}  // namespace

TEST(WindowRules, ZonesMapToTheSystemHitTestCodes)
{
    // The table is indexed by zone number, so its order follows the xWindowZone values 0 to 14.
    // Adding or reordering a zone means moving the matching entry here.
    const int32_t expected[] = {0, 13, 12, 14, 10, 1, 11, 16, 15, 17, 2, 8, 9, 20, 3};
    for (int32_t zone = 0; zone < 15; ++zone)
        EXPECT_EQ(HitTestCodeForZone(xWindowZone(zone)), expected[zone]) << zone;
    // A value past the last zone and a negative value both give code 0, as zone 0 does.
    EXPECT_EQ(HitTestCodeForZone(xWindowZone(15)), 0);
    EXPECT_EQ(HitTestCodeForZone(xWindowZone(-1)), 0);
}

TEST(WindowRules, SizeLimitsReplaceOnlyWhatIsSet)
{
    // The values are the system's minimum track size, maximum track size, maximised size and
    // maximised position. The position starts at -8 so the test can see it forced to 0.
    const xTrackingSizes system{100, 110, 2000, 2100, 1900, 1000, -8, -8};
    xTrackingSizes unchanged = system;
    // A default xSizeLimits leaves every size as the system gave it; only the maximised position
    // changes.
    ApplySizeLimits(xSizeLimits(), unchanged);
    EXPECT_EQ(unchanged.MinTrackWidth, 100);
    EXPECT_EQ(unchanged.MaxTrackHeight, 2100);
    EXPECT_EQ(unchanged.MaxSizeWidth, 1900);
    EXPECT_EQ(unchanged.MaxPositionX, 0) << "the maximised position is always the corner";
    EXPECT_EQ(unchanged.MaxPositionY, 0);

    xTrackingSizes limited = system;
    // With the flag set, SkinSizeLimits gives a minimum of 800 by 600 and a maximum equal to the
    // work rect's size, 1920 by 1040. These replace the system's 100, 2000 and 1000.
    ApplySizeLimits(SkinSizeLimits(true, xRect{0, 0, 1920, 1040}), limited);
    EXPECT_EQ(limited.MinTrackWidth, 800);
    EXPECT_EQ(limited.MinTrackHeight, 600);
    EXPECT_EQ(limited.MaxTrackWidth, 1920);
    EXPECT_EQ(limited.MaxSizeHeight, 1040);
    // Without the flag every limit is -1, which marks it as not set.
    const xSizeLimits none = SkinSizeLimits(false, xRect{0, 0, 1920, 1040});
    EXPECT_EQ(none.MinWidth, -1);
    EXPECT_EQ(none.MaxHeight, -1);
}

TEST(WindowRules, RegionShapes)
{
    // splash has a radius of 5 and transparency mode 1; game has no radius; perPixel keeps the
    // radius but uses mode 2.
    xWindowDefinition splash;
    splash.CornerRadius = 5;
    splash.Transparency = 1;
    xWindowDefinition game;
    game.CornerRadius = 0;
    xWindowDefinition perPixel = splash;
    perPixel.Transparency = 2;

    // A rounded region's box is one pixel larger than the client each way: 591 by 304 gives 592 by
    // 305.
    xRegionChoice rounded = ChooseWindowRegion(splash, 591, 304, false);
    EXPECT_EQ(rounded.Shape, xRegionShape::Rounded);
    EXPECT_TRUE(rounded.Box == (xRect{0, 0, 592, 305})) << "one pixel larger than the client";
    // Without a corner radius the box matches the client exactly.
    xRegionChoice square = ChooseWindowRegion(game, 1380, 820, false);
    EXPECT_EQ(square.Shape, xRegionShape::Rectangle);
    EXPECT_TRUE(square.Box == (xRect{0, 0, 1380, 820}));
    // Transparency mode 2 gives a plain rectangle even though the radius is 5.
    EXPECT_EQ(ChooseWindowRegion(perPixel, 591, 304, false).Shape, xRegionShape::Rectangle);
    // With the last argument set, the Inset shape is chosen ahead of Rounded.
    EXPECT_EQ(ChooseWindowRegion(splash, 591, 304, true).Shape, xRegionShape::Inset);
    // A client size of -1 by -1 falls back to the window's own rectangle.
    EXPECT_EQ(ChooseWindowRegion(splash, -1, -1, false).Shape, xRegionShape::WindowRectangle);
}

TEST(SkinButtons, TopRightButtonsFollowTheRightEdge)
{
    AlignedVector<SkinButton> buttons;
    // A top-right button's PosX counts in from the right edge. With a width of 1380, Left = 1380 -
    // 32 = 1348 and Right = 1348 + 25 = 1373, while Top stays at PosY.
    buttons.PushBack(Button("game.close", 32, 4, 25, 24, true));
    buttons.PushBack(Button("min", 1106, 166, 55, 56));
    LayOutButtons(buttons, 1380);
    EXPECT_EQ(buttons[0].Rect.Left, 1348);
    EXPECT_EQ(buttons[0].Rect.Right, 1373);
    EXPECT_EQ(buttons[0].Rect.Top, 4);
    // Laying out again recomputes from PosX, not from the old rect: 1920 - 32 = 1888.
    LayOutButtons(buttons, 1920);
    EXPECT_EQ(buttons[0].Rect.Left, 1888);
    EXPECT_EQ(buttons[0].Rect.Width(), 25);
    EXPECT_EQ(buttons[1].Rect.Left, 1106) << "other buttons never move";
}

TEST(SkinButtons, StatesFollowThePointerAndTheLeftButton)
{
    AlignedVector<SkinButton> buttons;
    // Both buttons cover 1161..1216 by 166..222, with left and top inside and right and bottom
    // outside. The hidden one checks that invisible buttons ignore the pointer.
    buttons.PushBack(Button("close", 1161, 166, 55, 56));
    buttons.PushBack(Button("hidden", 1161, 166, 55, 56));
    buttons[1].Visible = false;
    struct Step
    {
        int32_t X, Y;
        bool LeftDown;
        ButtonState Expected;
        bool Changed;
    };
    // Each step is one poll: the pointer, the left button, the first button's expected state and
    // whether PollButtonStates reports a change. The bottom-right inner pixel keeps Hover with no
    // change, leaving while pressed gives Normal, and releasing inside goes from Pressed to Hover.
    const Step steps[] = {
        {10, 10, false, ButtonState::Normal, false},
        {1161, 166, false, ButtonState::Hover, true},
        {1215, 221, false, ButtonState::Hover, false},
        {1200, 200, true, ButtonState::Pressed, true},
        {1216, 200, true, ButtonState::Normal, true},  // the right edge is outside
        {1200, 200, true, ButtonState::Pressed, true},
        {1200, 200, false, ButtonState::Hover, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.X << "," << step.Y << (step.LeftDown ? " down" : " up"));
        EXPECT_EQ(PollButtonStates(buttons, step.X, step.Y, step.LeftDown), step.Changed);
        EXPECT_EQ(buttons[0].State, step.Expected);
        EXPECT_EQ(buttons[1].State, ButtonState::Normal) << "hidden buttons keep their state";
    }
}

TEST(SkinButtons, HitsOnlyVisibleButtonsAndTheRestDrags)
{
    AlignedVector<SkinButton> buttons;
    buttons.PushBack(Button("a", 10, 10, 20, 20));
    buttons.PushBack(Button("b", 20, 20, 20, 20));
    // The buttons overlap at 20..30, and ButtonAt returns the index of the first visible button
    // that contains the point.
    EXPECT_EQ(ButtonAt(buttons, 25, 25), 0) << "the first in layout order";
    EXPECT_EQ(ButtonAt(buttons, 35, 35), 1);
    EXPECT_EQ(ButtonAt(buttons, 5, 5), -1);
    // Over a button the zone is ClientArea and elsewhere TitleBar. With the first argument false,
    // the result is NotInWindow whatever is under the pointer.
    EXPECT_EQ(SkinHitTest(true, buttons, 25, 25), xWindowZone::ClientArea);
    EXPECT_EQ(SkinHitTest(true, buttons, 500, 5), xWindowZone::TitleBar);
    EXPECT_EQ(SkinHitTest(false, buttons, 25, 25), xWindowZone::NotInWindow);
    buttons[0].Visible = false;
    EXPECT_EQ(ButtonAt(buttons, 15, 15), -1);
    // Only the hidden button covers 15,15, so nothing is hit and the point counts as TitleBar.
    EXPECT_EQ(SkinHitTest(true, buttons, 15, 15), xWindowZone::TitleBar);
}

TEST(SkinButtons, PictureForEachStateWithFallBacks)
{
    struct Case
    {
        ButtonState State;
        bool Normal, Hover, Click;
        ButtonPicture Picture;
        int32_t Offset;
    };
    // Columns are the state, which of the three pictures exist, the expected picture and the
    // offset. Hover and Pressed fall back to the Normal picture but keep their offsets of 2 and 1.
    // Without a Normal picture nothing is drawn and the offset is 0, even when the others exist.
    const Case cases[] = {
        {ButtonState::Normal, true, true, true, ButtonPicture::Normal, 0},
        {ButtonState::Hover, true, true, true, ButtonPicture::Hover, 2},
        {ButtonState::Pressed, true, true, true, ButtonPicture::Click, 1},
        {ButtonState::Hover, true, false, false, ButtonPicture::Normal, 2},
        {ButtonState::Pressed, true, false, false, ButtonPicture::Normal, 1},
        {ButtonState::Normal, false, true, true, ButtonPicture::None, 0},
        {ButtonState::Hover, false, true, true, ButtonPicture::None, 0},
    };
    for (const Case& c : cases) {
        SkinButton button = Button("b", 0, 0, 10, 10);
        button.State = c.State;
        const ButtonDrawing drawing = ChooseButtonDrawing(button, c.Normal, c.Hover, c.Click);
        EXPECT_EQ(drawing.Picture, c.Picture) << int(c.State) << c.Normal << c.Hover << c.Click;
        EXPECT_EQ(drawing.Offset, c.Offset);
    }
}

TEST(SkinButtons, PaintBoxCoversEveryOffsetAndTheLargestPicture)
{
    SkinButton button = Button("b", 100, 50, 40, 20);  // offsets: hover 2, click 1
    // The box starts at the button's corner and spans the larger of button and picture, plus the
    // largest positive offset: 100 + 44 + 2 = 146 and 50 + 22 + 2 = 74.
    EXPECT_EQ(ButtonPaintBox(button, 44, 22), (xRect{100, 50, 146, 74}));
    button.HoverOffset = -3;
    // With hover -3 and click 1, Left = 100 - 3 = 97 and Right = 100 + 44 + 1 = 145. Likewise Top
    // is 47 and Bottom is 73.
    EXPECT_EQ(ButtonPaintBox(button, 44, 22), (xRect{97, 47, 145, 73})) << "a picture shifted up and left";
    // A zero picture width or height gives an empty xRect.
    EXPECT_EQ(ButtonPaintBox(button, 0, 22), xRect()) << "no picture, nothing drawn";
    EXPECT_EQ(ButtonPaintBox(button, 44, 0), xRect());
}

TEST(PixelPatch, PutsBackWhatWasSavedAndNothingElse)
{
    const int32_t width = 6, height = 4;
    ByteVector picture;
    // Four bytes per pixel in rows of width * 4 bytes, each byte set to its own index so that any
    // misplaced byte shows.
    picture.Resize(size_t(width) * height * 4);
    for (size_t i = 0; i < picture.Size(); ++i)
        picture[i] = uint8_t(i);
    const ByteVector original = picture;
    // Right and bottom are exclusive, so {1,1,4,3} is 3 by 2 pixels, or 24 bytes.
    const PixelPatch patch = SavePixelPatch(picture.Data(), width, height, xRect{1, 1, 4, 3});
    EXPECT_EQ(patch.Box, (xRect{1, 1, 4, 3}));
    EXPECT_EQ(patch.Pixels.Size(), 3u * 2u * 4u);
    for (uint8_t& byte : picture)
        byte = 0xEE;
    // Any 0xEE left outside the box shows the restore wrote nothing there.
    RestorePixelPatch(picture.Data(), width, patch);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t channel = 0; channel < 4; ++channel) {
                const size_t at = (size_t(y) * width + x) * 4 + channel;
                const bool inside = x >= 1 && x < 4 && y >= 1 && y < 3;
                EXPECT_EQ(picture[at], inside ? original[at] : 0xEE) << x << "," << y;
            }
}

TEST(PixelPatch, BoxesAreCutToThePicture)
{
    const int32_t width = 4, height = 3;
    ByteVector picture;
    picture.Resize(size_t(width) * height * 4);
    // Boxes are clipped to 0..width and 0..height. {3,2,9,9} keeps only the last pixel, and a box
    // wholly outside or with zero width keeps nothing, so it saves no bytes.
    const struct
    {
        xRect Box, Kept;
    } cases[] = {
        {{-2, -1, 2, 2}, {0, 0, 2, 2}},
        {{3, 2, 9, 9}, {3, 2, 4, 3}},
        {{5, 0, 8, 2}, {}},   // wholly outside
        {{2, 2, 2, 3}, {}},   // empty
    };
    for (const auto& test : cases) {
        const PixelPatch patch = SavePixelPatch(picture.Data(), width, height, test.Box);
        EXPECT_EQ(patch.Box, test.Kept);
        EXPECT_EQ(patch.Pixels.Size(), size_t(test.Kept.Width()) * size_t(test.Kept.Height()) * 4);
        RestorePixelPatch(picture.Data(), width, patch);  // an empty patch writes nothing
    }
}

TEST(WindowPlacement, CentresInTheWorkAreaAndStaysInside)
{
    struct Case
    {
        int32_t Width, Height;
        xRect Area;
        int32_t X, Y;
    };
    // The window is centred in the area, and an odd leftover gives the extra pixel to the left or
    // top margin: 1080 - 829 = 251 spare rows put Y at 126. A window larger than the area is
    // pinned to the area's left or top edge.
    const Case cases[] = {
        {1280, 829, {0, 0, 1920, 1080}, 320, 126},
        {1280, 829, {0, 0, 1920, 1040}, 320, 106},   // a taskbar at the bottom
        {591, 304, {0, 0, 1920, 1080}, 665, 388},
        {591, 304, {1920, 0, 3200, 1024}, 2265, 360}, // a second monitor on the right
        {1280, 829, {0, 0, 1280, 800}, 0, 0},         // larger than the area: its top-left corner
        {1281, 829, {-1280, 0, 0, 1024}, -1280, 98},
        {11, 11, {0, 0, 20, 20}, 5, 5},
    };
    for (const Case& c : cases) {
        const xPoint at = CenterInWorkArea(c.Width, c.Height, c.Area);
        EXPECT_EQ(at.X, c.X) << c.Width << "x" << c.Height << " in " << c.Area.Left << ".." << c.Area.Right;
        EXPECT_EQ(at.Y, c.Y);
    }
}

TEST(WindowPlacement, RoundedCornersAreTransparentOutsideTheArc)
{
    const int32_t w = 591, h = 304, r = 5;
    for (int32_t corner = 0; corner < 4; ++corner) {
        // Bit 0 of corner picks the right edge and bit 1 the bottom edge, while dx and dy step
        // inward from the corner pixel.
        const int32_t x0 = corner & 1 ? w - 1 : 0, y0 = corner & 2 ? h - 1 : 0;
        const int32_t dx = corner & 1 ? -1 : 1, dy = corner & 2 ? -1 : 1;
        // The corner pixel and its neighbour along the edge lie fully outside the arc.
        EXPECT_EQ(RoundedCornerCoverage(x0, y0, w, h, r), 0) << corner;
        EXPECT_EQ(RoundedCornerCoverage(x0 + dx, y0, w, h, r), 0) << corner;
        EXPECT_EQ(RoundedCornerCoverage(x0 + 4 * dx, y0 + 4 * dy, w, h, r), 255) << corner;
        // The sixth pixel along the edge is past the 5-pixel corner square, so it is always
        // opaque.
        EXPECT_EQ(RoundedCornerCoverage(x0 + 5 * dx, y0, w, h, r), 255) << "past the corner square";
        // The diagonal neighbour straddles the arc, so its coverage lies strictly between 0 and
        // 255.
        const uint8_t edge = RoundedCornerCoverage(x0 + dx, y0 + dy, w, h, r);
        EXPECT_GT(edge, 0) << corner;
        EXPECT_LT(edge, 255) << corner;
    }
    // The centre is opaque, a radius of 0 makes corners opaque, and points outside 0..w-1 get 0.
    EXPECT_EQ(RoundedCornerCoverage(300, 150, w, h, r), 255);
    EXPECT_EQ(RoundedCornerCoverage(0, 0, w, h, 0), 255) << "no radius: square";
    EXPECT_EQ(RoundedCornerCoverage(-1, 0, w, h, r), 0);
    EXPECT_EQ(RoundedCornerCoverage(w, 0, w, h, r), 0);
}
