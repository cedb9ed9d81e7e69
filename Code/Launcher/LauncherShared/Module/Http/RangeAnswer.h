#pragma once
// The answer to one request for several byte ranges of a file, read without trusting it: a 206
// multipart/byteranges body (each part's own range checked against what was asked), a 206 of a
// single range, or a 200 whole file from a server that ignores Range. Bytes land only inside the
// asked ranges' buffers, which are sized by the caller before the request; nothing the server
// says makes anything larger.
#include "Engine/Common/AlignedVector.h"
#include "Launcher/LauncherShared/Module/Http/LauncherDownloadTransport.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ByteSpan
{
    uint64_t Start = 0;
    uint64_t Length = 0;  // at least 1
};

// "Range: bytes=<first>-<last>,...\r\n" for spans in order.
std::string MultiRangeHeaderText(const std::vector<ByteSpan>& spans);
// The boundary of a "multipart/byteranges; boundary=..." content type (quoted or not); false for
// another type or a boundary longer than the 70 characters MIME allows.
bool ParseMultipartBoundary(const std::string& contentType, std::string& boundary);

enum class RangeAnswerKind
{
    None,       // no answer was accepted
    Multipart,  // 206 multipart/byteranges
    OnePart,    // 206 of one range (a server that answers only one of several)
    WholeFile,  // 200: the server ignores Range
    Refused,    // an error status (416 included) or a 206 that cannot be read
};

class RangeAnswerSink : public HttpBodySink
{
public:
    // `spans` in ascending order, not overlapping; `received` (optional) counts the bytes of the
    // file the body brought (a multipart body's delimiters and part heads aside).
    RangeAnswerSink(std::vector<ByteSpan> spans, std::atomic<uint64_t>* received);

    void ContentType(const std::string& contentType) override { ContentType_ = contentType; }
    bool Accept(int status, const std::string& contentRange) override;
    bool Receive(const uint8_t* data, size_t count) override;

    // Called while the body still streams, each time more of a span's leading bytes are in:
    // the span's index and how many of its bytes, from its start, came without a gap (its length
    // once it is whole). A long answer's early bytes can then be used before it ends; false stops
    // the answer.
    void OnFilled(std::function<bool(size_t span, uint64_t leading)> onFilled) { OnFilled_ = std::move(onFilled); }

    // The request's Range header for the spans.
    std::string RangeHeader() const { return MultiRangeHeaderText(Spans_); }
    RangeAnswerKind Kind() const { return Kind_; }
    // A multipart body that broke its form or named a range that was not asked for.
    bool Malformed() const { return Malformed_; }
    size_t Count() const { return Spans_.size(); }
    bool Whole(size_t span) const { return Filled_[span] == Spans_[span].Length; }
    bool AllWhole() const;
    ByteVector& Bytes(size_t span) { return Bytes_[span]; }
    uint64_t BodyBytes() const { return BodyBytes_; }

private:
    enum class State { Delimiter, Headers, Data, AfterData, End };
    // Copies the bytes of the file from `position` into every asked span they meet.
    void Place(uint64_t position, const uint8_t* data, size_t count);
    bool ReceiveBody(const uint8_t* data, size_t count);
    // The multipart body, a piece at a time; false when it breaks its form.
    bool ReceivePart(const uint8_t* data, size_t count);
    bool TakeLine(const std::string& line);
    bool StartPart();

    std::vector<ByteSpan> Spans_;
    std::vector<ByteVector> Bytes_;
    std::vector<uint64_t> Filled_;
    std::atomic<uint64_t>* Received_;
    std::vector<uint64_t> Leading_;  // bytes from each span's start that came without a gap
    std::function<bool(size_t, uint64_t)> OnFilled_;
    bool OnFilledRefused_ = false;
    std::string ContentType_;
    std::string Boundary_;
    RangeAnswerKind Kind_ = RangeAnswerKind::None;
    bool Malformed_ = false;
    uint64_t BodyBytes_ = 0;
    uint64_t Position_ = 0;  // of the next body byte in the file (one part, whole file, a part's data)
    uint64_t Remaining_ = 0;  // bytes of the current part's data still to come
    // Multipart form.
    State State_ = State::Delimiter;
    std::string Line_;
    bool SeenDelimiter_ = false;
    uint32_t HeaderLines_ = 0;
    bool PartHasRange_ = false;
    uint64_t PartFirst_ = 0;
    uint64_t PartLast_ = 0;
    std::vector<ByteSpan> Parts_;  // ranges the parts brought, none overlapping
};

// Hands a ready answer to a sink the way a transport does, in pieces of `piece` bytes; the end the
// transport would report. (The tests' servers answer through it.)
HttpBodyEnd FeedRangeAnswer(HttpBodySink& sink, int status, const std::string& contentType,
                            const std::string& contentRange, const std::string& body, size_t piece = 1000);
