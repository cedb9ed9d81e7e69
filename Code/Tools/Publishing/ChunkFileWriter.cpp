/*
 * Builds the chunk file: each file is cut into content-defined chunks, the chunks not stored yet
 * are packed on all cores outside the lock, and then they are appended under Mutex_, which also
 * guards Stored_, Size_, Digest_, Done_ and Turn_. With an order, each AddFile waits on TurnCv_
 * until Turn_ reaches the file's place. MarkDone, called once a file was added or passed, moves
 * Turn_ past every finished place and wakes the waiters. Written gives the total size and the
 * SHA-256 of all appended bytes.
 */
#include "Tools/Publishing/ChunkFileWriter.h"

#include "Engine/Common/WorkerGroup.h"
#include "Launcher/LauncherShared/Module/Package/ContentChunker.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86.h"
#include "Tools/Publishing/Lzma86Encoder.h"

#include <algorithm>
#include <thread>

namespace {

// The largest chunk: a larger window finds nothing more and costs the encoder time.
constexpr uint32_t kChunkDictionary = kChunkSizes.Max;

// One chunk between cutting and writing. Bytes points into the caller's data, so it is only valid
// during AddFile.
struct PackedChunk
{
    IndexedChunk Chunk;
    ByteVector Packed;  // empty: stored as it is
    const uint8_t* Bytes = nullptr;
};

}  // namespace

ChunkFileWriter::ChunkFileWriter(Output output, const EntryEncoding& encoding, std::vector<xNarrowString> order)
    : Output_(std::move(output)), Encoding_(encoding)
{
    // Place numbers follow package order, not the order given. A duplicate name keeps its first
    // place, and Done_ has one flag per distinct name.
    std::sort(order.begin(), order.end(), PackageNameOrder);
    for (const xNarrowString& name : order)
        Places_.emplace(name.CStr(), Places_.size());
    Done_.assign(Places_.size(), false);
}

bool ChunkFileWriter::Place(const xNarrowString& name, size_t& place) const
{
    auto found = Places_.find(name.CStr());
    if (found == Places_.end())
        return false;
    place = found->second;
    return true;
}

void ChunkFileWriter::MarkDone(size_t place)
{
    Done_[place] = true;
    // For example, with Done_ = [false, false, true] and Turn_ 0, marking place 0 stops Turn_ at
    // 1; marking place 1 then moves it to 3.
    while (Turn_ < Done_.size() && Done_[Turn_])
        ++Turn_;
    TurnCv_.notify_all();
}

void ChunkFileWriter::Pass(const xNarrowString& name)
{
    size_t place = 0;
    // A name outside the order has nothing to release and is ignored.
    if (!Place(name, place))
        return;
    std::lock_guard<std::mutex> guard(Mutex_);
    MarkDone(place);
}

bool ChunkFileWriter::AddFile(const xNarrowString& name, const uint8_t* data, size_t size,
                              std::vector<IndexedChunk>& chunks, xNarrowString& error)
{
    size_t place = 0;
    const bool ordered = Place(name, place);
    // With an order, only names in it are accepted. Without one, every name is accepted unordered
    // and never waits.
    if (!ordered && !Places_.empty())
        return error = name + ": not among the files of the chunk file", false;
    chunks.clear();
    std::vector<PackedChunk> cut;
    for (const ContentChunk& chunk : CutIntoChunks(data, size)) {
        PackedChunk packed;
        packed.Chunk.Size = chunk.Size;
        // Packed starts as the raw size, the length used when the chunk is stored as it is.
        packed.Chunk.Packed = chunk.Size;
        packed.Chunk.Sha256 = chunk.Sha256;
        packed.Bytes = data + chunk.Offset;
        cut.push_back(std::move(packed));
    }
    // Packing happens outside the lock, on every core (one large file is most of a client); a
    // chunk another thread stores meanwhile is packed twice but stored once.
    std::vector<size_t> toPack;
    {
        std::lock_guard<std::mutex> guard(Mutex_);
        for (size_t i = 0; i < cut.size(); ++i)
            if (!Encoding_.StoreOnly && !Stored_.count(cut[i].Chunk.Sha256))
                toPack.push_back(i);
    }
    const uint32_t cores = std::max(1u, std::thread::hardware_concurrency());
    // At least one worker is asked for even with nothing to pack, and never more than the cores or
    // the chunks.
    RunOnWorkers(toPack.size(), uint32_t(std::min<size_t>(cores, std::max<size_t>(toPack.size(), 1))), [&](size_t i) {
        PackedChunk& packed = cut[toPack[i]];
        ByteVector stream;
        // The packed stream is kept only when it is smaller than the chunk; otherwise Packed stays
        // empty and the raw bytes are written.
        if (Lzma86Pack(packed.Bytes, packed.Chunk.Size, false, kChunkDictionary, stream, Encoding_.Level) &&
            stream.Size() < packed.Chunk.Size)
            packed.Packed = std::move(stream);
    });
    std::unique_lock<std::mutex> guard(Mutex_);
    if (ordered)
        TurnCv_.wait(guard, [&] { return Turn_ == place; });
    // The turn passes however this ends (a failed write ends the publish anyway).
    struct TurnEnd
    {
        ChunkFileWriter& Writer;
        bool Ordered;
        size_t Place;
        // Runs on the success return and on the write-failure return alike, so later files never
        // wait forever for this one.
        ~TurnEnd()
        {
            if (Ordered)
                Writer.MarkDone(Place);
        }
    } turnEnd{*this, ordered, place};
    for (PackedChunk& packed : cut) {
        // Checked again under the lock because another thread may have stored the same chunk since
        // the first check; this copy's packed bytes are then dropped.
        auto found = Stored_.find(packed.Chunk.Sha256);
        if (found == Stored_.end()) {
            IndexedChunk& chunk = packed.Chunk;
            const bool isPacked = !packed.Packed.IsEmpty();
            // The chunk starts at the current end, for example at offset 1000 when Size_ is 1000;
            // a 300-byte chunk then moves Size_ to 1300.
            chunk.Offset = Size_;
            chunk.Packed = isPacked ? uint32_t(packed.Packed.Size()) : chunk.Size;
            const uint8_t* bytes = isPacked ? packed.Packed.Data() : packed.Bytes;
            if (!Output_(bytes, chunk.Packed))
                return error = "cannot write the chunk file", false;
            Digest_.Update(bytes, chunk.Packed);
            Size_ += chunk.Packed;
            found = Stored_.emplace(chunk.Sha256, chunk).first;
        }
        // A repeated chunk gets the stored entry, so its Offset points to the first copy.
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
