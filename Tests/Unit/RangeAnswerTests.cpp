// Reading the answer to a request for several byte ranges: the forms servers send, and bodies
// that break the form or name ranges nobody asked for, which never place a byte outside the
// asked ranges.
#include "Launcher/LauncherShared/Module/Http/RangeAnswer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The file the answers are cut from: byte i is 'a' + i % 26.
std::string FileBytes(size_t size)
{
    // Each byte depends only on its offset, so any range can be checked against a substr of kFile.
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    return bytes;
}

const std::string kFile = FileBytes(1000);
// Ranges given as {start, length}: bytes 10-29, 100-104 and 500-549, with gaps between them.
const std::vector<ByteSpan> kAsked = {{10, 20}, {100, 5}, {500, 50}};

// Builds one part with boundary BOUND. Without a label the Content-Range end is inclusive:
// Part(10, 20) says "bytes 10-29/1000" and carries kFile bytes 10 through 29. A label replaces
// that text, which lets a test send broken range headers.
std::string Part(uint64_t first, uint64_t length, const std::string& label = "")
{
    const std::string range = label.empty() ? "bytes " + std::to_string(first) + "-" +
                                                  std::to_string(first + length - 1) + "/1000"
                                            : label;
    return "\r\n--BOUND\r\nContent-Type: application/octet-stream\r\nContent-Range: " + range + "\r\n\r\n" +
           kFile.substr(size_t(first), size_t(length));
}

// The closing delimiter is the boundary followed by two dashes.
const std::string kEnd = "\r\n--BOUND--\r\n";
const std::string kType = "multipart/byteranges; boundary=BOUND";

// Gives one character per asked range, "1" when the sink holds that range whole; "101", for
// example, means the second range is missing.
std::string Asked(const RangeAnswerSink& sink)
{
    std::string whole;
    for (size_t i = 0; i < sink.Count(); ++i)
        whole += sink.Whole(i) ? "1" : "0";
    return whole;
}

}  // namespace

// The header uses inclusive ends, so start 10 with length 20 becomes 10-29. Boundary parsing
// ignores case in the type and parameter name, skips other parameters and strips quotes. It
// refuses a missing or empty boundary, another multipart subtype, and a boundary of 71 characters.
TEST(RangeAnswer, HeaderAndContentTypeTexts)
{
    EXPECT_EQ(MultiRangeHeaderText(kAsked), "Range: bytes=10-29,100-104,500-549\r\n");
    std::string boundary;
    EXPECT_TRUE(ParseMultipartBoundary("multipart/byteranges; boundary=00000000001", boundary));
    EXPECT_EQ(boundary, "00000000001");
    EXPECT_TRUE(ParseMultipartBoundary("Multipart/ByteRanges;charset=x; Boundary=\"a b\"", boundary));
    EXPECT_EQ(boundary, "a b");
    for (const char* other : {"application/octet-stream", "multipart/byteranges", "multipart/byteranges; boundary=",
                              "multipart/mixed; boundary=x"})
        EXPECT_FALSE(ParseMultipartBoundary(other, boundary)) << other;
    EXPECT_FALSE(ParseMultipartBoundary("multipart/byteranges; boundary=" + std::string(71, 'x'), boundary));
}

