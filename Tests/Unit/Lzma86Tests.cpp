/*
 * Checks the launcher's Lzma86 decoding against the publishing tool's encoder and against streams
 * made by xz. Every stream goes through UnpackAllWays, which runs the whole-buffer Lzma86Unpack
 * and the streaming Lzma86StreamDecoder in several piece sizes and requires the same success,
 * logged lines and bytes from each. The tests cover the x86 branch converter alone, round trips
 * over sizes, filters and dictionaries, malformed or oversized headers and the lines they log, a
 * sink that refuses output, and a limit on the announced size. Headers are edited in place through
 * PutSize and PutDictionary, which write those fields at their fixed offsets in the 14-byte
 * header.
 */
#include "Engine/Common/xString.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86Stream.h"
#include "Support/LogCapture.h"
#include "Tools/Publishing/Lzma86Encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The expected failure lines start at the ten-character level label.
const std::string kSizeFailure = "Error:    Failed to Lzma86_GetUnpackSize";
const std::string kDecodeFailure = "Error:    Failed to Lzma86_Decode";

// The launcher's own log; Take() returns the lines written since the last call.
fixture::LogCapture& Log()
{
    // One capture serves the whole test program and is made on first use. Each helper calls Take()
    // before decoding to drop lines left by earlier work.
    static fixture::LogCapture log("lzma86");
    return log;
}

// Code-like data: calls and jumps with relative operands to a few functions, text and noise
// with stray E8/E9 bytes, so the x86 converter has both real work and traps.
Bytes MakeSample(size_t size, uint32_t seed)
{
    // A fixed seed produces the same sample on each run, so a failure can be reproduced.
    std::mt19937 rng(seed);
    Bytes out;
    const uint32_t functions[] = {0x1200, 0x4410, 0x9000, 0x23450};
    while (out.size() < size) {
        switch (rng() % 3) {
        case 0:
            for (int i = 0; i < 8; ++i) {
                const uint8_t prologue[] = {0x55, 0x8B, 0xEC};
                out.insert(out.end(), prologue, prologue + 3);
                // The operand is the target minus the address after the five-byte instruction, as
                // a real call is encoded. Before the opcode is pushed, out.size() + 5 is that
                // address.
                uint32_t rel = functions[rng() % 4] - uint32_t(out.size() + 5);
                // Two in three are E8 and the rest are E9.
                out.push_back(rng() % 3 ? 0xE8 : 0xE9);
                // The operand is stored lowest byte first.
                for (int k = 0; k < 4; ++k)
                    out.push_back(uint8_t(rel >> (8 * k)));
            }
            break;
        case 1: {
            const char* text = "client package manifest \xE5\xAE\xA2\xE6\x88\xB6\xE7\xAB\xAF ";
            out.insert(out.end(), text, text + std::strlen(text));
            break;
        }
        default:
            for (int i = 0; i < 24; ++i) {
                // The noise mixes the two opcode bytes with others, so some E8/E9 bytes are
                // followed by operands that point at no real target.
                const uint8_t picks[] = {0xE8, 0xE9, 0x00, 0xFF, uint8_t(rng())};
                out.push_back(picks[rng() % 5]);
            }
        }
    }
    // Each pass adds several bytes, so the last pass overshoots; resize cuts the result back to
    // the requested size.
    out.resize(size);
    return out;
}

Bytes Pack(const Bytes& data, bool x86, uint32_t dictionary = 1u << 20)
{
    ByteVector packed;
    // EXPECT_TRUE is used because gtest's ASSERT macros cannot be used in a function that returns
    // a value. A failed pack is recorded and the result is still returned.
    EXPECT_TRUE(Lzma86Pack(data.data(), data.size(), x86, dictionary, packed));
    return Bytes(packed.begin(), packed.end());
}

struct Outcome
{
    bool Ok = false;
    Bytes Data;
    std::vector<std::string> Log;
};

