/*
 * Thread-safe record of the best known local source for each wanted chunk. CutFile streams a file
 * through the chunker and offers every chunk it yields; Offer keeps a source only for wanted
 * hashes and only when its kind ranks lower, which means better. Find, Forget and Missing read and
 * change the same map under one mutex.
 */
#include "Launcher/LauncherShared/Module/Update/ChunkSources.h"

#include "Engine/Common/FileSystem.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFiles.h"
#include "Launcher/LauncherShared/Module/Package/ContentChunker.h"
#include "Launcher/LauncherShared/Module/Update/PackageCheck.h"

void LocalChunks::Offer(const Sha256Digest& sha256, const LocalChunk& source)
{
    // Wanted_ is read without the lock because nothing here changes it after construction.
    if (!Wanted_.count(sha256))
        return;
    std::lock_guard<std::mutex> guard(Mutex_);
    auto found = Found_.find(sha256);
    if (found == Found_.end())
        Found_.emplace(sha256, source);
    else if (source.From < found->second.From)
        found->second = source;
}

bool LocalChunks::CutFile(const xString& path, LocalChunk::Kind kind, int32_t staleEntry, const std::atomic<bool>& stop)
{
    const uint64_t size = GetFileSystem().FileSize(path);
    // All ones is the size given for a file that cannot be sized; nothing is offered from it.
    if (size == ~uint64_t(0))
        return false;
    ChunkStream stream([&](const ContentChunk& chunk, const uint8_t*) {
        LocalChunk source;
        source.From = kind;
        source.Path = path;
        source.Offset = chunk.Offset;
        source.StaleEntry = staleEntry;
        Offer(chunk.Sha256, source);
        // Returning false ends the cut as soon as a stop is asked for.
        return !stop.load();
    });
    return ReadFileInPieces(path, size, 0, size, kStreamChunkSize,
                            [&stream](const uint8_t* data, size_t n) { return stream.Feed(data, n); }) &&
           stream.Finish();
}

bool LocalChunks::Find(const Sha256Digest& sha256, LocalChunk& out) const
{
    std::lock_guard<std::mutex> guard(Mutex_);
    auto found = Found_.find(sha256);
    if (found == Found_.end())
        return false;
    out = found->second;
    return true;
}

void LocalChunks::Forget(const Sha256Digest& sha256)
{
    std::lock_guard<std::mutex> guard(Mutex_);
    Found_.erase(sha256);
}

size_t LocalChunks::Missing() const
{
    std::lock_guard<std::mutex> guard(Mutex_);
    // Offer only ever stores wanted hashes, so Found_ is never larger than Wanted_.
    return Wanted_.size() - Found_.size();
}
