#include "Tools/Publishing/ChunkFileWriter.h"

#include "Launcher/LauncherShared/Module/Package/ContentChunker.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86.h"
#include "Tools/Publishing/Lzma86Encoder.h"

namespace {

// Enough for the largest chunk: a larger window would only cost the launcher memory.
constexpr uint32_t kChunkDictionary = 1u << 20;

struct PackedChunk
{
    IndexedChunk Chunk;
    ByteVector Packed;  // empty: stored as it is
    const uint8_t* Bytes = nullptr;
};

}  // namespace

ChunkFileWriter::ChunkFileWriter(Output output, const EntryEncoding& encoding)
    : Output_(std::move(output)), Encoding_(encoding)
{
}

bool ChunkFileWriter::AddFile(const uint8_t* data, size_t size, std::vector<IndexedChunk>& chunks,
                              xNarrowString& error)
{
    chunks.clear();
    std::vector<PackedChunk> cut;
    for (const ContentChunk& chunk : CutIntoChunks(data, size)) {
        PackedChunk packed;
        packed.Chunk.Size = chunk.Size;
        packed.Chunk.Packed = chunk.Size;
        packed.Chunk.Sha256 = chunk.Sha256;
        packed.Bytes = data + chunk.Offset;
        cut.push_back(std::move(packed));
    }
    // Packing happens outside the lock; a chunk another thread stores meanwhile is packed twice
    // but stored once.
    for (PackedChunk& packed : cut) {
        {
            std::lock_guard<std::mutex> guard(Mutex_);
            if (Stored_.count(packed.Chunk.Sha256))
                continue;
        }
        if (Encoding_.StoreOnly)
            continue;
        ByteVector stream;
        if (Lzma86Pack(packed.Bytes, packed.Chunk.Size, false, kChunkDictionary, stream, Encoding_.Level) &&
            stream.Size() < packed.Chunk.Size)
            packed.Packed = std::move(stream);
    }
    std::lock_guard<std::mutex> guard(Mutex_);
    for (PackedChunk& packed : cut) {
        auto found = Stored_.find(packed.Chunk.Sha256);
        if (found == Stored_.end()) {
            IndexedChunk& chunk = packed.Chunk;
            const bool isPacked = !packed.Packed.IsEmpty();
            chunk.Offset = Size_;
            chunk.Packed = isPacked ? uint32_t(packed.Packed.Size()) : chunk.Size;
            const uint8_t* bytes = isPacked ? packed.Packed.Data() : packed.Bytes;
            if (!Output_(bytes, chunk.Packed))
                return error = "cannot write the chunk file", false;
            Digest_.Update(bytes, chunk.Packed);
            Size_ += chunk.Packed;
            found = Stored_.emplace(chunk.Sha256, chunk).first;
        }
        chunks.push_back(found->second);
    }
    return true;
}

IndexedBytes ChunkFileWriter::Written()
{
    std::lock_guard<std::mutex> guard(Mutex_);
    IndexedBytes bytes;
    bytes.Size = Size_;
    bytes.Sha256 = Digest_.Finish();
    return bytes;
}
