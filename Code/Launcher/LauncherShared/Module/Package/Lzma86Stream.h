#pragma once
// Streaming Lzma86 decoding for package entries too large to hold whole: the packed stream is
// fed in pieces of any size and the unpacked bytes come out in pieces through a sink, with the
// same header checks, results and log lines as Lzma86Unpack. Memory stays at the LZMA window
// (the smaller of the dictionary and the unpacked size) plus a small staging buffer.
#include "Engine/Common/AlignedVector.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class Lzma86StreamDecoder
{
public:
    // Receives the unpacked bytes in order; returning false stops decoding (a failed write is the
    // sink's to report, so the decoder logs nothing for it).
    using Sink = std::function<bool(const uint8_t* data, size_t size)>;

    // A stream whose header announces more than `maxUnpackSize` bytes is refused before any
    // window is reserved (a package entry passes its manifest size, the manifest its limit).
    explicit Lzma86StreamDecoder(Sink sink, uint64_t maxUnpackSize = kLzma86MaxUnpackSize);
    ~Lzma86StreamDecoder();
    Lzma86StreamDecoder(const Lzma86StreamDecoder&) = delete;
    Lzma86StreamDecoder& operator=(const Lzma86StreamDecoder&) = delete;

    // Takes the next piece of the packed stream. False once the stream is known to be bad or the
    // sink refused; bytes after the end of the stream are ignored.
    bool Feed(const uint8_t* data, size_t size);
    // After the last piece: true only when exactly the announced number of bytes came out.
    bool Finish();

    // The announced size once the header has arrived, and the bytes handed to the sink so far.
    uint64_t UnpackSize() const { return UnpackSize_; }
    // The header announced more than the limit given at construction.
    bool OverLimit() const { return OverLimit_; }
    uint64_t Produced() const { return Delivered_; }

private:
    struct Decoder;
    bool StartDecoder();
    bool DecodeInput(const uint8_t*& data, size_t& size);
    bool Deliver(const uint8_t* data, size_t size);
    bool Fail(bool decoderFailed);

    Sink Sink_;
    uint64_t MaxUnpackSize_;
    std::unique_ptr<Decoder> Decoder_;
    uint8_t Header_[14] = {};
    size_t HeaderFill_ = 0;
    uint64_t UnpackSize_ = 0;
    uint64_t Decoded_ = 0;    // bytes out of the LZMA decoder
    uint64_t Delivered_ = 0;  // bytes handed to the sink (the x86 converter holds a few back)
    bool Failed_ = false;
    bool Done_ = false;
    bool OverLimit_ = false;
    // The x86 converter's look-ahead: bytes it could not decide yet, and its carried state.
    ByteVector Pending_;
    uint32_t FilterState_ = 0;
};
