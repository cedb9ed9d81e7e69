/*
 * Saves and later restores a rectangle of an image stored at 4 bytes per pixel, with rows `width`
 * pixels long, so a region can be drawn over and then put back. SavePixelPatch clips the box to
 * the image and copies it row by row. RestorePixelPatch writes those rows back at the same place,
 * using the clipped box.
 */
#include "Launcher/UI/Widgets/PixelPatch.h"

#include <algorithm>
#include <cstring>

PixelPatch SavePixelPatch(const uint8_t* pixels, int32_t width, int32_t height, const xRect& box)
{
    PixelPatch patch;
    // Example: the box (-5, 10, 30, 500) on a 20x100 image is clipped to (0, 10, 20, 100).
    patch.Box = xRect{std::max(box.Left, 0), std::max(box.Top, 0), std::min(box.Right, width), std::min(box.Bottom, height)};
    // A box wholly outside the image becomes an empty patch, for which RestorePixelPatch copies
    // nothing.
    if (patch.Box.Width() <= 0 || patch.Box.Height() <= 0) {
        patch.Box = xRect();
        return patch;
    }
    const size_t row = size_t(patch.Box.Width()) * 4;
    patch.Pixels.Resize(row * size_t(patch.Box.Height()));
    for (int32_t y = patch.Box.Top; y < patch.Box.Bottom; ++y)
        std::memcpy(patch.Pixels.Data() + size_t(y - patch.Box.Top) * row,
                    pixels + (size_t(y) * size_t(width) + size_t(patch.Box.Left)) * 4, row);
    return patch;
}

void RestorePixelPatch(uint8_t* pixels, int32_t width, const PixelPatch& patch)
{
    const size_t row = size_t(patch.Box.Width()) * 4;
    for (int32_t y = patch.Box.Top; y < patch.Box.Bottom; ++y)
        std::memcpy(pixels + (size_t(y) * size_t(width) + size_t(patch.Box.Left)) * 4,
                    patch.Pixels.Data() + size_t(y - patch.Box.Top) * row, row);
}
