/*
 * Produces an Lzma86 stream: the input, optionally run through the x86 branch converter on a copy,
 * is LZMA-encoded with fixed lc, lp and pb into a buffer larger than the input, and then the
 * header is completed. Header byte 0 is the filter flag, the LZMA properties follow from byte 1,
 * and the unpacked size follows from byte 6 in little-endian order. Level and dictionary are
 * clamped to the limits the unpacker accepts.
 */
#include "Tools/Publishing/Lzma86Encoder.h"

#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86.h"

#include <LzmaEnc.h>

#include <cstdlib>
#include <cstring>

namespace {

// The allocator callbacks for the LZMA ISzAlloc; the first argument, the allocator object, is not
// needed.
void* AllocateBlock(void*, size_t size)
{
    return std::malloc(size);
}

void FreeBlock(void*, void* address)
{
    std::free(address);
}

constexpr uint32_t kMinDictionary = 1u << 12;
constexpr uint32_t kMaxDictionary = kLzma86MaxDictionary;  // the launcher refuses larger ones

}  // namespace

bool Lzma86Pack(const uint8_t* data, size_t size, bool x86Filter, uint32_t dictionarySize, ByteVector& out, int level)
{
    if (uint64_t(size) > kLzma86MaxUnpackSize) {
        KLOG_ERROR("Lzma86 input of %llu bytes is larger than the unpacker accepts",
                   static_cast<unsigned long long>(size));
        return false;
    }
    // The converter works in place, so the filtered stream needs its own copy of the input.
    ByteVector filtered;
    const uint8_t* input = data;
    if (x86Filter && size != 0) {
        filtered.Resize(size);
        std::memcpy(filtered.Data(), data, size);
        uint32_t state = 0;
        X86BranchConvert(filtered.Data(), size, 0, state, true);
        input = filtered.Data();
    }

    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    // Clamped to 0..9, for example -1 gives 0 and 12 gives 9.
    props.level = level < 0 ? 0 : level > kLzma86MaxLevel ? kLzma86MaxLevel : level;
    // Clamped to 4 KiB..kMaxDictionary, for example 100 gives 4096.
    props.dictSize = dictionarySize < kMinDictionary   ? kMinDictionary
                     : dictionarySize > kMaxDictionary ? kMaxDictionary
                                                       : dictionarySize;
    props.lc = 3;
    props.lp = 0;
    props.pb = 2;
    props.numThreads = 1;

    // Incompressible input grows a little under LZMA; leave generous room so such input still
    // packs (the caller then keeps whichever form is smaller).
    SizeT capacity = SizeT(size) + size / 16 + 65536;
    out.Resize(kLzma86HeaderSize + capacity);
    SizeT propsSize = LZMA_PROPS_SIZE;
    ISzAlloc alloc = {AllocateBlock, FreeBlock};
    // The properties are written straight into the header at byte 1, the stream after the header,
    // and with writeEndMark 0 no end marker is written.
    SRes result = LzmaEncode(out.Data() + kLzma86HeaderSize, &capacity, input, size, &props,
                             out.Data() + 1, &propsSize, 0, nullptr, &alloc, &alloc);
    if (result != SZ_OK || propsSize != LZMA_PROPS_SIZE) {
        KLOG_ERROR("Lzma86 encoding failed (%d)", int(result));
        return false;
    }
    out[0] = x86Filter ? 1 : 0;
    uint64_t unpacked = size;
    for (int i = 0; i < 8; ++i)
        out[6 + i] = uint8_t(unpacked >> (8 * i));
    // Trims the buffer to the header plus the bytes actually written.
    out.Resize(kLzma86HeaderSize + capacity);
    return true;
}
