/*
 * Keeps checked chunks as files in the launcher folder's staging folder, each named by its SHA-256
 * under a two-character prefix folder. Put writes through a temporary file. Has looks only at
 * existence and size. Take reads the bytes back and hashes them again, deleting a staged file
 * whose bytes no longer match.
 */
#include "Launcher/LauncherShared/Module/Update/ChunkStaging.h"

#include "Engine/Common/FileSystem.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFiles.h"
#include "Launcher/LauncherShared/Module/Package/EntryNames.h"

#include <cstring>

namespace {

xString RelativePath(const Sha256Digest& sha256)
{
    // Example: a hash whose hex begins "ab" goes to the staging folder, then "ab/", then the full
    // hex followed by ".chunk".
    const xNarrowString hex = FormatSha256(sha256);
    return xString(kChunkStagingFolder) + Utf8ToUtf16(hex.Substring(0, 2)) + u"/" + Utf8ToUtf16(hex) + u".chunk";
}

}  // namespace

bool ChunkBytesMatch(const IndexedChunk& chunk, const uint8_t* bytes, size_t size)
{
    // The size is compared first, so a buffer of the wrong length is rejected without hashing it.
    return size == chunk.Size && Sha256(bytes, size) == chunk.Sha256;
}

ChunkStaging::ChunkStaging(const xString& launcherFolder) : Root_(launcherFolder) {}

xString ChunkStaging::PathOf(const Sha256Digest& sha256) const
{
    return Root_ + RelativePath(sha256);
}

bool ChunkStaging::Has(const IndexedChunk& chunk) const
{
    FileInfo info = GetFileSystem().GetFileInfo(PathOf(chunk.Sha256));
    return info.Exists && !info.IsFolder && info.Size == chunk.Size;
}

bool ChunkStaging::Put(const IndexedChunk& chunk, const uint8_t* bytes)
{
    // The reason CreateClientTempFile fails lands here; this function does not report it.
    const char* problem = "";
    // The same checks as a client file: no link on the way leads the write out of the folder.
    std::unique_ptr<ClientTempFile> file =
        CreateClientTempFile(Root_, RelativePath(chunk.Sha256), xString(kEntryTemporarySuffix), problem);
    // The chunk appears under its final name only when Commit succeeds; a run killed before that
    // leaves a file with the temporary suffix, which RemoveUnfinished deletes.
    return file && file->Write(bytes, chunk.Size) && file->Commit();
}

bool ChunkStaging::Take(const IndexedChunk& chunk, ByteVector& bytes) const
{
    bytes.Resize(chunk.Size);
    size_t filled = 0;
    // The pieces arrive in order and are copied one after another into bytes, which is pre-sized
    // to the chunk's size.
    const bool read = ReadFileInPieces(PathOf(chunk.Sha256), chunk.Size, 0, chunk.Size, chunk.Size,
                                       [&](const uint8_t* data, size_t size) {
                                           std::memcpy(bytes.Data() + filled, data, size);
                                           filled += size;
                                           return true;
                                       });
    if (read && ChunkBytesMatch(chunk, bytes.Data(), bytes.Size()))
        return true;
    // A file that could not be read is left in place; only one that was read and had the wrong
    // bytes is deleted.
    if (read)
        Remove(chunk);  // damaged on the disk: fetched again
    return false;
}

void ChunkStaging::Remove(const IndexedChunk& chunk) const
{
    DeleteFileChecked(PathOf(chunk.Sha256), false, false);
}

void ChunkStaging::RemoveAll() const
{
    // Every file ending in ".chunk" below the staging folder is deleted, not just those of the
    // current update.
    RemoveTemporaryFiles(Root_ + kChunkStagingFolder, u"", u".chunk", true);
}

uint32_t ChunkStaging::RemoveUnfinished() const
{
    // The count returned is what RemoveTemporaryFiles reports for the temporary-suffix files it
    // removed.
    return RemoveTemporaryFiles(Root_ + kChunkStagingFolder, u"", kEntryTemporarySuffix, true);
}
