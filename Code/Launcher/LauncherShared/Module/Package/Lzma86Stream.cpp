#include "Launcher/LauncherShared/Module/Package/Lzma86Stream.h"

#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86Header.h"

#include <LzmaDec.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// One decoder call produces at most this much, which bounds the x86 staging buffer.
constexpr size_t kPieceSize = 256 * 1024;
constexpr uint32_t kMinWindow = 4096;

}  // namespace

struct Lzma86StreamDecoder::Decoder
{
    CLzmaDec State;
    Byte* Window = nullptr;
    bool HasProbs = false;

    Decoder() { LzmaDec_Construct(&State); }
    ~Decoder()
    {
        if (HasProbs)
            LzmaDec_FreeProbs(&State, &Lzma86Allocator());
        Lzma86Allocator().Free(nullptr, Window);
    }
};

Lzma86StreamDecoder::Lzma86StreamDecoder(Sink sink, uint64_t maxUnpackSize)
    : Sink_(std::move(sink)), MaxUnpackSize_(std::min(maxUnpackSize, kLzma86MaxUnpackSize))
{
}

Lzma86StreamDecoder::~Lzma86StreamDecoder() = default;

bool Lzma86StreamDecoder::Feed(const uint8_t* data, size_t size)
{
    if (Failed_)
        return false;
    if (Done_)
        return true;
    if (HeaderFill_ < kLzma86HeaderSize) {
        size_t take = std::min(size, kLzma86HeaderSize - HeaderFill_);
        std::memcpy(Header_ + HeaderFill_, data, take);
        HeaderFill_ += take;
        data += take;
        size -= take;
        if (HeaderFill_ < kLzma86HeaderSize)
            return true;
        if (!StartDecoder())
            return false;
    }
    return DecodeInput(data, size);
}

bool Lzma86StreamDecoder::Finish()
{
    if (Failed_)
        return false;
    if (HeaderFill_ < kLzma86HeaderSize) {
        KLOG_ERROR("Failed to Lzma86_GetUnpackSize");
        Failed_ = true;
        return false;
    }
    if (!Done_)
        return Fail(true);  // the stream ended early: the decoder still wanted input
    return true;
}

bool Lzma86StreamDecoder::StartDecoder()
{
    UnpackSize_ = Lzma86ReadUnpackSize(Header_);
    if (UnpackSize_ > kLzma86MaxUnpackSize) {
        KLOG_ERROR("Failed to Lzma86_GetUnpackSize");
        Failed_ = true;
        return false;
    }
    if (UnpackSize_ > MaxUnpackSize_) {
        OverLimit_ = Failed_ = true;  // the caller says why in its own words
        return false;
    }
    if (Header_[0] > kLzma86FilterX86)
        return Fail(true);
    if (const char* refused = CheckLzma86Header(Header_)) {
        KLOG_ERROR("Lzma86 stream refused: %s", refused);
        KLOG_ERROR("Failed to Lzma86_Decode");
        Failed_ = true;
        return false;
    }
    Decoder_ = std::make_unique<Decoder>();
    CLzmaDec& state = Decoder_->State;
    if (LzmaDec_AllocateProbs(&state, Header_ + kLzma86PropertiesOffset, LZMA_PROPS_SIZE,
                              &Lzma86Allocator()) != SZ_OK)
        return Fail(true);
    Decoder_->HasProbs = true;
    // No match reaches further back than the output so far, so a window of the unpacked size
    // serves a stream whose dictionary is larger.
    uint64_t window = std::max<uint64_t>(kMinWindow, std::min<uint64_t>(state.prop.dicSize, UnpackSize_));
    Decoder_->Window = static_cast<Byte*>(Lzma86Allocator().Alloc(nullptr, size_t(window)));
    if (!Decoder_->Window)
        return Fail(true);
    state.dic = Decoder_->Window;
    state.dicBufSize = SizeT(window);
    LzmaDec_Init(&state);
    return true;
}

bool Lzma86StreamDecoder::DecodeInput(const uint8_t*& data, size_t& size)
{
    CLzmaDec& state = Decoder_->State;
    for (;;) {
        if (state.dicPos == state.dicBufSize)
            state.dicPos = 0;
        const SizeT start = state.dicPos;
        const uint64_t remaining = UnpackSize_ - Decoded_;
        const SizeT limit = start + SizeT(std::min<uint64_t>({remaining, state.dicBufSize - start, kPieceSize}));
        SizeT consumed = size;
        ELzmaStatus status;
        SRes result = LzmaDec_DecodeToDic(&state, limit, data, &consumed, LZMA_FINISH_ANY, &status);
        data += consumed;
        size -= consumed;
        const SizeT produced = state.dicPos - start;
        Decoded_ += produced;
        if (produced != 0 && !Deliver(state.dic + start, produced))
            return false;
        if (result != SZ_OK)
            return Fail(true);
        if (status == LZMA_STATUS_NEEDS_MORE_INPUT)
            return true;  // everything given was taken
        if (Decoded_ == UnpackSize_) {
            Done_ = true;
            return Deliver(nullptr, 0);
        }
        if (status == LZMA_STATUS_FINISHED_WITH_MARK)
            return Fail(false);  // the end marker came before the announced size
    }
}

// Hands decoded bytes to the sink, through the x86 converter when the stream asks for it. A
// null piece after the last one releases the few bytes the converter held back.
bool Lzma86StreamDecoder::Deliver(const uint8_t* data, size_t size)
{
    const bool last = data == nullptr;
    if (Header_[0] == kLzma86FilterNone) {
        if (last || Sink_(data, size)) {
            Delivered_ += size;
            return true;
        }
        Failed_ = true;
        return false;
    }
    size_t held = Pending_.Size();
    if (!last) {
        Pending_.Resize(held + size);
        std::memcpy(Pending_.Data() + held, data, size);
    }
    size_t ready = last ? Pending_.Size()
                        : X86BranchConvert(Pending_.Data(), Pending_.Size(), uint32_t(Delivered_),
                                           FilterState_, false);
    if (ready != 0 && !Sink_(Pending_.Data(), ready)) {
        Failed_ = true;
        return false;
    }
    Delivered_ += ready;
    size_t rest = Pending_.Size() - ready;
    if (rest != 0 && ready != 0)
        std::memmove(Pending_.Data(), Pending_.Data() + ready, rest);
    Pending_.Resize(rest);
    return true;
}

// The same failure lines as Lzma86Unpack: one for a decoder error, one more when the number of
// bytes produced is not the announced size.
bool Lzma86StreamDecoder::Fail(bool decoderFailed)
{
    if (decoderFailed)
        KLOG_ERROR("Failed to Lzma86_Decode");
    if (Decoded_ != UnpackSize_)
        KLOG_ERROR("Failed to Lzma86_Decode");
    Failed_ = true;
    return false;
}
