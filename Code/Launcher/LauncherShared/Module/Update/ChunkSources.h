#pragma once
// Where the chunks a chunk update wants can be found on the disk: staged by an earlier run,
// inside files that are current (known from the index, not read), inside stale files and files
// the manifest does not list (cut and hashed the way the publisher cut them).
#include "Launcher/LauncherShared/Module/Package/VersionIndex.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>

struct LocalChunk
{
    enum Kind { Staged = 0, Steady = 1, InStaleFile = 2 };  // the lower, the better a source
    Kind From = Staged;
    xString Path;      // the file holding it (not for Staged)
    uint64_t Offset = 0;
    int32_t StaleEntry = -1;  // for InStaleFile: the stale entry whose file holds it
};

class LocalChunks
{
public:
    explicit LocalChunks(std::set<Sha256Digest> wanted) : Wanted_(std::move(wanted)) {}
    // Keeps `source` for a wanted chunk when no better one is known. Thread-safe.
    void Offer(const Sha256Digest& sha256, const LocalChunk& source);
    // Cuts the file and offers every wanted chunk in it; false when it could not be read whole.
    bool CutFile(const xString& path, LocalChunk::Kind kind, int32_t staleEntry, const std::atomic<bool>& stop);
    // The best source known; false when none is.
    bool Find(const Sha256Digest& sha256, LocalChunk& out) const;
    // Drops the source of a chunk (its bytes were not what they should be there).
    void Forget(const Sha256Digest& sha256);
    // Wanted chunks without any source yet.
    size_t Missing() const;

private:
    std::set<Sha256Digest> Wanted_;
    mutable std::mutex Mutex_;
    std::map<Sha256Digest, LocalChunk> Found_;
};
