// CRC-32C of two pieces joined, from the CRCs of the pieces: the first CRC is carried across the
// second piece's length by multiplying with x^(8 * length) modulo the polynomial (the method of
// zlib's crc32_combine), so pieces checksummed on several threads give the whole's CRC.
#include "Launcher/LauncherShared/Module/Package/Checksum.h"

namespace {

constexpr uint32_t kPolynomial = 0x82F63B78u;  // reflected Castagnoli polynomial

// a * b modulo the polynomial, in the reflected bit order.
uint32_t MultiplyModulo(uint32_t a, uint32_t b)
{
    uint32_t product = 0;
    for (uint32_t bit = 1u << 31; bit != 0; bit >>= 1) {
        if (a & bit)
            product ^= b;
        b = (b & 1) ? (b >> 1) ^ kPolynomial : b >> 1;
    }
    return product;
}

// x^(8 * bytes) modulo the polynomial, by squaring.
uint32_t ShiftForBytes(uint64_t bytes)
{
    uint32_t result = 1u << 31;  // x^0
    uint32_t power = 1u << 23;   // x^8: one byte
    for (; bytes != 0; bytes >>= 1) {
        if (bytes & 1)
            result = MultiplyModulo(power, result);
        power = MultiplyModulo(power, power);
    }
    return result;
}

}  // namespace

uint32_t Crc32cCombine(uint32_t first, uint32_t second, uint64_t secondLength)
{
    return MultiplyModulo(ShiftForBytes(secondLength), first) ^ second;
}
