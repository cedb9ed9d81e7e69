// The x86 branch converter: decoding undoes encoding, and converting a stream in pieces (keeping
// back the bytes a call did not process, as the streaming decoder does) gives the same bytes as
// one call over the whole buffer. Input: 4 bytes of start position, 1 byte seeding the piece
// sizes, then the data.
#include "FuzzCheck.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// One call over everything; the bytes it leaves at the end stay as they are.
Bytes ConvertWhole(Bytes data, uint32_t position, bool encoding)
{
    uint32_t state = 0;
    size_t done = X86BranchConvert(data.data(), data.size(), position, state, encoding);
    FUZZ_CHECK(done <= data.size());
    return data;
}

// Pieces of varying size appended to a held-back buffer, as the streaming decoder feeds it.
Bytes ConvertInPieces(const Bytes& data, uint32_t position, bool encoding, uint32_t seed)
{
    Bytes out, pending;
    uint32_t state = 0;
    uint32_t emitted = 0;
    size_t offset = 0;
    while (offset < data.size()) {
        seed = seed * 1664525u + 1013904223u;
        size_t piece = std::min<size_t>(data.size() - offset, (seed >> 16) % 23);
        pending.insert(pending.end(), data.begin() + offset, data.begin() + offset + piece);
        offset += piece;
        size_t ready = X86BranchConvert(pending.data(), pending.size(), position + emitted, state, encoding);
        FUZZ_CHECK(ready <= pending.size());
        out.insert(out.end(), pending.begin(), pending.begin() + ready);
        pending.erase(pending.begin(), pending.begin() + ready);
        emitted += uint32_t(ready);
    }
    out.insert(out.end(), pending.begin(), pending.end());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 5)
        return 0;
    uint32_t position;
    std::memcpy(&position, input, 4);
    const uint32_t seed = input[4];
    const Bytes data(input + 5, input + size);

    const Bytes encoded = ConvertWhole(data, position, true);
    FUZZ_CHECK(ConvertWhole(encoded, position, false) == data);

    FUZZ_CHECK(ConvertInPieces(encoded, position, false, seed) == data);
    FUZZ_CHECK(ConvertInPieces(data, position, true, seed) == encoded);
    return 0;
}
