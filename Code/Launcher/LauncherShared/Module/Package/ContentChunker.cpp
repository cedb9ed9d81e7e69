#include "Launcher/LauncherShared/Module/Package/ContentChunker.h"

#include <array>

namespace {

// 256 fixed pseudo-random words (splitmix64 from a fixed seed): part of the format, since the
// publisher and every launcher must find the same boundaries.
constexpr std::array<uint64_t, 256> MakeGear()
{
    std::array<uint64_t, 256> gear{};
    uint64_t state = 0x4B6F7276616E6531ull;
    for (uint64_t& word : gear) {
        state += 0x9E3779B97F4A7C15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        word = z ^ (z >> 31);
    }
    return gear;
}

constexpr std::array<uint64_t, 256> kGear = MakeGear();

uint32_t Log2(uint32_t value)
{
    uint32_t bits = 0;
    while ((1u << (bits + 1)) <= value)
        ++bits;
    return bits;
}

// A mask of the hash's top `bits` bits: the high bits mix the whole 64-byte window, the low
// ones only its last few bytes.
uint64_t TopBits(uint32_t bits)
{
    return bits == 0 ? 0 : ~uint64_t(0) << (64 - bits);
}

}  // namespace

ChunkCutter::ChunkCutter(const ChunkSizes& sizes) : Sizes_(sizes)
{
    // Normalised chunking: two bits harder before the average, two easier after it, which
    // narrows the spread of sizes around the average.
    const uint32_t bits = Log2(sizes.Average);
    StrictMask_ = TopBits(bits + 2);
    LooseMask_ = TopBits(bits > 2 ? bits - 2 : 0);
}

size_t ChunkCutter::Scan(const uint8_t* data, size_t size, bool& boundary)
{
    boundary = false;
    size_t i = 0;
    // The first Min bytes of a chunk cannot end it: skip hashing them but the window's last 64.
    if (Length_ < Sizes_.Min) {
        uint64_t skip = Sizes_.Min - Length_;
        skip = skip > 64 ? skip - 64 : 0;
        if (skip >= size) {
            Length_ += size;
            return size;
        }
        i = size_t(skip);
        Length_ += skip;
    }
    for (; i < size; ++i) {
        Hash_ = (Hash_ << 1) + kGear[data[i]];
        ++Length_;
        if (Length_ < Sizes_.Min)
            continue;
        const uint64_t mask = Length_ < Sizes_.Average ? StrictMask_ : LooseMask_;
        if ((Hash_ & mask) == 0 || Length_ >= Sizes_.Max) {
            boundary = true;
            Hash_ = 0;
            Length_ = 0;
            return i + 1;
        }
    }
    return size;
}

ChunkStream::ChunkStream(Sink onChunk, const ChunkSizes& sizes) : OnChunk_(std::move(onChunk)), Cutter_(sizes)
{
    Pending_.reserve(sizes.Max);
}

bool ChunkStream::Emit()
{
    ContentChunk chunk;
    chunk.Offset = Offset_;
    chunk.Size = uint32_t(Pending_.size());
    chunk.Sha256 = Sha256(Pending_.data(), Pending_.size());
    Offset_ += Pending_.size();
    bool go = OnChunk_(chunk, Pending_.data());
    Pending_.clear();
    return go;
}

bool ChunkStream::Feed(const uint8_t* data, size_t size)
{
    while (size > 0) {
        bool boundary = false;
        size_t taken = Cutter_.Scan(data, size, boundary);
        Pending_.insert(Pending_.end(), data, data + taken);
        data += taken;
        size -= taken;
        if (boundary && !Emit())
            return false;
    }
    return true;
}

bool ChunkStream::Finish()
{
    return Pending_.empty() || Emit();
}

std::vector<ContentChunk> CutIntoChunks(const uint8_t* data, size_t size, const ChunkSizes& sizes)
{
    std::vector<ContentChunk> chunks;
    ChunkStream stream([&chunks](const ContentChunk& chunk, const uint8_t*) {
        chunks.push_back(chunk);
        return true;
    }, sizes);
    stream.Feed(data, size);
    stream.Finish();
    return chunks;
}
