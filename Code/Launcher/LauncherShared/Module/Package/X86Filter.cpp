#include "Launcher/LauncherShared/Module/Package/Lzma86.h"

// The x86 branch converter turns the 32-bit relative operand of CALL (E8) and JMP (E9) into an
// absolute target when encoding and back when decoding, so that repeated calls of one function
// become identical byte strings for the LZMA coder. It only trusts an opcode whose operand's top
// byte is 00 or FF (a near target) and keeps a 3-bit memory of opcode bytes it skipped in the
// last three positions, because such a byte may be part of the operand before it.
namespace {

constexpr size_t kOperandSize = 4;

bool IsNearHighByte(uint8_t b)
{
    return b == 0x00 || b == 0xFF;
}

// Indexed by the memory of skipped opcodes (bit k: one lay k + 1 bytes back). Only a single
// recent skipped opcode lets the current one through ...
constexpr bool kSkippedAllows[8] = {true, true, true, false, true, false, false, false};
// ... and then the operand byte that the skipped opcode's operand ends on must not look near.
constexpr unsigned kSkippedOverlap[8] = {0, 1, 2, 2, 3, 3, 3, 3};

}  // namespace

size_t X86BranchConvert(uint8_t* data, size_t size, uint32_t position, uint32_t& state, bool encoding)
{
    if (size <= kOperandSize)
        return 0;
    const size_t scanEnd = size - kOperandSize;  // an opcode needs its whole operand present
    uint32_t skipped = state & 7;
    size_t lastOpcode = size_t(0) - 1;  // the carried state describes an opcode just before data
    size_t pos = 0;
    for (;;) {
        while (pos < scanEnd && (data[pos] & 0xFE) != 0xE8)
            ++pos;
        if (pos >= scanEnd)
            break;
        const size_t distance = pos - lastOpcode;
        lastOpcode = pos;
        bool accept = IsNearHighByte(data[pos + 4]);
        if (distance > 3) {
            skipped = 0;
        } else {
            skipped = (skipped << (distance - 1)) & 7;
            if (skipped != 0 &&
                (!kSkippedAllows[skipped] || IsNearHighByte(data[pos + 4 - kSkippedOverlap[skipped]])))
                accept = false;
        }
        if (!accept) {
            skipped = ((skipped << 1) & 7) | 1;
            ++pos;
            continue;
        }
        uint32_t operand = uint32_t(data[pos + 1]) | uint32_t(data[pos + 2]) << 8 |
                           uint32_t(data[pos + 3]) << 16 | uint32_t(data[pos + 4]) << 24;
        const uint32_t nextInstruction = position + uint32_t(pos) + 5;
        uint32_t result;
        for (;;) {
            result = encoding ? operand + nextInstruction : operand - nextInstruction;
            if (skipped == 0)
                break;
            // A result whose overlapped byte looks like an opcode operand is flipped and redone,
            // which keeps the transform reversible.
            const unsigned shift = 24 - kSkippedOverlap[skipped] * 8;
            if (!IsNearHighByte(uint8_t(result >> shift)))
                break;
            operand = result ^ ((1u << (shift + 8)) - 1);
        }
        data[pos + 1] = uint8_t(result);
        data[pos + 2] = uint8_t(result >> 8);
        data[pos + 3] = uint8_t(result >> 16);
        data[pos + 4] = (result >> 24) & 1 ? 0xFF : 0x00;
        pos += 5;
    }
    const size_t sinceLast = pos - lastOpcode;
    state = sinceLast > 3 ? 0 : (skipped << (sinceLast - 1)) & 7;
    return pos;
}
