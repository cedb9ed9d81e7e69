// LZMA decoding speed of Lzma86Unpack and the streaming decoder, in unpacked bytes per second.
// With KORVANE_BENCH_LZMA (an xz .lzma file) and KORVANE_BENCH_LZMA_SIZE (its unpacked size)
// the stream is xz's, so the figure can be set against `xz -d`; otherwise a packed sample of
// our own encoder is used.
#include "Launcher/LauncherShared/Module/Package/Lzma86.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86Stream.h"
#include "Tools/Publishing/Lzma86Encoder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace {

std::vector<uint8_t> SampleStream(uint64_t& unpacked)
{
    const char* path = std::getenv("KORVANE_BENCH_LZMA");
    const char* size = std::getenv("KORVANE_BENCH_LZMA_SIZE");
    if (path && size) {
        std::ifstream file(path, std::ios::binary);
        std::vector<uint8_t> alone((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        unpacked = std::strtoull(size, nullptr, 10);
        if (alone.size() > 13) {
            std::vector<uint8_t> stream{0};  // no x86 filter, then xz's 13-byte header and data
            stream.insert(stream.end(), alone.begin(), alone.end());
            for (int i = 0; i < 8; ++i)
                stream[6 + i] = uint8_t(unpacked >> (8 * i));
            return stream;
        }
    }
    std::vector<uint8_t> data(16 << 20);
    std::mt19937 rng(5);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = rng() % 4 == 0 ? uint8_t(rng()) : uint8_t("launcher package "[i % 17]);
    ByteVector packed;
    Lzma86Pack(data.data(), data.size(), true, 1u << 22, packed);
    unpacked = data.size();
    return std::vector<uint8_t>(packed.begin(), packed.end());
}

const std::vector<uint8_t>& Stream(uint64_t& unpacked)
{
    static uint64_t size = 0;
    static const std::vector<uint8_t> stream = SampleStream(size);
    unpacked = size;
    return stream;
}

void BM_Lzma86Unpack(benchmark::State& state)
{
    uint64_t unpacked = 0;
    const std::vector<uint8_t>& stream = Stream(unpacked);
    for (auto _ : state) {
        ByteVector out;
        if (!Lzma86Unpack(stream.data(), stream.size(), out))
            state.SkipWithError("unpack failed");
        benchmark::DoNotOptimize(out.Data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(unpacked));
}

void BM_Lzma86StreamDecoder(benchmark::State& state)
{
    uint64_t unpacked = 0;
    const std::vector<uint8_t>& stream = Stream(unpacked);
    const size_t piece = 64 << 10;  // as a download delivers it
    for (auto _ : state) {
        Lzma86StreamDecoder decoder([](const uint8_t* data, size_t) {
            benchmark::DoNotOptimize(data);
            return true;
        });
        for (size_t at = 0; at < stream.size(); at += piece)
            decoder.Feed(stream.data() + at, std::min(piece, stream.size() - at));
        if (!decoder.Finish())
            state.SkipWithError("stream decoding failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(unpacked));
}

BENCHMARK(BM_Lzma86Unpack)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Lzma86StreamDecoder)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
