#pragma once
// What an attacker on the network path does to slip other bytes past a CRC-32C check: the last
// four bytes are chosen so that the CRC-32C of the whole stays what the manifest says.
#include <cstdint>
#include <string>

namespace fixture {

// Replaces the last 4 bytes of `bytes` (at least 4) so that its CRC-32C (seed 0) becomes `crc`.
void ForgeCrc32c(std::string& bytes, uint32_t crc);

}  // namespace fixture
