#pragma once
// Pieces of the Lzma86 header shared by the whole-buffer and the streaming decoders.
#include <Types.h>

#include <cstddef>
#include <cstdint>

inline constexpr uint8_t kLzma86FilterNone = 0;
inline constexpr uint8_t kLzma86FilterX86 = 1;
inline constexpr size_t kLzma86PropertiesOffset = 1;
inline constexpr size_t kLzma86SizeOffset = 6;

inline uint64_t Lzma86ReadUnpackSize(const uint8_t* header)
{
    uint64_t size = 0;
    for (int i = 7; i >= 0; --i)
        size = size << 8 | header[kLzma86SizeOffset + i];
    return size;
}

inline uint32_t Lzma86ReadDictionarySize(const uint8_t* header)
{
    return uint32_t(header[2]) | uint32_t(header[3]) << 8 | uint32_t(header[4]) << 16 |
           uint32_t(header[5]) << 24;
}

// The SDK's allocator interface over the process heap; it returns null on exhaustion.
ISzAlloc& Lzma86Allocator();
