#pragma once
// Absolute mouse input is given in units of 1/65536 of the virtual screen; the system maps a
// value n back to the pixel origin + floor(n * extent / 65536). The probe aims at the centre of
// the wanted pixel, so that rounding either way still lands on it.
#include <cstdint>

// The normalised value (0..65535) for a pixel; pixels outside the screen are clamped to its edge.
int32_t ToAbsoluteMouseUnits(int32_t pixel, int32_t origin, int32_t extent);
// The pixel that the system reaches for a normalised value.
int32_t FromAbsoluteMouseUnits(int32_t units, int32_t origin, int32_t extent);
