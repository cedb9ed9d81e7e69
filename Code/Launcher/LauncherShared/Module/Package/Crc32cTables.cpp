/*
 * Builds the slicing-by-8 tables and the zero-byte shift tables at compile time. The shift tables
 * are derived from table 0 of kSlice, so kSlice must be defined before kShift.
 */
#include "Launcher/LauncherShared/Module/Package/Crc32cTables.h"

namespace {

constexpr uint32_t kPolynomial = 0x82F63B78u;

constexpr Crc32cSliceTables MakeSliceTables()
{
    Crc32cSliceTables t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t reg = i;
        // One polynomial step per bit: 0u - (reg & 1) is all ones only when the low bit is set, so
        // the polynomial is XORed in only then.
        for (int bit = 0; bit < 8; ++bit)
            reg = (reg >> 1) ^ (kPolynomial & (0u - (reg & 1)));
        t.Entry[0][i] = reg;
    }
    // Table k advances table k-1's value by one more zero byte: shift right 8 and fold the dropped
    // low byte back through table 0.
    for (int k = 1; k < 8; ++k)
        for (int i = 0; i < 256; ++i)
            t.Entry[k][i] = (t.Entry[k - 1][i] >> 8) ^ t.Entry[0][t.Entry[k - 1][i] & 0xFF];
    return t;
}

constexpr Crc32cSliceTables kSlice = MakeSliceTables();

// The shift over N zero bytes is linear in the register, so four byte-indexed tables built from
// the images of the 32 single-bit registers apply it with four look-ups.
struct ShiftTables
{
    uint32_t Entry[4][256];
};

constexpr ShiftTables MakeShiftTables()
{
    uint32_t basis[32] = {};
    // basis[bit] is the register holding only that bit after kCrc32cShiftBytes zero-byte steps.
    for (int bit = 0; bit < 32; ++bit) {
        uint32_t reg = 1u << bit;
        for (size_t n = 0; n < kCrc32cShiftBytes; ++n)
            reg = kSlice.Entry[0][reg & 0xFF] ^ (reg >> 8);
        basis[bit] = reg;
    }
    ShiftTables t{};
    // By linearity, the entry for byte value b in byte position k is the XOR of the basis images
    // of b's set bits; b = 5 at k = 1 gives basis[8] ^ basis[10].
    for (int k = 0; k < 4; ++k)
        for (int b = 0; b < 256; ++b) {
            uint32_t image = 0;
            for (int j = 0; j < 8; ++j)
                if (b & (1 << j))
                    image ^= basis[8 * k + j];
            t.Entry[k][b] = image;
        }
    return t;
}

constexpr ShiftTables kShift = MakeShiftTables();

}  // namespace

const Crc32cSliceTables& Crc32cSlicing()
{
    return kSlice;
}

uint32_t Crc32cShift(uint32_t reg)
{
    return kShift.Entry[0][reg & 0xFF] ^ kShift.Entry[1][(reg >> 8) & 0xFF] ^
           kShift.Entry[2][(reg >> 16) & 0xFF] ^ kShift.Entry[3][reg >> 24];
}
