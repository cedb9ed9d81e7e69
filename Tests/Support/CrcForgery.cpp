#include "Support/CrcForgery.h"

#include "Launcher/LauncherShared/Module/Package/Checksum.h"

namespace fixture {

void ForgeCrc32c(std::string& bytes, uint32_t crc)
{
    // The CRC register runs backwards through 32 steps from the wanted value; the bytes are then
    // what turns the register after the prefix into that one.
    const size_t prefix = bytes.size() - 4;
    uint32_t reg = ~crc;
    for (int step = 0; step < 32; ++step)
        reg = (reg & 0x80000000u) ? ((reg ^ 0x82F63B78u) << 1) | 1u : reg << 1;
    reg ^= ~Crc32c(bytes.data(), prefix, 0);
    for (int i = 0; i < 4; ++i)
        bytes[prefix + size_t(i)] = char((reg >> (8 * i)) & 0xFF);
}

}  // namespace fixture
