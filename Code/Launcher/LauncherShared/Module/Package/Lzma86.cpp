/*
 * Decodes a whole Lzma86 buffer. It reads and bounds the announced size, checks the header's
 * properties and dictionary, sizes the output to the announced length and runs LzmaDecode on the
 * bytes after the 14-byte header. For filter 1 it then undoes the x86 branch conversion. Success
 * needs exactly the announced number of bytes.
 */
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

const char* CheckLzma86Header(const uint8_t* header)
{
    // The properties byte is (pb * 5 + lp) * 9 + lc; a byte past pb 4 is the decoder's to refuse.
    const uint32_t properties = header[kLzma86PropertiesOffset];
    // For properties 93, lc is 93 % 9 = 3 and lp is 93 / 9 % 5 = 0, so lc + lp is 3 and the stream
    // passes.
    const uint32_t lc = properties % 9, lp = properties / 9 % 5;
    // The literal tables grow with 2^(lc + lp): lc 8 and lp 4 would cost 6 MiB a decoder.
    if (properties < 225 && lc + lp > 4)
        return "literal context bits beyond what the publisher writes";
    if (Lzma86ReadDictionarySize(header) > kLzma86MaxDictionary)
        return "dictionary larger than 8 MiB";
    return nullptr;
}

bool Lzma86Unpack(const uint8_t* source, size_t length, ByteVector& out)
{
    uint64_t unpackSize = 0;
    // The size is checked before anything is reserved: a header may announce any 64-bit size.
    if (!Lzma86GetUnpackSize(source, length, unpackSize) || unpackSize > kLzma86MaxUnpackSize) {
        KLOG_ERROR("Failed to Lzma86_GetUnpackSize");
        return false;
    }
    if (const char* refused = CheckLzma86Header(source)) {
        KLOG_ERROR("Lzma86 stream refused: %s", refused);
        KLOG_ERROR("Failed to Lzma86_Decode");
        return false;
    }
    try {
        // Resize can throw for an announced size up to 1 GiB; the failure is logged and returned
        // instead.
        out.Resize(size_t(unpackSize));
    } catch (const std::bad_alloc&) {
        KLOG_ERROR("Failed to Lzma86_Decode");
        return false;
    }

    SizeT produced = SizeT(unpackSize);
    bool decoded = false;
    // A filter byte above 1 skips decoding and sets produced to 0, so the checks below return
    // false.
    const uint8_t filter = source[0];
    if (filter <= kLzma86FilterX86) {
        SizeT consumed = SizeT(length - kLzma86HeaderSize);
        ELzmaStatus status;
        ISzAlloc& alloc = Lzma86Allocator();
        // LZMA_FINISH_ANY does not demand an end marker, so a short output is caught by the size
        // check below rather than by the result.
        SRes result = LzmaDecode(out.Data(), &produced, source + kLzma86HeaderSize, &consumed,
                                 source + 1, LZMA_PROPS_SIZE, LZMA_FINISH_ANY, &status, &alloc);
        decoded = result == SZ_OK;
        if (decoded && filter == kLzma86FilterX86) {
            uint32_t x86State = 0;
            // Decoding starts with position 0 and a fresh state, since the whole stream is in one
            // buffer.
            X86BranchConvert(out.Data(), produced, 0, x86State, false);
        }
    } else {
        produced = 0;
    }
    if (!decoded)
        KLOG_ERROR("Failed to Lzma86_Decode");
    // A decoder error that also falls short of the size logs the failure line twice, as the stream
    // decoder does.
    if (produced != unpackSize) {
        KLOG_ERROR("Failed to Lzma86_Decode");
        return false;
    }
    if (!decoded)
        return false;
    out.Resize(produced);
    return true;
}
