#pragma once
// The chunk file of a client version (Startup<V>.chk): every distinct content-defined chunk of
// every file once, each packed on its own (an Lzma86 stream, or its bytes as they are when
// packing does not make them smaller), so a launcher can fetch any set of them by byte ranges.
// A file's new chunks are appended together, so the chunks of one file mostly lie side by side.
#include "Launcher/LauncherShared/Module/Package/VersionIndex.h"
#include "Tools/Publishing/PackageBuilder.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class ChunkFileWriter
{
public:
    using Output = std::function<bool(const uint8_t* data, size_t size)>;
    // With `order` (the names of the files to come), files are appended in package order
    // whatever thread packs them first, so one folder always gives the same chunk file; without
    // it, in the order of the calls.
    ChunkFileWriter(Output output, const EntryEncoding& encoding, std::vector<xNarrowString> order = {});

    // Cuts one file into chunks, packs and appends those not yet in the chunk file and gives
    // the file's chunk list. May be called from several threads at once; with an order, a call
    // waits until every earlier file was added or passed (Pass), so the files must be handed
    // out in that order.
    bool AddFile(const xNarrowString& name, const uint8_t* data, size_t size, std::vector<IndexedChunk>& chunks,
                 xNarrowString& error);
    // The file will not be added (it could not be read): later files need not wait for it.
    // Passing a file already added does nothing.
    void Pass(const xNarrowString& name);
    // Size and SHA-256 of everything appended.
    IndexedBytes Written();

private:
    // The file's place in the order; false without an order or for a name not in it.
    bool Place(const xNarrowString& name, size_t& place) const;
    void MarkDone(size_t place);  // under Mutex_

    Output Output_;
    EntryEncoding Encoding_;
    std::map<std::string, size_t> Places_;
    std::vector<bool> Done_;
    size_t Turn_ = 0;  // the first file neither added nor passed
    std::mutex Mutex_;
    std::condition_variable TurnCv_;
    std::map<Sha256Digest, IndexedChunk> Stored_;
    Sha256Stream Digest_;
    uint64_t Size_ = 0;
};
