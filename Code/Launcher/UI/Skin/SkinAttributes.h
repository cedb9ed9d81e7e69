#pragma once
// How a skin layout's attribute values are read. Every reader is lenient: it takes what fits
// from the start of the value and ignores the rest, so "12px" reads 12.
#include <cstdint>

// Decimal integer: leading blanks, an optional sign, then digits up to the first non-digit; no
// digits gives 0. Values past the 32-bit range stop at its ends.
int32_t ReadSkinInteger(const char* value);
// True exactly when the first character is "1".
bool ReadSkinFlag(const char* value);
// Decimal number with an optional fraction and exponent, with the same leniency; no digits give
// 0. Never infinite or NaN: words such as "inf" or "nan" are not numbers here.
double ReadSkinNumber(const char* value);
