#pragma once
// The signed version index of a published client version: Startup<V>.idx and its detached
// signature Startup<V>.idx.sig beside the package and the manifest.
#include "Launcher/LauncherShared/Module/Package/PackageManifest.h"
#include "Launcher/LauncherShared/Module/Package/VersionIndex.h"
#include "Tools/Publishing/ChunkFileWriter.h"
#include "Tools/Publishing/DetachedSigner.h"

#include <map>
#include <mutex>
#include <string>

// SHA-256 of every file as the package builder reads it (from several threads), and with a
// chunk file its chunks.
class EntryDigests
{
public:
    explicit EntryDigests(ChunkFileWriter* chunks = nullptr) : Chunks_(chunks) {}
    // False when the file's chunks could not be written.
    bool Add(const xNarrowString& name, const uint8_t* data, size_t size, xNarrowString& error);
    // False when a manifest entry was never read.
    bool Find(const xNarrowString& name, IndexedBytes& out, std::vector<IndexedChunk>* chunks = nullptr) const;

private:
    struct Digest
    {
        IndexedBytes Bytes;
        std::vector<IndexedChunk> Chunks;
    };
    ChunkFileWriter* Chunks_;
    mutable std::mutex Mutex_;
    std::map<std::string, Digest> Digests_;
};

// The index of the version from the built manifest; false when an entry has no digest. With a
// chunk file (`chunkFile` not null) every entry lists its chunks.
bool BuildVersionIndex(const xNarrowString& version, const ByteVector& manifestFile, const IndexedBytes& package,
                       const PackageManifest& manifest, const EntryDigests& digests, VersionIndex& index,
                       xNarrowString& error, const IndexedBytes* chunkFile = nullptr);

// Writes `base`.idx and `base`.idx.sig into the folder `out` (ending with "/").
bool PublishVersionIndex(const xString& out, const xNarrowString& base, const VersionIndex& index,
                         const SigningIdentity& identity, xNarrowString& error);
