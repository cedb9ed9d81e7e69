#include "Engine/Common/AlignedAlloc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

// The stored raw address takes a whole pointer, so a 64-bit build reserves 8 bytes before the
// block where a 32-bit build needs 4; the block still starts at the first 16-byte boundary
// that leaves that room.
static constexpr size_t kHeader = sizeof(void*);
static constexpr size_t kExtra = 15 + kHeader;

void* AlignedAlloc(size_t bytes)
{
    void* raw = std::malloc(bytes + kExtra + 1);
    if (!raw)
        throw std::bad_alloc();
    uintptr_t block = (reinterpret_cast<uintptr_t>(raw) + kExtra) & ~uintptr_t(15);
    std::memcpy(reinterpret_cast<void*>(block - kHeader), &raw, kHeader);
    return reinterpret_cast<void*>(block);
}

void* AlignedRawAddress(const void* block)
{
    void* raw;
    std::memcpy(&raw, static_cast<const unsigned char*>(block) - kHeader, kHeader);
    return raw;
}

void AlignedFree(void* block)
{
    if (block)
        std::free(AlignedRawAddress(block));
}
