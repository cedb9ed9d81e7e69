#include "Launcher/LauncherShared/Module/Package/Checksum.h"
#include "Launcher/LauncherShared/Module/Package/Crc32cTables.h"

#include <nmmintrin.h>

#include <cstring>

// Only these functions are compiled for SSE4.2; the dispatcher calls them after asking CPUID.
#define KORVANE_SSE42 __attribute__((target("sse4.2")))

namespace {

#if defined(__x86_64__)
using Word = uint64_t;
KORVANE_SSE42 inline uint32_t StepWord(uint32_t reg, Word w)
{
    return uint32_t(_mm_crc32_u64(reg, w));
}
#else
using Word = uint32_t;
KORVANE_SSE42 inline uint32_t StepWord(uint32_t reg, Word w)
{
    return _mm_crc32_u32(reg, w);
}
#endif

inline Word LoadWord(const uint8_t* p)
{
    Word w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Raw register in and out: bytes up to a word boundary, whole words, then the last bytes.
KORVANE_SSE42 uint32_t UpdateRegister(uint32_t reg, const uint8_t* p, size_t length)
{
    while (length != 0 && reinterpret_cast<uintptr_t>(p) % sizeof(Word) != 0) {
        reg = _mm_crc32_u8(reg, *p++);
        --length;
    }
    for (; length >= sizeof(Word); length -= sizeof(Word), p += sizeof(Word))
        reg = StepWord(reg, LoadWord(p));
    while (length-- != 0)
        reg = _mm_crc32_u8(reg, *p++);
    return reg;
}

}  // namespace

KORVANE_SSE42 uint32_t Crc32cInstruction(const void* data, size_t length, uint32_t seed)
{
    return ~UpdateRegister(~seed, static_cast<const uint8_t*>(data), length);
}

// The CRC instruction has a latency of several cycles but accepts a new one every cycle, so three
// independent registers over three neighbouring blocks run about three times as fast. The block
// results are joined by shifting the earlier register over the later block's length.
KORVANE_SSE42 uint32_t Crc32cInterleaved(const void* data, size_t length, uint32_t seed)
{
    constexpr size_t kBlock = kCrc32cShiftBytes;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t reg = ~seed;
    while (length != 0 && reinterpret_cast<uintptr_t>(p) % sizeof(Word) != 0) {
        reg = _mm_crc32_u8(reg, *p++);
        --length;
    }
    for (; length >= 3 * kBlock; length -= 3 * kBlock, p += 3 * kBlock) {
        uint32_t a = reg, b = 0, c = 0;
        for (size_t i = 0; i < kBlock; i += sizeof(Word)) {
            a = StepWord(a, LoadWord(p + i));
            b = StepWord(b, LoadWord(p + kBlock + i));
            c = StepWord(c, LoadWord(p + 2 * kBlock + i));
        }
        reg = Crc32cShift(Crc32cShift(a) ^ b) ^ c;
    }
    return ~UpdateRegister(reg, p, length);
}