Outcome Unpack(const Bytes& stream)
{
    // Earlier lines are dropped, so o.Log holds only what this call logged.
    Log().Take();
    ByteVector out;
    Outcome o;
    o.Ok = Lzma86Unpack(stream.data(), stream.size(), out);
    // On failure Data stays empty, and the streaming path matches this by clearing its own.
    if (o.Ok)
        o.Data.assign(out.begin(), out.end());
    o.Log = Log().Take();
    return o;
}

Outcome UnpackInChunks(const Bytes& stream, size_t chunk)
{
    Log().Take();
    Outcome o;
    // The sink appends each delivered piece and always accepts it.
    Lzma86StreamDecoder decoder([&](const uint8_t* data, size_t size) {
        o.Data.insert(o.Data.end(), data, data + size);
        return true;
    });
    bool fed = true;
    // Feeding stops at the first refused piece. The last piece is shorter when the stream size is
    // not a multiple of chunk.
    for (size_t at = 0; fed && at < stream.size(); at += chunk)
        fed = decoder.Feed(stream.data() + at, std::min(chunk, stream.size() - at));
    // Through && short-circuiting, Finish runs only when every piece was accepted.
    o.Ok = fed && decoder.Finish();
    if (!o.Ok)
        o.Data.clear();
    o.Log = Log().Take();
    return o;
}

// Both decoders, the streaming one in several piece sizes, must give one and the same outcome.
Outcome UnpackAllWays(const Bytes& stream)
{
    Outcome whole = Unpack(stream);
    // Single bytes and seven-byte pieces cut through the header and the coded data. The last size
    // feeds everything at once and is at least 1, so an empty stream still gets a nonzero step.
    for (size_t chunk : {size_t(1), size_t(7), size_t(4096), std::max<size_t>(stream.size(), 1)}) {
        Outcome streamed = UnpackInChunks(stream, chunk);
        EXPECT_EQ(streamed.Ok, whole.Ok) << "pieces of " << chunk;
        EXPECT_EQ(streamed.Log, whole.Log) << "pieces of " << chunk;
        EXPECT_TRUE(streamed.Data == whole.Data) << "pieces of " << chunk;
    }
    return whole;
}

void PutSize(Bytes& stream, uint64_t size)
{
    // Bytes 6 to 13 of the header hold the unpacked size, lowest byte first.
    for (int i = 0; i < 8; ++i)
        stream[6 + i] = uint8_t(size >> (8 * i));
}

void PutDictionary(Bytes& stream, uint32_t size)
{
    // Bytes 2 to 5 hold the dictionary size, lowest byte first.
    for (int i = 0; i < 4; ++i)
        stream[2 + i] = uint8_t(size >> (8 * i));
}

TEST(X86BranchConverter, DecodingInPiecesUndoesEncoding)
{
    Bytes original = MakeSample(50000, 1);
    Bytes encoded = original;
    uint32_t state = 0;
    // Encodes the whole buffer at stream position 0. state carries the converter's memory between
    // calls and starts at 0.
    X86BranchConvert(encoded.data(), encoded.size(), 0, state, true);
    EXPECT_NE(encoded, original);
    std::mt19937 rng(2);
    Bytes decoded = encoded;
    state = 0;
    size_t done = 0, end = 0;
    while (done < decoded.size()) {
        // Each step moves end 1 to 64 bytes past the previous end, not past done, so held-back
        // bytes are offered again with more after them.
        end = std::min(decoded.size(), end + 1 + rng() % 64);
        // Each call starts at done and passes its stream position, so operand addresses match the
        // encoding. The return value is how many bytes were finished.
        done += X86BranchConvert(decoded.data() + done, end - done, uint32_t(done), state, false);
        // The converter may hold back up to four bytes when an opcode near the end still needs its
        // operand.
        ASSERT_GE(done + 4, end) << "more than four bytes held back";
        if (end == decoded.size())
            break;
    }
    EXPECT_EQ(decoded, original);
}

