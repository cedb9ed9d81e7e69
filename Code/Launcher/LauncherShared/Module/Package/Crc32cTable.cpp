#include "Launcher/LauncherShared/Module/Package/Checksum.h"
#include "Launcher/LauncherShared/Module/Package/Crc32cTables.h"

#include <cstring>

// Slicing by 8: one look-up per byte in its own table, eight bytes per step.
uint32_t Crc32cTable(const void* data, size_t length, uint32_t seed)
{
    const auto& t = Crc32cSlicing().Entry;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t reg = ~seed;
    while (length != 0 && reinterpret_cast<uintptr_t>(p) % 4 != 0) {
        reg = t[0][(reg ^ *p++) & 0xFF] ^ (reg >> 8);
        --length;
    }
    while (length >= 8) {
        uint32_t low;
        std::memcpy(&low, p, 4);  // little-endian hosts only, as everything here
        low ^= reg;
        reg = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
              t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
        p += 8;
        length -= 8;
    }
    while (length-- != 0)
        reg = t[0][(reg ^ *p++) & 0xFF] ^ (reg >> 8);
    return ~reg;
}
