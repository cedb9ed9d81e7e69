/*
 * Maps a monitor DPI to one of the fixed scale steps, converts lengths and rectangles between
 * layout units and pixels, and picks the art size and resource name for a scale. Each step search
 * walks kSteps largest first and returns the first match, so it yields the largest qualifying
 * step. The division helpers work in 64 bits, so a 32-bit length times a percent cannot overflow
 * before it is divided, and they round toward minus or plus infinity rather than toward zero.
 */
#include "Launcher/UI/Widgets/SkinScale.h"

namespace {

// The loops below depend on this descending order.
const int32_t kSteps[] = {200, 150, 125, 100};  // largest first

int32_t FloorDiv(int64_t value, int64_t by)
{
    const int64_t q = value / by;
    // C++ division truncates toward zero; this steps one lower when there is a remainder and the
    // signs differ. Example: -7 / 2 gives q = -3, then -4.
    return int32_t((value % by != 0 && ((value < 0) != (by < 0))) ? q - 1 : q);
}

int32_t CeilDiv(int64_t value, int64_t by)
{
    // Example: 7 / 2 gives -FloorDiv(-7, 2) = -(-4) = 4.
    return -FloorDiv(-value, by);
}

}  // namespace

int32_t SkinScaleForDpi(uint32_t dpi)
{
    // Examples: 120 DPI gives 125, 144 gives 150, 168 gives 175 and so step 150. Below 96 DPI no
    // step matches and the fallback gives 100.
    const int64_t percent = int64_t(dpi) * 100 / 96;
    for (int32_t step : kSteps)
        if (percent >= step)
            return step;
    return 100;
}

int32_t FittingSkinScale(int32_t percent, int32_t width, int32_t height, const xRect& workArea)
{
    for (int32_t step : kSteps)
        if (step <= percent && ToPixels(width, step) <= workArea.Width() && ToPixels(height, step) <= workArea.Height())
            return step;
    return 100;
}

int32_t ToPixels(int32_t length, int32_t percent)
{
    // Adding 50 before flooring rounds halves up. Example: length 3 at 150 is 450 + 50 = 500,
    // giving 5.
    return FloorDiv(int64_t(length) * percent + 50, 100);
}

int32_t ToLayoutUnits(int32_t pixels, int32_t percent)
{
    // A zero or negative percent returns the pixels unchanged instead of dividing by it.
    return percent > 0 ? FloorDiv(int64_t(pixels) * 100, percent) : pixels;
}

xRect ToPixels(const xRect& box, int32_t percent)
{
    // Example: Left 1 and Right 3 at 150 become 1 (1.5 floored) and 5 (4.5 raised).
    return xRect{FloorDiv(int64_t(box.Left) * percent, 100), FloorDiv(int64_t(box.Top) * percent, 100),
                 CeilDiv(int64_t(box.Right) * percent, 100), CeilDiv(int64_t(box.Bottom) * percent, 100)};
}

xWindowDefinition ScaledDefinition(const xWindowDefinition& definition, int32_t percent)
{
    xWindowDefinition scaled = definition;
    scaled.WidthDesiredOnScreen = ToPixels(definition.WidthDesiredOnScreen, percent);
    scaled.HeightDesiredOnScreen = ToPixels(definition.HeightDesiredOnScreen, percent);
    if (definition.CornerRadius > 0)
        scaled.CornerRadius = ToPixels(definition.CornerRadius, percent);
    // Zero or negative limits are passed through unscaled.
    const auto limit = [percent](int32_t value) { return value > 0 ? ToPixels(value, percent) : value; };
    scaled.MinWidth = limit(definition.MinWidth);
    scaled.MinHeight = limit(definition.MinHeight);
    scaled.MaxWidth = limit(definition.MaxWidth);
    scaled.MaxHeight = limit(definition.MaxHeight);
    return scaled;
}

int32_t ArtTenthsForScale(int32_t percent)
{
    if (percent <= 100)
        return 10;
    // Example: 125 gives 15, 175 gives 20; anything above 150 gives 20.
    return percent <= 150 ? 15 : 20;
}

xNarrowString ScaledArtName(const xNarrowString& name, int32_t artTenths)
{
    if (artTenths == 10 || name.IsEmpty())
        return name;
    // Only 15 gets a decimal; other values print their whole tens, so 20 is "@2x".
    const xNarrowString suffix = artTenths == 15 ? xNarrowString("@1.5x") : xNarrowString::Printf("@%dx", int(artTenths / 10));
    const uint32_t dot = name.FindLast('.');
    if (dot == xNarrowString::NotFound)
        return name + suffix;
    return name.Substring(0, dot) + suffix + name.Substring(dot);
}