// A part that breaks the form, names bytes outside the asked ranges, overlaps an earlier part or
// lacks a valid range marks the answer malformed. Ranges completed before the fault stay whole. A
// body that merely stops early is not malformed, and the ranges finished so far are kept.
TEST(RangeAnswer, EachFormOfAnswerFillsWhatItBrings)
{
    struct Case
    {
        const char* Name;
        int Status;
        std::string ContentType, ContentRange, Body;
        RangeAnswerKind Kind;
        const char* Whole;  // per asked range
        bool Malformed;
    } const cases[] = {
        {"multipart, as nginx sends it", 206, kType, "", Part(10, 20) + Part(100, 5) + Part(500, 50) + kEnd,
         RangeAnswerKind::Multipart, "111", false},
        {"multipart without the leading line break, parts in another order", 206, kType, "",
         Part(500, 50).substr(2) + Part(10, 20) + Part(100, 5) + kEnd, RangeAnswerKind::Multipart, "111", false},
        {"ranges coalesced into one part", 206, kType, "", Part(10, 95) + Part(500, 50) + kEnd,
         RangeAnswerKind::Multipart, "111", false},
        {"a part left out", 206, kType, "", Part(10, 20) + Part(500, 50) + kEnd, RangeAnswerKind::Multipart, "101",
         false},
        {"the body ends inside a part", 206, kType, "", Part(10, 20) + Part(100, 5).substr(0, 80),
         RangeAnswerKind::Multipart, "100", false},
        {"a part names bytes nobody asked for", 206, kType, "", Part(10, 20) + Part(0, 1000) + kEnd,
         RangeAnswerKind::Multipart, "100", true},
        {"a part lies in a gap between asked ranges", 206, kType, "", Part(10, 20) + Part(40, 10) + kEnd,
         RangeAnswerKind::Multipart, "100", true},
        {"a part overlaps an earlier one", 206, kType, "", Part(10, 20) + Part(15, 10) + kEnd,
         RangeAnswerKind::Multipart, "100", true},
        {"a part without Content-Range", 206, kType, "", "\r\n--BOUND\r\nContent-Type: x\r\n\r\nabc" + kEnd,
         RangeAnswerKind::Multipart, "000", true},
        {"a part's range that is no range", 206, kType, "", Part(10, 20, "bytes 29-10/1000") + kEnd,
         RangeAnswerKind::Multipart, "000", true},
        {"another boundary", 206, kType, "", "\r\n--OTHER\r\n" + Part(10, 20) + kEnd, RangeAnswerKind::Multipart,
         "000", true},
        {"a header line without end", 206, kType, "", "\r\n--BOUND\r\n" + std::string(5000, 'h'),
         RangeAnswerKind::Multipart, "000", true},
        {"one part of the first range only", 206, "application/octet-stream", "bytes 10-29/1000", kFile.substr(10, 20),
         RangeAnswerKind::OnePart, "100", false},
        {"one part that covers all", 206, "", "bytes 0-999/1000", kFile, RangeAnswerKind::OnePart, "111", false},
        {"one part longer than it says", 206, "", "bytes 10-29/1000", kFile.substr(10, 300), RangeAnswerKind::OnePart,
         "100", false},
        {"200 to several ranges is not read", 200, "", "", kFile, RangeAnswerKind::WholeFile, "000", false},
        {"416", 416, "", "", "", RangeAnswerKind::Refused, "000", false},
        {"206 without a range", 206, "", "", kFile, RangeAnswerKind::Refused, "000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The same body is fed in pieces of 1, 7 and 100000 bytes, so the result may not depend on
        // where reads split a boundary, a header or part data.
        for (size_t piece : {size_t(1), size_t(7), size_t(100000)}) {
            std::atomic<uint64_t> received{0};
            RangeAnswerSink sink(kAsked, &received);
            FeedRangeAnswer(sink, c.Status, c.ContentType, c.ContentRange, c.Body, piece);
            EXPECT_EQ(sink.Kind(), c.Kind) << piece;
            EXPECT_EQ(Asked(sink), c.Whole) << piece;
            EXPECT_EQ(sink.Malformed(), c.Malformed) << piece;
            // The received counter must never exceed the body length.
            EXPECT_LE(received.load(), c.Body.size());
            // Every range reported whole must hold exactly the file's bytes, so a bad part can
            // never put foreign bytes into it.
            for (size_t i = 0; i < sink.Count(); ++i)
                if (sink.Whole(i)) {
                    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sink.Bytes(i).Data()), sink.Bytes(i).Size()),
                              kFile.substr(size_t(kAsked[i].Start), size_t(kAsked[i].Length)));
                }
        }
    }
}

