#pragma once
// The resource pack carried inside the executable (skin layouts and images), unpacked once into
// memory; the skin builder asks for its files by name.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"

#include <cstddef>
#include <cstdint>

// Unpacks the executable's "ResPack" resource 101; does nothing when it is missing or empty.
void LoadResourcePack();
// Unpacks a pack (an Lzma86 stream) and reads its tables. A pack that does not unpack, or whose
// header or tables point outside the unpacked bytes, leaves the pack empty with a log line.
bool LoadResourcePackFromBytes(const uint8_t* pack, size_t size);

// The first file whose name equals `name` (units up to 0xFF compared without regard to case,
// equal length): copies its bytes into `out`. False when no name matches.
bool FindPackedFile(const xString& name, ByteVector& out);

// The names held, in pack order (for checks of the shipped pack).
uint32_t PackedFileCount();
xString PackedFileName(uint32_t index);
