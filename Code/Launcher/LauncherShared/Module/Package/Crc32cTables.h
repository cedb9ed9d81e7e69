#pragma once
// CRC-32C (reflected polynomial 0x82F63B78) lookup tables, built at compile time.
#include <cstddef>
#include <cstdint>

struct Crc32cSliceTables
{
    uint32_t Entry[8][256];
};

// Table 0 is the byte-wise table; table k continues table k-1 by one more zero byte.
const Crc32cSliceTables& Crc32cSlicing();

// Advances a raw CRC register (no inversions) over kCrc32cShiftBytes zero bytes, as needed to
// join CRCs computed over neighbouring blocks.
inline constexpr size_t kCrc32cShiftBytes = 1024;
uint32_t Crc32cShift(uint32_t reg);
