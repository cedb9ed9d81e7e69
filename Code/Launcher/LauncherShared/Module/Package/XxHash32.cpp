#include "Launcher/LauncherShared/Module/Package/Checksum.h"

#include <cstring>

namespace {

constexpr uint32_t kPrime1 = 0x9E3779B1u;
constexpr uint32_t kPrime2 = 0x85EBCA77u;
constexpr uint32_t kPrime3 = 0xC2B2AE3Du;
constexpr uint32_t kPrime4 = 0x27D4EB2Fu;
constexpr uint32_t kPrime5 = 0x165667B1u;
constexpr size_t kStripe = 16;

inline uint32_t RotateLeft(uint32_t v, int bits)
{
    return (v << bits) | (v >> (32 - bits));
}

inline uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);  // little-endian hosts only
    return v;
}

inline uint32_t Round(uint32_t acc, uint32_t lane)
{
    acc = RotateLeft(acc + lane * kPrime2, 13) * kPrime1;
    // Keeps the four lanes in scalar registers: vectorised for SSE2, which has no 32-bit
    // multiply, the loop runs at a fifth of the speed.
    __asm__("" : "+r"(acc));
    return acc;
}

// Runs whole stripes through the four accumulators; returns the bytes used. The accumulators
// are copied to locals: written through the array they could alias the data, which forces the
// compiler to reload them on every step.
size_t ConsumeStripes(uint32_t acc[4], const uint8_t* p, size_t length)
{
    uint32_t a = acc[0], b = acc[1], c = acc[2], d = acc[3];
    size_t used = 0;
    for (; length - used >= kStripe; used += kStripe) {
        a = Round(a, Load32(p + used));
        b = Round(b, Load32(p + used + 4));
        c = Round(c, Load32(p + used + 8));
        d = Round(d, Load32(p + used + 12));
    }
    acc[0] = a;
    acc[1] = b;
    acc[2] = c;
    acc[3] = d;
    return used;
}

// Folds the accumulators (or the short-input start), the total length and the last 0..15 bytes.
uint32_t Conclude(const uint32_t acc[4], uint64_t total, const uint8_t* tail, size_t tailLength)
{
    uint32_t h = total >= kStripe ? RotateLeft(acc[0], 1) + RotateLeft(acc[1], 7) +
                                        RotateLeft(acc[2], 12) + RotateLeft(acc[3], 18)
                                  : kPrime5;
    h += uint32_t(total);
    for (; tailLength >= 4; tailLength -= 4, tail += 4)
        h = RotateLeft(h + Load32(tail) * kPrime3, 17) * kPrime4;
    for (; tailLength != 0; --tailLength, ++tail)
        h = RotateLeft(h + *tail * kPrime5, 11) * kPrime1;
    h ^= h >> 15;
    h *= kPrime2;
    h ^= h >> 13;
    h *= kPrime3;
    h ^= h >> 16;
    return h;
}

}  // namespace

uint32_t XxHash32(const void* data, size_t length)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t acc[4] = {kPrime1 + kPrime2, kPrime2, 0, 0u - kPrime1};
    size_t used = ConsumeStripes(acc, p, length);
    return Conclude(acc, length, p + used, length - used);
}

void XxHash32Stream::Update(const void* data, size_t length)
{
    if (length == 0)
        return;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    Total_ += length;
    if (Buffered_ != 0) {
        size_t take = kStripe - Buffered_ < length ? kStripe - Buffered_ : length;
        std::memcpy(Buffer_ + Buffered_, p, take);
        Buffered_ += uint32_t(take);
        p += take;
        length -= take;
        if (Buffered_ < kStripe)
            return;
        ConsumeStripes(Acc_, Buffer_, kStripe);
        Buffered_ = 0;
    }
    size_t used = ConsumeStripes(Acc_, p, length);
    std::memcpy(Buffer_, p + used, length - used);
    Buffered_ = uint32_t(length - used);
}

uint32_t XxHash32Stream::Finish() const
{
    return Conclude(Acc_, Total_, Buffer_, Buffered_);
}
