#pragma once
// MD5 (RFC 1321), only for the activation record's hash, which the statistics endpoint checks.
#include "Engine/Common/xString.h"

#include <cstddef>
#include <cstdint>

// The 16 digest bytes of `data`.
void Md5Digest(const void* data, size_t size, uint8_t digest[16]);
// The digest of the bytes as 32 lower-case hexadecimal characters.
xNarrowString Md5Hex(const xNarrowString& bytes);
