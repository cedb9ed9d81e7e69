// Lzma86 streams: the whole-buffer unpacker and the streaming decoder (fed in pieces of varying
// size) must agree on success and, on success, on every byte, which must be exactly as many as
// the header announces.
#include "FuzzCheck.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86Stream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Sizes a header may announce here; larger ones up to the unpacker's 1 GiB limit would only make
// every run allocate and fill that much (larger than the limit are rejected cheaply and kept).
constexpr uint64_t kFuzzMaxUnpackSize = 1u << 20;

// Piece sizes for the streaming decoder, drawn from a small generator seeded by the input so a
// saved crash replays the same way; zero-sized pieces included.
size_t NextPieceSize(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    static const size_t kSizes[] = {0, 1, 2, 5, 13, 14, 15, 64, 1000, 65536};
    return kSizes[(state >> 16) % (sizeof(kSizes) / sizeof(kSizes[0]))];
}

bool StreamUnpack(const uint8_t* data, size_t size, ByteVector& out, uint64_t& produced)
{
    Lzma86StreamDecoder decoder([&out](const uint8_t* piece, size_t length) {
        size_t held = out.Size();
        out.Resize(held + length);
        std::memcpy(out.Data() + held, piece, length);
        return true;
    });
    uint32_t state = uint32_t(size) * 2654435761u;
    bool ok = true;
    size_t offset = 0;
    while (ok && offset < size) {
        size_t piece = NextPieceSize(state);
        if (piece > size - offset)
            piece = size - offset;
        ok = decoder.Feed(data + offset, piece);
        offset += piece;
    }
    ok = decoder.Finish() && ok;
    produced = decoder.Produced();
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint64_t announced = 0;
    if (Lzma86GetUnpackSize(data, size, announced) && announced > kFuzzMaxUnpackSize &&
        announced <= kLzma86MaxUnpackSize)
        return 0;

    ByteVector whole;
    const bool wholeOk = Lzma86Unpack(data, size, whole);
    ByteVector streamed;
    uint64_t produced = 0;
    const bool streamOk = StreamUnpack(data, size, streamed, produced);

    FUZZ_CHECK(wholeOk == streamOk);
    FUZZ_CHECK(produced == streamed.Size());
    if (wholeOk) {
        FUZZ_CHECK(whole.Size() == announced);
        FUZZ_CHECK(streamed.Size() == whole.Size());
        FUZZ_CHECK(whole.Size() == 0 || std::memcmp(streamed.Data(), whole.Data(), whole.Size()) == 0);
    }
    return 0;
}
