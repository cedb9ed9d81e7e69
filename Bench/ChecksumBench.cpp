// Throughput of the two checksums over buffers from cache-sized to larger than the caches.
#include "Launcher/LauncherShared/Module/Package/Checksum.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Built once, on first use, from a fixed seed, so every benchmark and every run hashes the same
// bytes.
const std::vector<uint8_t>& Data()
{
    static const std::vector<uint8_t> data = [] {
        // The 16 bytes past 64 MiB leave room for the largest size when it is read from offset 1.
        std::vector<uint8_t> bytes((64 << 20) + 16);
        std::mt19937 rng(1);
        for (uint8_t& b : bytes)
            b = uint8_t(rng());
        return bytes;
    }();
    return data;
}

template <uint32_t (*Crc)(const void*, size_t, uint32_t)>
void BM_Crc32c(benchmark::State& state)
{
    // Only the table variant runs without SSE4.2; the others, the dispatching Crc32c included, are
    // skipped.
    if (Crc != Crc32cTable && !CpuHasSse42()) {
        state.SkipWithError("no SSE4.2");
        return;
    }
    const size_t size = size_t(state.range(0));
    const uint8_t* data = Data().data() + 1;  // an unaligned start, as file buffers may have
    for (auto _ : state)
        benchmark::DoNotOptimize(Crc(data, size, 0));
    // Reporting the bytes processed lets the library print throughput in bytes per second.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void BM_XxHash32(benchmark::State& state)
{
    const size_t size = size_t(state.range(0));
    const uint8_t* data = Data().data() + 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(XxHash32(data, size));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void Sizes(benchmark::internal::Benchmark* b)
{
    // The sizes are 4 KiB, 256 KiB and 64 MiB, ranging from cache-sized to well beyond the caches.
    b->Arg(4 << 10)->Arg(256 << 10)->Arg(64 << 20);
}

BENCHMARK_TEMPLATE(BM_Crc32c, Crc32cTable)->Apply(Sizes);
BENCHMARK_TEMPLATE(BM_Crc32c, Crc32cInstruction)->Apply(Sizes);
BENCHMARK_TEMPLATE(BM_Crc32c, Crc32cInterleaved)->Apply(Sizes);
BENCHMARK_TEMPLATE(BM_Crc32c, Crc32c)->Apply(Sizes);
BENCHMARK(BM_XxHash32)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
