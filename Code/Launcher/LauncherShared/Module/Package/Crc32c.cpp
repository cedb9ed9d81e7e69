/*
 * Chooses once between the interleaved SSE4.2 CRC-32C and the table version by asking CPUID, and
 * keeps the choice in an atomic function pointer so that later calls skip the check.
 */
#include "Launcher/LauncherShared/Module/Package/Checksum.h"

#include <cpuid.h>

#include <atomic>

namespace {

using Crc32cFunction = uint32_t (*)(const void*, size_t, uint32_t);

// Empty until the first call; racing first callers all store the same value.
std::atomic<Crc32cFunction> gCrc32c{nullptr};

}  // namespace

bool CpuHasSse42()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Leaf 1's ECX bit 20 is the SSE4.2 flag; when leaf 1 cannot be read the answer is false and
    // the table version is used.
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return false;
    return (ecx & (1u << 20)) != 0;
}

uint32_t Crc32c(const void* data, size_t length, uint32_t seed)
{
    Crc32cFunction function = gCrc32c.load(std::memory_order_relaxed);
    if (!function) {
        function = CpuHasSse42() ? Crc32cInterleaved : Crc32cTable;
        gCrc32c.store(function, std::memory_order_relaxed);
    }
    return function(data, length, seed);
}
