#pragma once
// The two 32-bit checksums the manifest names: CRC-32C (Castagnoli; seed 0 is the standard
// value and a call seeded with a previous result continues it) and xxHash32 with seed 0.
#include <cstddef>
#include <cstdint>

// Through a process-wide function pointer chosen on first use (SSE4.2 instruction or tables).
uint32_t Crc32c(const void* data, size_t length, uint32_t seed);
uint32_t Crc32cTable(const void* data, size_t length, uint32_t seed);
uint32_t Crc32cInstruction(const void* data, size_t length, uint32_t seed);  // needs SSE4.2
// The instruction variant over three interleaved streams for long inputs (the one Crc32c picks
// when the processor has SSE4.2); same results, about three times the speed.
uint32_t Crc32cInterleaved(const void* data, size_t length, uint32_t seed);    // needs SSE4.2
bool CpuHasSse42();
// The CRC-32C of a followed by b from Crc32c(a, .., 0), Crc32c(b, .., 0) and b's length.
uint32_t Crc32cCombine(uint32_t first, uint32_t second, uint64_t secondLength);
uint32_t XxHash32(const void* data, size_t length);

// Incremental xxHash32 (seed 0) for streaming a file through the checker.
class XxHash32Stream
{
public:
    void Update(const void* data, size_t length);
    uint32_t Finish() const;
private:
    uint32_t Acc_[4] = {0x24234428u, 0x85EBCA77u, 0u, 0x61C8864Fu};
    uint8_t Buffer_[16] = {};
    uint32_t Buffered_ = 0;
    uint64_t Total_ = 0;
};
