/*
 * Gathers each file's SHA-256, and when chunking its chunk list, as the package builder reads it.
 * It then turns the finished manifest into a version index and publishes that index with a
 * detached signature. Add runs during the build and Find after it, through BuildVersionIndex;
 * PublishVersionIndex comes last.
 */
#include "Tools/Publish/IndexPublishing.h"

#include "Tools/Common/ToolFiles.h"
#include "Tools/Publish/SigningOptions.h"

bool EntryDigests::Add(const xNarrowString& name, const uint8_t* data, size_t size, xNarrowString& error)
{
    Digest digest;
    digest.Bytes.Size = size;
    // Hashing and chunking run outside the lock, so readers on different threads overlap; only the
    // map update is guarded.
    digest.Bytes.Sha256 = Sha256(data, size);
    if (Chunks_ && !Chunks_->AddFile(name, data, size, digest.Chunks, error))
        return false;
    std::lock_guard<std::mutex> guard(Mutex_);
    // A second Add for the same name replaces the earlier digest.
    Digests_[std::string(name.CStr())] = std::move(digest);
    return true;
}

bool EntryDigests::Find(const xNarrowString& name, IndexedBytes& out, std::vector<IndexedChunk>* chunks) const
{
    std::lock_guard<std::mutex> guard(Mutex_);
    auto found = Digests_.find(std::string(name.CStr()));
    if (found == Digests_.end())
        return false;
    out = found->second.Bytes;
    if (chunks)
        *chunks = found->second.Chunks;
    return true;
}

bool BuildVersionIndex(const xNarrowString& version, const ByteVector& manifestFile, const IndexedBytes& package,
                       const PackageManifest& manifest, const EntryDigests& digests, VersionIndex& index,
                       xNarrowString& error, const IndexedBytes* chunkFile)
{
    // Reset first so nothing from an earlier index survives into this one.
    index = VersionIndex();
    index.Version = version;
    index.Manifest.Size = manifestFile.Size();
    index.Manifest.Sha256 = Sha256(manifestFile.Data(), manifestFile.Size());
    index.Package = package;
    index.HasChunkFile = chunkFile != nullptr;
    if (chunkFile)
        index.ChunkFile = *chunkFile;
    // Entries follow manifest order, not the order in which files were read.
    for (const PackageEntry& entry : manifest.Entries) {
        VersionIndexEntry indexed;
        indexed.Name = Utf16ToUtf8(entry.Name);
        // A name never added, or read with a size other than the manifest's FileSize, fails the
        // whole index.
        if (!digests.Find(indexed.Name, indexed.Bytes, chunkFile ? &indexed.Chunks : nullptr) ||
            indexed.Bytes.Size != entry.FileSize)
            return error = "no digest of " + indexed.Name + " for the index", false;
        index.Entries.PushBack(std::move(indexed));
    }
    return true;
}

bool PublishVersionIndex(const xString& out, const xNarrowString& base, const VersionIndex& index,
                         const SigningIdentity& identity, xNarrowString& error)
{
    const xNarrowString text = FormatVersionIndex(index);
    ByteVector bytes;
    bytes.Resize(text.Length());
    // Copies the text's bytes unchanged; exactly these bytes are signed and published.
    for (uint32_t i = 0; i < text.Length(); ++i)
        bytes[i] = uint8_t(text.CStr()[i]);
    const xString indexPath = out + Utf8ToUtf16(base + kVersionIndexSuffix);
    // The signature is made first, so a refused signing publishes nothing; the index goes out
    // before its signature.
    ByteVector signature;
    if (!SignDetached(bytes.Data(), bytes.Size(), identity, signature, error))
        return false;
    // If the index write fails, the signature is not written.
    return WritePublishedFile(indexPath, bytes.Data(), bytes.Size(), error) &&
           WritePublishedFile(indexPath + Utf8ToUtf16(kSignatureSuffix), signature.Data(), signature.Size(), error);
}
