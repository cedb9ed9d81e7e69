/*
 * Reads small files whole, checks a file against the size and SHA-256 an index entry lists, and
 * fetches and verifies the signed version index. FetchVerifiedIndex walks the mirrors: from each
 * it fetches the signature, then the index, and a downloaded index is accepted only when it passes
 * CheckIndex against that signature. It then reads the stored pair from the launcher folder and
 * checks it once more. BindManifestToIndex then copies each entry's listed SHA-256 into the
 * manifest entries, so later checks can use FileMatchesIndexed.
 */
#include "Launcher/LauncherShared/Module/Update/SignedIndex.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFiles.h"
#include "Launcher/LauncherShared/Module/Package/DetachedSignature.h"
#include "Launcher/LauncherShared/Module/Update/PackageCheck.h"

bool ReadSmallFile(const xString& path, uint64_t limit, ByteVector& bytes)
{
    // Cleared first, so a refused or failed read leaves the buffer empty; FetchVerifiedIndex
    // relies on an empty signature meaning no usable copy.
    bytes.Clear();
    const uint64_t size = GetFileSystem().FileSize(path);
    // An all-ones size is treated as a failed size query, and a file over the limit is refused
    // before any byte is read.
    if (size == ~uint64_t(0) || size > limit)
        return false;
    bytes.Reserve(size_t(size));
    return ReadFileInPieces(path, size, 0, size, kStreamChunkSize, [&bytes](const uint8_t* data, size_t n) {
        for (size_t i = 0; i < n; ++i)
            bytes.PushBack(data[i]);
        return true;
    });
}

namespace {

// The index bytes checked against the signature file's bytes, then read.
bool CheckIndex(const PackageJob& job, const ByteVector& text, const ByteVector& signature, VersionIndex& index,
                xNarrowString& why)
{
    xNarrowString detail;
    SignatureCheck check =
        VerifyDetachedSignature(text.Data(), text.Size(), signature.Data(), signature.Size(), job.Publisher, detail);
    // The signature is checked before parsing, so ParseVersionIndex only sees bytes the pinned
    // publisher signed. For example, a failed check with detail "x" gives the check's text
    // followed by " (x)".
    if (check != SignatureCheck::Valid) {
        why = xNarrowString(SignatureCheckText(check)) + (detail.IsEmpty() ? xNarrowString() : " (" + detail + ")");
        return false;
    }
    if (!ParseVersionIndex(text.Data(), text.Size(), index, why))
        return false;
    // A valid signature alone is not enough: a correctly signed index of another version is
    // refused.
    if (index.Version != job.Version) {
        why = "the signed index is of version " + index.Version + ", not " + job.Version;
        return false;
    }
    return true;
}

}  // namespace

bool FileMatchesIndexed(const xString& path, const IndexedBytes& indexed)
{
    Sha256Stream digest;
    uint64_t size = 0;
    // The size counts the bytes actually delivered, so the file must yield exactly indexed.Size
    // bytes as well as the listed digest.
    bool read = ReadFileInPieces(path, indexed.Size, 0, indexed.Size, kStreamChunkSize, [&](const uint8_t* data, size_t n) {
        digest.Update(data, n);
        size += n;
        return true;
    });
    return read && size == indexed.Size && digest.Finish() == indexed.Sha256;
}

bool FetchVerifiedIndex(const PackageJob& job, const PackageIo& io, MirrorSet& mirrors, VersionIndex& index,
                        xNarrowString& why)
{
    const xNarrowString indexName = job.PackageBaseName + kVersionIndexSuffix;
    const xNarrowString signatureName = indexName + kSignatureSuffix;
    const xString indexPath = job.LauncherFolder + Utf8ToUtf16(indexName);
    const xString signaturePath = job.LauncherFolder + Utf8ToUtf16(signatureName);
    ByteVector text, signature;
    // Each pass works on mirrors.Current(). MoveOn returning true moves to the next mirror, and
    // both files are fetched again from it. The loop breaks once one mirror has been dealt with,
    // either by serving the files or by falling back to the stored copies.
    for (;;) {
        // The signature first: the index that follows, from the same mirror, is accepted
        // against it.
        const xNarrowString server = mirrors.Current();
        // The acceptance callback always agrees, because a signature cannot be judged alone; only
        // kMaxSignatureSize bounds it.
        FetchResult fetched = io.FetchManifest(server + signatureName, job.LauncherFolder, kMaxSignatureSize,
                                               [](const xString&) { return true; });
        if (mirrors.MoveOn(server, signatureName, fetched))
            continue;
        if (fetched != FetchResult::Complete)
            KLOG("Signature %s not fetched (%s); the stored copy is used", signatureName.Begin(), FetchResultText(fetched));
        // Whatever signature is now on disk, new or stored, is what the index callback below
        // verifies against. If this read fails the signature stays empty, and every candidate
        // index fails.
        ReadSmallFile(signaturePath, kMaxSignatureSize, signature);
        fetched = io.FetchManifest(server + indexName, job.LauncherFolder, io.ManifestLimit,
                                   [&](const xString& temporaryPath) {
                                       ByteVector candidate;
                                       VersionIndex unused;
                                       xNarrowString ignored;
                                       return ReadSmallFile(temporaryPath, io.ManifestLimit, candidate) &&
                                              CheckIndex(job, candidate, signature, unused, ignored);
                                   });
        if (mirrors.MoveOn(server, indexName, fetched))
            continue;
        if (fetched == FetchResult::Complete)
            mirrors.NoteServed(server, indexName);
        else
            KLOG("Index %s not fetched or not verified (%s); the stored copy is used", indexName.Begin(),
                 FetchResultText(fetched));
        break;
    }
    if (!ReadSmallFile(indexPath, io.ManifestLimit, text) || signature.IsEmpty()) {
        why = "no signed index " + indexName + " could be fetched and none is stored";
        return false;
    }
    // The stored bytes are verified again, because they may be an older copy kept when the fetch
    // failed.
    return CheckIndex(job, text, signature, index, why);
}

bool BindManifestToIndex(PackageEntryList& entries, const VersionIndex& index, xNarrowString& why)
{
    // Entries are updated as they are checked, so on a false return the entries before the failing
    // one already carry their strong hash.
    for (PackageEntry& entry : entries) {
        const xNarrowString name = Utf16ToUtf8(entry.Name);
        const VersionIndexEntry* indexed = index.Find(name);
        if (!indexed || indexed->Bytes.Size != entry.FileSize) {
            why = "the manifest's entry " + name + (indexed ? " has another size than" : " is missing from") +
                  " the signed index";
            return false;
        }
        entry.HasStrongHash = true;
        entry.StrongHash = indexed->Bytes.Sha256;
    }
    return true;
}