TEST(X86BranchConverter, TurnsRelativeCallsIntoAbsoluteTargets)
{
    // CALL at 0x10 to 0x1000: relative 0x1000 - 0x15 = 0xFEB becomes absolute 0x1000.
    Bytes code(32, 0x90);
    // The filler bytes are neither E8 nor E9, so only this call is changed.
    const uint8_t call[] = {0xE8, 0xEB, 0x0F, 0x00, 0x00};
    std::copy(call, call + 5, code.begin() + 0x10);
    uint32_t state = 0;
    X86BranchConvert(code.data(), code.size(), 0, state, true);
    const uint8_t absolute[] = {0xE8, 0x00, 0x10, 0x00, 0x00};
    EXPECT_TRUE(std::equal(absolute, absolute + 5, code.begin() + 0x10));
}

struct RoundTripCase
{
    size_t Size;
    bool X86;
    uint32_t Dictionary;
};

// gtest prints parameters through this function in failure messages.
void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.Size << " bytes, " << (c.X86 ? "x86 filter" : "no filter") << ", dictionary " << c.Dictionary;
}

std::string RoundTripName(const testing::TestParamInfo<RoundTripCase>& info)
{
    const RoundTripCase& c = info.param;
    // Names such as 1000_x86_dict1048576 use only letters, digits and underscores, as gtest
    // requires for parameter names.
    return std::to_string(c.Size) + (c.X86 ? "_x86_" : "_plain_") + "dict" + std::to_string(c.Dictionary);
}

class Lzma86RoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(Lzma86RoundTrip, OurEncoderThenBothDecoders)
{
    const RoundTripCase& c = GetParam();
    // The seed is the size, so each size gets its own sample.
    Bytes original = MakeSample(c.Size, uint32_t(c.Size));
    Bytes packed = Pack(original, c.X86, c.Dictionary);
    ASSERT_GE(packed.size(), kLzma86HeaderSize);
    // Byte 0 records whether the x86 filter was used. Byte 1 is the properties byte the encoder
    // writes.
    EXPECT_EQ(packed[0], c.X86 ? 1 : 0);
    EXPECT_EQ(packed[1], 0x5D);
    Outcome o = UnpackAllWays(packed);
    EXPECT_TRUE(o.Ok);
    EXPECT_TRUE(o.Log.empty());
    EXPECT_TRUE(o.Data == original);
}

// Sizes 0, 4 and 5 cover empty input, input shorter than one five-byte call, and input exactly one
// call long.
INSTANTIATE_TEST_SUITE_P(Lzma86, Lzma86RoundTrip,
                         testing::Values(RoundTripCase{0, false, 1u << 20}, RoundTripCase{0, true, 1u << 20},
                                         RoundTripCase{4, true, 1u << 20}, RoundTripCase{5, true, 1u << 20},
                                         RoundTripCase{1000, false, 1u << 20}, RoundTripCase{1000, true, 1u << 20},
                                         // A window far smaller than the output wraps many times.
                                         RoundTripCase{300000, false, 4096}, RoundTripCase{300000, true, 4096},
                                         RoundTripCase{300000, true, 1u << 22}),
                         RoundTripName);

TEST(Lzma86, TheX86FilterPaysOnCode)
{
    Bytes code = MakeSample(200000, 4);
    // On code-like data the filtered stream is smaller than the unfiltered one.
    EXPECT_LT(Pack(code, true).size(), Pack(code, false).size());
}

