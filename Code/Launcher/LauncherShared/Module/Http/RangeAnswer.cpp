/*
 * Collects the bytes of ascending byte spans out of one HTTP answer into one buffer per span, and
 * builds the multi-range Range header that asks for them. Accept picks how the body is read, from
 * the status, the Content-Type known before it and the Content-Range: a 200 read through for a
 * single span, one 206 range, or a multipart/byteranges body. Multipart bodies go through
 * ReceivePart, which splits framing lines for TakeLine and passes each part's data raw by count.
 * StartPart checks each part's Content-Range against the spans and the earlier parts. All three
 * kinds copy through Place, which counts received bytes and reports each span's growing filled
 * prefix to OnFilled_; FeedRangeAnswer replays a stored answer through the same calls.
 */
#include "Launcher/LauncherShared/Module/Http/RangeAnswer.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Lines of a part's head and delimiters are short; a longer one is no multipart body.
constexpr size_t kMaxLine = 1024;
// Caps the header lines of one part.
constexpr uint32_t kMaxHeaderLines = 16;
// The longest boundary accepted.
constexpr size_t kMaxBoundary = 70;

std::string Lowered(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trimmed(const std::string& text)
{
    // Only spaces and tabs are trimmed; a text of blanks gives "".
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

}  // namespace

std::string MultiRangeHeaderText(const std::vector<ByteSpan>& spans)
{
    std::string text = "Range: bytes=";
    for (size_t i = 0; i < spans.size(); ++i) {
        if (i)
            text += ',';
        // Each span gives an inclusive pair: {0,10} and {100,5} give "Range:
        // bytes=0-9,100-104\r\n".
        text += std::to_string(spans[i].Start) + '-' + std::to_string(spans[i].Start + spans[i].Length - 1);
    }
    return text + "\r\n";
}

bool ParseMultipartBoundary(const std::string& contentType, std::string& boundary)
{
    // The media type is matched in lower case, but the boundary is cut from the original text,
    // since boundaries keep their letter case: 'multipart/byteranges; boundary="AbC"' gives AbC.
    const std::string lowered = Lowered(contentType);
    const size_t semicolon = lowered.find(';');
    // A type without any parameter is refused.
    if (Trimmed(lowered.substr(0, semicolon)) != "multipart/byteranges" || semicolon == std::string::npos)
        return false;
    size_t at = semicolon;
    while (at != std::string::npos) {
        const size_t next = lowered.find(';', at + 1);
        const std::string parameter = Trimmed(contentType.substr(at + 1, next == std::string::npos ? std::string::npos
                                                                                                    : next - at - 1));
        if (Lowered(parameter.substr(0, 9)) == "boundary=") {
            boundary = parameter.substr(9);
            // One pair of surrounding quotes is removed. An empty or over-long boundary fails here
            // rather than going on to a later parameter.
            if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"')
                boundary = boundary.substr(1, boundary.size() - 2);
            return !boundary.empty() && boundary.size() <= kMaxBoundary;
        }
        at = next;
    }
    return false;
}

// Every span gets a buffer of its full length up front, and Filled_ and Leading_ start at 0 for
// each span. `received` may be null.
RangeAnswerSink::RangeAnswerSink(std::vector<ByteSpan> spans, std::atomic<uint64_t>* received)
    : Spans_(std::move(spans)), Bytes_(Spans_.size()), Filled_(Spans_.size(), 0), Received_(received),
      Leading_(Spans_.size(), 0)
{
    for (size_t i = 0; i < Spans_.size(); ++i)
        Bytes_[i].Resize(size_t(Spans_[i].Length));
}

// True when there are no spans.
bool RangeAnswerSink::AllWhole() const
{
    for (size_t i = 0; i < Spans_.size(); ++i)
        if (!Whole(i))
            return false;
    return true;
}

bool RangeAnswerSink::Accept(int status, const std::string& contentRange)
{
    // Marked refused first, so every early false except the 200 case leaves Kind_ Refused.
    Kind_ = RangeAnswerKind::Refused;
    if (Spans_.empty())
        return false;
    if (status == 200) {
        // Read through to one asked range; for several, the caller asks again range by range
        // rather than read the whole file up to the last of them.
        Kind_ = RangeAnswerKind::WholeFile;
        Position_ = 0;
        return Spans_.size() == 1;
    }
    if (status != 206)
        return false;
    // Checked before Content-Range, because a multipart answer names its ranges per part, not at
    // the top.
    if (ParseMultipartBoundary(ContentType_, Boundary_)) {
        Kind_ = RangeAnswerKind::Multipart;
        return true;
    }
    uint64_t first = 0, last = 0;
    if (!ParseContentRange(contentRange, first, last))
        return false;
    Kind_ = RangeAnswerKind::OnePart;
    // "bytes 100-199/1000" sets Position_ to 100 and Remaining_ to 100. The range need not match
    // the spans, as Place keeps only the overlap.
    Position_ = first;
    Remaining_ = last - first + 1;
    return true;
}

void RangeAnswerSink::Place(uint64_t position, const uint8_t* data, size_t count)
{
    // Counts every byte handed in, whether a span keeps it or not.
    if (Received_)
        Received_->fetch_add(count);
    const uint64_t end = position + count;
    // The first span that ends after `position`.
    auto span = std::upper_bound(Spans_.begin(), Spans_.end(), position,
                                 [](uint64_t at, const ByteSpan& s) { return at < s.Start + s.Length; });
    // The search and this loop need Spans_ in ascending order without overlap. For span {100,50},
    // 40 bytes at position 120 copy 30 bytes to offset 20, and the loop ends unless a next span
    // starts before 160.
    for (; span != Spans_.end() && span->Start < end; ++span) {
        const uint64_t from = std::max(position, span->Start);
        const uint64_t to = std::min(end, span->Start + span->Length);
        const size_t index = size_t(span - Spans_.begin());
        std::memcpy(Bytes_[index].Data() + (from - span->Start), data + (from - position), size_t(to - from));
        Filled_[index] += to - from;
        const uint64_t before = Leading_[index];
        // The leading count grows only when a copy starts at its edge. With 20 leading bytes, a
        // copy of offsets 20 to 50 makes it 50, while one of 30 to 50 leaves it until the gap
        // fills.
        if (from - span->Start == before)
            Leading_[index] = to - span->Start;
        // A span filled through out-of-order pieces counts as leading in full.
        if (Filled_[index] == span->Length)
            Leading_[index] = span->Length;
        // OnFilled_ hears only growth of the leading count. Its refusal is kept and ends the
        // transfer through Receive.
        if (Leading_[index] != before && OnFilled_ && !OnFilled_(index, Leading_[index]))
            OnFilledRefused_ = true;
    }
}

bool RangeAnswerSink::Receive(const uint8_t* data, size_t count)
{
    // Checked before and after. A refusal from an earlier piece stops before more bytes are
    // placed, and one raised while placing this piece stops at once.
    return !OnFilledRefused_ && ReceiveBody(data, count) && !OnFilledRefused_;
}

bool RangeAnswerSink::ReceiveBody(const uint8_t* data, size_t count)
{
    // Counts raw body bytes, multipart framing included.
    BodyBytes_ += count;
    const uint64_t asked = Spans_.back().Start + Spans_.back().Length;
    switch (Kind_) {
    case RangeAnswerKind::WholeFile:
        // Nothing beyond the last asked byte is read.
        Place(Position_, data, size_t(std::min<uint64_t>(count, asked > Position_ ? asked - Position_ : 0)));
        if (Received_ && Position_ + count > asked)
            Received_->fetch_add(Position_ + count - std::max(asked, Position_));
        Position_ += count;
        return Position_ < asked;
    case RangeAnswerKind::OnePart: {
        // A body longer than its Content-Range is cut at its announced end.
        const size_t take = size_t(std::min<uint64_t>(count, Remaining_));
        Place(Position_, data, take);
        Position_ += take;
        Remaining_ -= take;
        // Stops once the announced range is done, the last asked byte is passed, or the piece ran
        // past the range: Remaining_ 10 with 30 bytes takes 10 and stops.
        return Remaining_ > 0 && Position_ < asked && take == count;
    }
    case RangeAnswerKind::Multipart:
        if (!ReceivePart(data, count)) {
            // Ending at the close delimiter is a clean stop; any other refusal marks the answer
            // malformed.
            Malformed_ = State_ != State::End;
            return false;
        }
        return true;
    default:
        return false;
    }
}

bool RangeAnswerSink::ReceivePart(const uint8_t* data, size_t count)
{
    while (count > 0) {
        if (State_ == State::End)
            return false;  // the epilogue is of no use
        if (State_ == State::Data) {
            // Part data is taken by count, not by line, so it may hold any bytes, line ends
            // included.
            const size_t take = size_t(std::min<uint64_t>(count, Remaining_));
            Place(Position_, data, take);
            Position_ += take;
            Remaining_ -= take;
            data += take;
            count -= take;
            if (Remaining_ == 0)
                State_ = State::AfterData;
            continue;
        }
        const uint8_t byte = *data++;
        --count;
        if (byte != '\n') {
            // A line with no end within kMaxLine bytes fails the answer.
            if (Line_.size() >= kMaxLine)
                return false;
            Line_ += char(byte);
            continue;
        }
        if (!Line_.empty() && Line_.back() == '\r')
            Line_.pop_back();
        // A moved-from string has an unspecified value, hence the clear.
        const std::string line = std::move(Line_);
        Line_.clear();
        if (!TakeLine(line))
            return false;
    }
    return true;
}

bool RangeAnswerSink::TakeLine(const std::string& line)
{
    switch (State_) {
    case State::AfterData:
        // The line break that ends a part's data belongs to the next delimiter.
        if (!line.empty())
            return false;
        State_ = State::Delimiter;
        return true;
    case State::Delimiter: {
        // Before the first delimiter: at most a blank line (the preamble servers send).
        if (line.empty() && !SeenDelimiter_ && HeaderLines_++ == 0)
            return true;
        const std::string delimiter = "--" + Boundary_;
        const std::string text = Trimmed(line);
        // Blanks around a delimiter line are tolerated.
        if (text == delimiter + "--") {
            State_ = State::End;
            return true;
        }
        if (text != delimiter)
            return false;
        SeenDelimiter_ = true;
        State_ = State::Headers;
        HeaderLines_ = 0;
        // These reset for the new part, so the header limit and the single Content-Range rule hold
        // per part.
        PartHasRange_ = false;
        return true;
    }
    case State::Headers: {
        if (line.empty())
            return StartPart();
        // Other headers, such as Content-Type, count against the limit but are otherwise ignored.
        if (++HeaderLines_ > kMaxHeaderLines)
            return false;
        const size_t colon = line.find(':');
        if (colon != std::string::npos && Lowered(Trimmed(line.substr(0, colon))) == "content-range") {
            // A second Content-Range in the same part is refused.
            if (PartHasRange_ || !ParseContentRange(Trimmed(line.substr(colon + 1)), PartFirst_, PartLast_))
                return false;
            PartHasRange_ = true;
        }
        return true;
    }
    default:
        return false;
    }
}

bool RangeAnswerSink::StartPart()
{
    // No more parts than spans are accepted.
    if (!PartHasRange_ || Parts_.size() >= Spans_.size())
        return false;
    const ByteSpan part{PartFirst_, PartLast_ - PartFirst_ + 1};
    // A part must bring some asked byte and none a part before it brought; its other bytes are
    // read past, never kept.
    bool meetsAsked = false;
    // A part's end PartLast_ is inclusive and a span's end is exclusive: part 100-109 meets span
    // {100,10}, and part 110-115 does not.
    for (const ByteSpan& span : Spans_)
        meetsAsked = meetsAsked || (part.Start < span.Start + span.Length && span.Start <= PartLast_);
    if (!meetsAsked)
        return false;
    for (const ByteSpan& earlier : Parts_)
        if (part.Start < earlier.Start + earlier.Length && earlier.Start <= PartLast_)
            return false;
    // Nor may it reach far past what was asked: a gap read through is never longer than the
    // asked bytes around it.
    const uint64_t askedEnd = Spans_.back().Start + Spans_.back().Length;
    // With spans {100,10} and {200,10}, part 100-209 passes, reading past the 90-byte gap. Part
    // 95-105, starting before 100, and part 150-210, reaching the asked end 210, are refused.
    if (part.Start < Spans_.front().Start || PartLast_ >= askedEnd)
        return false;
    Parts_.push_back(part);
    Position_ = part.Start;
    Remaining_ = part.Length;
    State_ = State::Data;
    return true;
}

// Drives a sink with an answer held in memory, in the transports' order: content type, then
// Accept, then the body in slices of `piece` bytes. A 10-byte body with a piece of 4 arrives as 4,
// 4 and 2 bytes.
HttpBodyEnd FeedRangeAnswer(HttpBodySink& sink, int status, const std::string& contentType,
                            const std::string& contentRange, const std::string& body, size_t piece)
{
    sink.ContentType(contentType);
    if (!sink.Accept(status, contentRange))
        return HttpBodyEnd::Stopped;
    for (size_t at = 0; at < body.size(); at += piece) {
        const size_t count = std::min(piece, body.size() - at);
        if (!sink.Receive(reinterpret_cast<const uint8_t*>(body.data()) + at, count))
            return HttpBodyEnd::Stopped;
    }
    // An empty body ends Complete once accepted; Cancelled is never asked.
    return HttpBodyEnd::Complete;
}