// With one asked range, a 200 answer carrying the whole file is read only until the range is
// complete. Bytes up to 310 are needed (300 + 10), so with 64-byte pieces reading stops after the
// fifth piece, at 320 bytes, and all of them count as received.
TEST(RangeAnswer, OneRangeFromAWholeFileIsReadThroughToItsEnd)
{
    std::atomic<uint64_t> received{0};
    RangeAnswerSink sink({{300, 10}}, &received);
    EXPECT_EQ(FeedRangeAnswer(sink, 200, "", "", kFile, 64), HttpBodyEnd::Stopped);  // stopped once it is in
    EXPECT_TRUE(sink.AllWhole());
    EXPECT_EQ(sink.Kind(), RangeAnswerKind::WholeFile);
    EXPECT_EQ(received.load(), 320u) << "the bytes read past count as fetched";
}

// One asked range answered with two parts: the second part makes the answer malformed and the
// range is not whole, even though the two parts together cover bytes 10-29.
TEST(RangeAnswer, NoMorePartsThanRangesAsked)
{
    RangeAnswerSink sink({{10, 20}}, nullptr);
    FeedRangeAnswer(sink, 206, kType, "", Part(10, 10) + Part(20, 10) + kEnd);
    EXPECT_FALSE(sink.AllWhole());
    EXPECT_TRUE(sink.Malformed());
}

// A long answer's ranges are usable while it streams: each span reports the bytes from its start
// that came without a gap, growing to its length (never bytes after a gap); a refusal ends the
// answer.
TEST(RangeAnswer, LeadingBytesAreReportedWhileTheAnswerStreams)
{
    struct Case
    {
        const char* name;
        std::string body;
        size_t piece;
        std::vector<std::vector<uint64_t>> reports;  // per span, in order
        const char* whole;
    };
    // Part(10, 20) has an 86-byte header, so its data sits at body offsets 86 to 105. With 30-byte
    // pieces, the read ending at offset 90 brings 4 of its bytes and the one ending at 120 brings
    // all 20, which gives {4, 20}.
    const std::vector<Case> cases = {
        {"in order, small pieces", Part(10, 20) + Part(100, 5) + Part(500, 50) + kEnd, 30,
         {{4, 20}, {5}, {13, 43, 50}}, "111"},
        {"parts out of order", Part(100, 5) + Part(500, 50) + Part(10, 20) + kEnd, 1000, {{20}, {5}, {50}}, "111"},
        {"the end of a span without its start", Part(520, 30) + Part(10, 20) + Part(100, 5) + kEnd, 1000,
         {{20}, {5}, {}}, "110"},
    };
    for (const Case& c : cases) {
        RangeAnswerSink sink(kAsked, nullptr);
        std::vector<std::vector<uint64_t>> reports(kAsked.size());
        sink.OnFilled([&](size_t span, uint64_t leading) {
            reports[span].push_back(leading);
            return true;
        });
        EXPECT_EQ(FeedRangeAnswer(sink, 206, kType, "", c.body, c.piece), HttpBodyEnd::Complete) << c.name;
        EXPECT_EQ(reports, c.reports) << c.name;
        EXPECT_EQ(Asked(sink), c.whole) << c.name;
    }

    // A callback that returns false stops the answer. Span 1 arrives complete in a single 30-byte
    // piece, so it is already whole when its report refuses; reading then stops and span 2 is
    // never filled.
    RangeAnswerSink refusing(kAsked, nullptr);
    refusing.OnFilled([](size_t span, uint64_t) { return span == 0; });
    EXPECT_EQ(FeedRangeAnswer(refusing, 206, kType, "", Part(10, 20) + Part(100, 5) + Part(500, 50) + kEnd, 30),
              HttpBodyEnd::Stopped);
    EXPECT_EQ(Asked(refusing), "110");
}
