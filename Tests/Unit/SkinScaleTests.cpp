// The skin at the monitor's DPI: the scale steps, fitting the work area, layout units and pixels,
// and the art's names.
#include "Launcher/UI/Widgets/SkinScale.h"

#include <gtest/gtest.h>

TEST(SkinScale, DpiChoosesTheLargestStepNotAboveIt)
{
    const struct
    {
        uint32_t dpi;
        int32_t percent;
    } cases[] = {{0, 100}, {72, 100}, {96, 100}, {119, 100}, {120, 125}, {143, 125},
                 {144, 150}, {168, 150}, {191, 150}, {192, 200}, {288, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(SkinScaleForDpi(c.dpi), c.percent);
    }
}

TEST(SkinScale, TheWindowStaysInsideTheWorkArea)
{
    const xRect fullHd{0, 0, 1920, 1040};   // 1080 lines less a taskbar
    const xRect uhd{0, 0, 3840, 2120};
    const xRect offset{-1920, 40, 0, 1080}; // a second monitor to the left, 1040 high
    const struct
    {
        int32_t wanted;
        xRect area;
        int32_t percent;
    } cases[] = {
        {200, uhd, 200},       // 2560 x 1658 fits
        {150, fullHd, 125},    // 1920 x 1244 does not fit; 1600 x 1036 does
        {125, fullHd, 125},
        {200, fullHd, 125},
        {125, offset, 125},
        {100, xRect{0, 0, 1024, 740}, 100},  // nothing fits: 100
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wanted);
        EXPECT_EQ(FittingSkinScale(c.wanted, 1280, 829, c.area), c.percent);
    }
}

TEST(SkinScale, LayoutUnitsAndPixels)
{
    EXPECT_EQ(ToPixels(1280, 150), 1920);
    EXPECT_EQ(ToPixels(829, 150), 1244);  // 1243.5 rounds up
    EXPECT_EQ(ToPixels(829, 125), 1036);  // 1036.25
    EXPECT_EQ(ToPixels(-10, 150), -15);
    // Every pixel maps back into the layout unit it lies in, also left of the window.
    EXPECT_EQ(ToLayoutUnits(1919, 150), 1279);
    EXPECT_EQ(ToLayoutUnits(1, 150), 0);
    EXPECT_EQ(ToLayoutUnits(-1, 150), -1);
    EXPECT_EQ(ToLayoutUnits(3, 200), 1);
    // The last pixel a unit's box covers is read back as that unit (a click on a button's edge
    // hits the button).
    for (int32_t percent : {100, 125, 150, 200})
        for (int32_t unit = 0; unit < 40; ++unit)
            EXPECT_EQ(ToLayoutUnits(ToPixels(xRect{unit, 0, unit + 1, 1}, percent).Right - 1, percent), unit)
                << percent << " " << unit;
    // Boxes cover every pixel their layout units touch.
    EXPECT_EQ(ToPixels(xRect{1, 1, 3, 3}, 125), (xRect{1, 1, 4, 4}));
    EXPECT_EQ(ToPixels(xRect{87, 175, 504, 187}, 150), (xRect{130, 262, 756, 281}));
}

TEST(SkinScale, DefinitionScalesSizesAndLeavesUnsetLimits)
{
    xWindowDefinition definition;
    definition.WidthDesiredOnScreen = 591;
    definition.HeightDesiredOnScreen = 304;
    definition.CornerRadius = 5;
    definition.MinWidth = 800;
    const xWindowDefinition scaled = ScaledDefinition(definition, 200);
    EXPECT_EQ(scaled.WidthDesiredOnScreen, 1182);
    EXPECT_EQ(scaled.HeightDesiredOnScreen, 608);
    EXPECT_EQ(scaled.CornerRadius, 10);
    EXPECT_EQ(scaled.MinWidth, 1600);
    EXPECT_EQ(scaled.MaxWidth, -1);
    EXPECT_EQ(ScaledDefinition(definition, 100).WidthDesiredOnScreen, 591);
}

TEST(SkinScale, ArtIsNeverDrawnLarger)
{
    EXPECT_EQ(ArtTenthsForScale(100), 10);
    EXPECT_EQ(ArtTenthsForScale(125), 15);
    EXPECT_EQ(ArtTenthsForScale(150), 15);
    EXPECT_EQ(ArtTenthsForScale(200), 20);
    EXPECT_EQ(ScaledArtName("bg.png", 10), xNarrowString("bg.png"));
    EXPECT_EQ(ScaledArtName("bg.png", 15), xNarrowString("bg@1.5x.png"));
    EXPECT_EQ(ScaledArtName("close01.png", 20), xNarrowString("close01@2x.png"));
    EXPECT_EQ(ScaledArtName("", 20), xNarrowString(""));
    EXPECT_EQ(ScaledArtName("noext", 20), xNarrowString("noext@2x"));
}
