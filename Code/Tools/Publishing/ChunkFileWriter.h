#pragma once
// The chunk file of a client version (Startup<V>.chk): every distinct content-defined chunk of
// every file once, each packed on its own (an Lzma86 stream, or its bytes as they are when
// packing does not make them smaller), so a launcher can fetch any set of them by byte ranges.
// A file's new chunks are appended together, so the chunks of one file mostly lie side by side.
#include "Launcher/LauncherShared/Module/Package/VersionIndex.h"
#include "Tools/Publishing/PackageBuilder.h"

#include <functional>
#include <map>
#include <mutex>
#include <vector>

class ChunkFileWriter
{
public:
    using Output = std::function<bool(const uint8_t* data, size_t size)>;
    ChunkFileWriter(Output output, const EntryEncoding& encoding);

    // Cuts one file into chunks, packs and appends those not yet in the chunk file and gives
    // the file's chunk list. May be called from several threads at once.
    bool AddFile(const uint8_t* data, size_t size, std::vector<IndexedChunk>& chunks, xNarrowString& error);
    // Size and SHA-256 of everything appended.
    IndexedBytes Written();

private:
    Output Output_;
    EntryEncoding Encoding_;
    std::mutex Mutex_;
    std::map<Sha256Digest, IndexedChunk> Stored_;
    Sha256Stream Digest_;
    uint64_t Size_ = 0;
};
