#include "Launcher/LauncherShared/Module/Package/Lzma86.h"

#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86Header.h"

#include <LzmaDec.h>

#include <new>

bool Lzma86GetUnpackSize(const uint8_t* source, size_t length, uint64_t& size)
{
    if (length < kLzma86HeaderSize)
        return false;
    size = Lzma86ReadUnpackSize(source);
    return true;
}

bool Lzma86Unpack(const uint8_t* source, size_t length, ByteVector& out)
{
    uint64_t unpackSize = 0;
    // The size is checked before anything is reserved: a header may announce any 64-bit size.
    if (!Lzma86GetUnpackSize(source, length, unpackSize) || unpackSize > kLzma86MaxUnpackSize) {
        KLOG_ERROR("Failed to Lzma86_GetUnpackSize");
        return false;
    }
    try {
        out.Resize(size_t(unpackSize));
    } catch (const std::bad_alloc&) {
        KLOG_ERROR("Failed to Lzma86_Decode");
        return false;
    }

    SizeT produced = SizeT(unpackSize);
    bool decoded = false;
    const uint8_t filter = source[0];
    if (filter <= kLzma86FilterX86) {
        SizeT consumed = SizeT(length - kLzma86HeaderSize);
        ELzmaStatus status;
        ISzAlloc& alloc = Lzma86Allocator();
        SRes result = LzmaDecode(out.Data(), &produced, source + kLzma86HeaderSize, &consumed,
                                 source + 1, LZMA_PROPS_SIZE, LZMA_FINISH_ANY, &status, &alloc);
        decoded = result == SZ_OK;
        if (decoded && filter == kLzma86FilterX86) {
            uint32_t x86State = 0;
            X86BranchConvert(out.Data(), produced, 0, x86State, false);
        }
    } else {
        produced = 0;
    }
    if (!decoded)
        KLOG_ERROR("Failed to Lzma86_Decode");
    if (produced != unpackSize) {
        KLOG_ERROR("Failed to Lzma86_Decode");
        return false;
    }
    if (!decoded)
        return false;
    out.Resize(produced);
    return true;
}
