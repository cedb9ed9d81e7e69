#pragma once
// Parts of a picture set aside and put back. A skinned window draws its layout's pictures once into
// the picture it shows and keeps only the pixels under what it draws again on every paint
// (buttons, texts, rounded corners), instead of keeping every picture decoded beside it.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xWindowRules.h"

#include <cstdint>

struct PixelPatch
{
    xRect Box;          // inside the picture it was taken from
    ByteVector Pixels;  // the box's rows, 4 bytes a pixel
};

// The pixels of `box`, cut to the picture, of a top-down 32-bit picture of width x height.
PixelPatch SavePixelPatch(const uint8_t* pixels, int32_t width, int32_t height, const xRect& box);
// Puts a patch back into the picture (of the same width) that it was taken from.
void RestorePixelPatch(uint8_t* pixels, int32_t width, const PixelPatch& patch);
