#pragma once
// The launcher folder's staging folder "Chunks/": every chunk a chunk update fetched (or must
// keep while the file that held it is replaced) waits there as "Chunks/<2 hex>/<sha256>.chunk"
// until its file is in place, so a run that was killed or failed picks them up again instead of
// fetching them twice. A staged chunk is used only when its bytes still have its SHA-256.
#include "Engine/Common/AlignedVector.h"
#include "Launcher/LauncherShared/Module/Package/VersionIndex.h"

class ChunkStaging
{
public:
    explicit ChunkStaging(const xString& launcherFolder);

    // The file of a staged chunk.
    xString PathOf(const Sha256Digest& sha256) const;
    // True when a chunk of that hash and size is staged (by its size; its bytes are checked when
    // read).
    bool Has(const IndexedChunk& chunk) const;
    // Writes the chunk's bytes (already checked) under a temporary name, then renames it into
    // place; false when the disk refuses.
    bool Put(const IndexedChunk& chunk, const uint8_t* bytes);
    // The staged chunk's bytes, checked against its SHA-256; a staged chunk with other bytes is
    // deleted and false returned.
    bool Take(const IndexedChunk& chunk, ByteVector& bytes) const;
    void Remove(const IndexedChunk& chunk) const;
    // Deletes every staged chunk.
    void RemoveAll() const;
    // Deletes the temporary files of writes a killed run left; returns how many.
    uint32_t RemoveUnfinished() const;

private:
    xString Root_;  // the launcher folder
};

// True when `bytes` hold `size` bytes with the SHA-256 `expected`.
bool ChunkBytesMatch(const IndexedChunk& chunk, const uint8_t* bytes, size_t size);
