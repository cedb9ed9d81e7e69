#pragma once
// Lzma86 packing for the publisher tool and the tests: the 14-byte header (filter byte, LZMA
// properties lc=3 lp=0 pb=2, dictionary size, unpacked size) and an LZMA stream without end
// marker, optionally over the x86 branch converter's output.
#include "Engine/Common/AlignedVector.h"

#include <cstddef>
#include <cstdint>

// The encoder's effort: 0 (fastest) to 9 (smallest, the default everywhere).
inline constexpr int kLzma86MaxLevel = 9;

// Replaces `out` with the packed stream. False (and a log line) when the input is larger than
// the unpacker accepts or the encoder fails.
bool Lzma86Pack(const uint8_t* data, size_t size, bool x86Filter, uint32_t dictionarySize, ByteVector& out,
                int level = kLzma86MaxLevel);
