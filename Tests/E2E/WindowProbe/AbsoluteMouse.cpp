#include "AbsoluteMouse.h"

int32_t ToAbsoluteMouseUnits(int32_t pixel, int32_t origin, int32_t extent)
{
    if (extent <= 0)
        return 0;
    int64_t offset = int64_t(pixel) - origin;
    if (offset < 0)
        offset = 0;
    if (offset >= extent)
        offset = extent - 1;
    // Centre of the pixel: (offset + 0.5) * 65536 / extent.
    const int64_t units = ((2 * offset + 1) * 65536) / (2 * int64_t(extent));
    return int32_t(units > 65535 ? 65535 : units);
}

int32_t FromAbsoluteMouseUnits(int32_t units, int32_t origin, int32_t extent)
{
    return origin + int32_t((int64_t(units) * extent) >> 16);
}
