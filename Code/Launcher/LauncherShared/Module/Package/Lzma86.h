#pragma once
// Lzma86 streams: a 14-byte header (filter byte, LZMA properties, dictionary size, 64-bit
// unpacked size) followed by an LZMA stream; filter 1 applies the x86 branch converter.
#include "Engine/Common/AlignedVector.h"

#include <cstddef>
#include <cstdint>

inline constexpr size_t kLzma86HeaderSize = 14;
inline constexpr uint64_t kLzma86MaxUnpackSize = 0x40000000;  // 1 GiB
// The largest dictionary a stream may announce: the publisher never writes more, and a larger one
// would only make the decoder reserve memory a hostile file asks for.
inline constexpr uint32_t kLzma86MaxDictionary = 8u << 20;

// Null when the 14-byte header asks for no more memory than the publisher's streams do (a
// dictionary of at most kLzma86MaxDictionary, lc + lp at most 4); else why it is refused.
const char* CheckLzma86Header(const uint8_t* header);

// Unpacks a whole stream; on true `out` holds exactly the unpacked bytes. Logs
// "Failed to Lzma86_GetUnpackSize" / "Failed to Lzma86_Decode" on failure.
bool Lzma86Unpack(const uint8_t* source, size_t length, ByteVector& out);
// Reads the unpacked size from the header; false for fewer than 14 bytes.
bool Lzma86GetUnpackSize(const uint8_t* source, size_t length, uint64_t& size);
// x86 branch converter (BCJ) over a buffer; `state` carries between calls of one stream
// (start with 0 and position 0). Encoding when `encoding` is true.
size_t X86BranchConvert(uint8_t* data, size_t size, uint32_t position, uint32_t& state, bool encoding);
