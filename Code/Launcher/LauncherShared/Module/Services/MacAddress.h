#pragma once
// The MAC address sent with the activation record: of the first network adapter that has one,
// as lower-case hexadecimal digits without separators ("00163e5a1b2c").
#include "Engine/Common/xString.h"

#include <cstddef>
#include <cstdint>

// Reads the address again and stores it in the cache (empty when no adapter has one).
void GetMacAddressText();
// The cached text; reads the address first when the cache is empty. Safe from any thread.
xString MacAddressText();
// Bytes as two lower-case hexadecimal digits each.
xString FormatMacAddress(const uint8_t* bytes, size_t count);

// Platform layer: the address bytes of the first adapter with a non-zero address; false when
// none could be read.
bool ReadFirstAdapterAddress(uint8_t (&bytes)[16], size_t& count);