TEST(Lzma86, RejectsMalformedStreams)
{
    // good is a valid stream that each case copies and breaks in one place.
    Bytes good = Pack(MakeSample(20000, 8), false);
    struct Case
    {
        const char* Name;
        Bytes Stream;
        std::vector<std::string> Log;
    };
    std::vector<Case> cases;
    // Thirteen bytes cannot hold the full header, so reading the size fails before any decoding.
    cases.push_back({"13 bytes", Bytes(good.begin(), good.begin() + 13), {kSizeFailure}});
    cases.push_back({"empty", Bytes(), {kSizeFailure}});
    Bytes huge = good;
    // This size is one byte over 1 GiB (1073741824); sizes above that limit fail at the size step.
    PutSize(huge, 1073741825);
    cases.push_back({"1 GiB + 1", huge, {kSizeFailure}});
    // All ones is the unknown-size value, which is also refused at the size step.
    PutSize(huge, ~uint64_t(0));
    cases.push_back({"unknown size", huge, {kSizeFailure}});
    Bytes filter = good;
    filter[0] = 2;
    // A size failure logs one line, while a failure during decoding logs the decode line twice.
    cases.push_back({"filter 2", filter, {kDecodeFailure, kDecodeFailure}});
    Bytes properties = good;
    properties[1] = 225;
    cases.push_back({"properties 225", properties, {kDecodeFailure, kDecodeFailure}});
    cases.push_back({"cut short", Bytes(good.begin(), good.begin() + good.size() / 2), {kDecodeFailure, kDecodeFailure}});
    cases.push_back({"header only", Bytes(good.begin(), good.begin() + 14), {kDecodeFailure, kDecodeFailure}});
    Bytes garbage = good;
    garbage[14] = 0x80;  // the range coder's first byte is always 0
    cases.push_back({"bad first byte", garbage, {kDecodeFailure, kDecodeFailure}});
    Bytes longer = good;
    PutSize(longer, 20000 + 1);  // no end marker: the data runs out before the announced size
    cases.push_back({"announces one more byte", longer, {kDecodeFailure, kDecodeFailure}});
    // Headers that would make the decoder reserve what no published stream needs.
    const std::string refusedDictionary = "Error:    Lzma86 stream refused: dictionary larger than 8 MiB";
    Bytes wide = good;
    // One byte over 8 MiB is refused; a later test shows that 8 MiB itself is accepted.
    PutDictionary(wide, (8u << 20) + 1);
    cases.push_back({"dictionary 8 MiB + 1", wide, {refusedDictionary, kDecodeFailure}});
    PutDictionary(wide, 0xFFFFFFFFu);
    cases.push_back({"dictionary 4 GiB", wide, {refusedDictionary, kDecodeFailure}});
    Bytes literals = good;
    literals[1] = 4 + 9 * 1;  // lc 4, lp 1
    cases.push_back({"lc 4 lp 1", literals,
                     {"Error:    Lzma86 stream refused: literal context bits beyond what the publisher writes",
                      kDecodeFailure}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Outcome o = UnpackAllWays(c.Stream);
        EXPECT_FALSE(o.Ok);
        EXPECT_EQ(o.Log, c.Log);
    }
}

TEST(Lzma86, LargestAllowedDictionaryStillUnpacks)
{
    Bytes original = MakeSample(20000, 9);
    Bytes packed = Pack(original, false);
    // Raising only the header's dictionary to the 8 MiB limit still decodes data packed with 1
    // MiB.
    PutDictionary(packed, 8u << 20);
    Outcome o = UnpackAllWays(packed);
    EXPECT_TRUE(o.Ok);
    EXPECT_TRUE(o.Data == original);
}

TEST(Lzma86, PublisherNeverWritesALargerDictionaryThanTheLauncherTakes)
{
    Bytes original = MakeSample(5000, 10);
    // Asked for 256 MiB, the encoder writes 8 MiB, the most the decoder accepts.
    Bytes packed = Pack(original, false, 256u << 20);
    // The top byte is widened to uint32_t before the shift by 24, so promotion to int cannot
    // overflow.
    EXPECT_EQ(uint32_t(packed[2] | packed[3] << 8 | packed[4] << 16 | uint32_t(packed[5]) << 24), 8u << 20);
    EXPECT_TRUE(UnpackAllWays(packed).Ok);
}

TEST(Lzma86, OversizedHeaderReservesNothing)
{
    // All zeros, apart from a size one byte over 1 GiB.
    Bytes stream(64, 0);
    PutSize(stream, 1073741825);
    ByteVector out;
    EXPECT_FALSE(Lzma86Unpack(stream.data(), stream.size(), out));
    // Capacity stays 0, so the size is checked before the output buffer is reserved.
    EXPECT_EQ(out.Capacity(), 0u);
}

TEST(Lzma86StreamDecoder, StopsWhenTheSinkRefuses)
{
    Bytes packed = Pack(MakeSample(600000, 3), true);
    size_t calls = 0;
    // The sink accepts its first piece and refuses the second.
    Lzma86StreamDecoder decoder([&](const uint8_t*, size_t) { return ++calls < 2; });
    Log().Take();
    EXPECT_FALSE(decoder.Feed(packed.data(), packed.size()));
    EXPECT_FALSE(decoder.Finish());
    // Exactly two calls, so decoding stops at the first refusal.
    EXPECT_EQ(calls, 2u);
    // A refusing sink is not logged as a decode error.
    EXPECT_TRUE(Log().Take().empty());
}

TEST(Lzma86StreamDecoder, AnnouncedSizeOverItsLimitIsRefusedBeforeAnyWindow)
{
    Bytes packed = Pack(MakeSample(5000, 4), false);
    struct Case
    {
        uint64_t Limit;
        bool Passes;
    } cases[] = {{5000, true}, {4999, false}, {0, false}};
    for (const Case& c : cases) {
        size_t delivered = 0;
        Lzma86StreamDecoder decoder(
            [&](const uint8_t*, size_t size) {
                delivered += size;
                return true;
            },
            c.Limit);
        Log().Take();
        EXPECT_EQ(decoder.Feed(packed.data(), packed.size()) && decoder.Finish(), c.Passes) << c.Limit;
        EXPECT_EQ(decoder.OverLimit(), !c.Passes) << c.Limit;
        // A refused stream delivers nothing, so the check comes before any output.
        EXPECT_EQ(delivered, c.Passes ? 5000u : 0u) << c.Limit;
        Log().Take();  // the caller says why in its own words
    }
}

Bytes ReadFixture(const std::string& name)
{
#ifdef KORVANE_LZMA_FIXTURES
    // The fixtures folder comes from the build as a path prefix. A missing file leaves the stream
    // failed and the result empty.
    std::ifstream file(KORVANE_LZMA_FIXTURES + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
#else
    (void)name;
    // Without the build define the result is empty, and the test that reads it skips.
    return Bytes();
#endif
}

// Streams from xz: its .lzma format (13-byte header, size unknown, end marker) and raw LZMA over
// its own x86 converter, each given the Lzma86 header.
TEST(Lzma86, UnpacksStreamsOfAnotherEncoder)
{
    Bytes original = ReadFixture("sample.bin");
    Bytes alone = ReadFixture("sample.lzma");
    Bytes raw = ReadFixture("sample.x86.raw");
    if (original.empty() || alone.size() < 13 || raw.empty())
        GTEST_SKIP() << "xz fixtures were not made";

    // Filter byte 0 placed before the .lzma file's 13-byte header makes a 14-byte Lzma86 header,
    // whose size field then holds the unknown-size value.
    Bytes plain{0};
    plain.insert(plain.end(), alone.begin(), alone.end());
    uint64_t announced = 0;
    ASSERT_TRUE(Lzma86GetUnpackSize(plain.data(), plain.size(), announced));
    EXPECT_EQ(announced, ~uint64_t(0));
    Outcome unknown = UnpackAllWays(plain);
    EXPECT_FALSE(unknown.Ok);
    EXPECT_EQ(unknown.Log, std::vector<std::string>{kSizeFailure});

    // With the real size written over that value, the stream and its end marker decode.
    PutSize(plain, original.size());
    Outcome o = UnpackAllWays(plain);
    EXPECT_TRUE(o.Ok);
    EXPECT_TRUE(o.Data == original);

    // The end marker arrives before a larger announced size.
    PutSize(plain, original.size() + 10);
    Outcome early = UnpackAllWays(plain);
    EXPECT_FALSE(early.Ok);
    // Here the decode line is logged only once, unlike in the malformed cases.
    EXPECT_EQ(early.Log, std::vector<std::string>{kDecodeFailure});

    // A header built by hand with the filter flag set; PutSize fills in its size next, and the raw
    // LZMA data follows.
    Bytes filtered{1, 0x5D, 0x00, 0x00, 0x10, 0x00, 0, 0, 0, 0, 0, 0, 0, 0};
    PutSize(filtered, original.size());
    filtered.insert(filtered.end(), raw.begin(), raw.end());
    Outcome x86 = UnpackAllWays(filtered);
    EXPECT_TRUE(x86.Ok);
    EXPECT_TRUE(x86.Data == original);
}

}  // namespace
