// Packing and unpacking: any data (first byte: bit 0 asks for the x86 filter, the next bits pick
// the dictionary) packed by the publisher's encoder comes back unchanged from both the
// whole-buffer unpacker and the streaming decoder.
#include "FuzzCheck.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86Stream.h"
#include "Tools/Publishing/Lzma86Encoder.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size == 0 || size > 65536)
        return 0;
    const bool x86 = input[0] & 1;
    const uint32_t dictionary = 1u << (12 + (input[0] >> 1) % 6);  // 4 KiB to 128 KiB
    const uint8_t* data = input + 1;
    const size_t length = size - 1;

    ByteVector packed;
    FUZZ_CHECK(Lzma86Pack(data, length, x86, dictionary, packed));

    ByteVector whole;
    FUZZ_CHECK(Lzma86Unpack(packed.Data(), packed.Size(), whole));
    FUZZ_CHECK(whole.Size() == length);
    FUZZ_CHECK(length == 0 || std::memcmp(whole.Data(), data, length) == 0);

    ByteVector streamed;
    Lzma86StreamDecoder decoder([&streamed](const uint8_t* piece, size_t pieceSize) {
        size_t held = streamed.Size();
        streamed.Resize(held + pieceSize);
        std::memcpy(streamed.Data() + held, piece, pieceSize);
        return true;
    });
    // Small pieces make the decoder stop and resume often.
    const size_t step = 1 + input[0] % 61;
    for (size_t offset = 0; offset < packed.Size(); offset += step) {
        const size_t piece = packed.Size() - offset < step ? packed.Size() - offset : step;
        FUZZ_CHECK(decoder.Feed(packed.Data() + offset, piece));
    }
    FUZZ_CHECK(decoder.Finish());
    FUZZ_CHECK(streamed.Size() == length);
    FUZZ_CHECK(length == 0 || std::memcmp(streamed.Data(), data, length) == 0);
    return 0;
}
