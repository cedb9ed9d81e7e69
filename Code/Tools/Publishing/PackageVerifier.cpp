/*
 * VerifyPublishedPackage checks a manifest against its package, which it fetches by byte ranges,
 * and collects problems instead of stopping at the first one. It first compares the server's size
 * with the header and checks each entry name against the launcher's rule, the publisher's rule and
 * case-folded duplicates. It then walks the entries in order of start offset, fetching each
 * entry's bytes and any gaps in pieces of kVerifyPiece. Every piece goes to an EntryCheck, which
 * unpacks it or passes it through and computes size and checksums. While entries follow each other
 * without overlap or failure, the pieces also feed the running whole-package CRC-32C and xxHash32.
 */
#include "Tools/Publishing/PackageVerifier.h"

#include "Launcher/LauncherShared/Module/Package/Checksum.h"
#include "Launcher/LauncherShared/Module/Package/EntryNames.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86Stream.h"
#include "Launcher/LauncherShared/Module/Package/Sha256.h"
#include "Tools/Publishing/PackageBuilder.h"

#include <algorithm>
#include <memory>
#include <set>

namespace {

void AddProblem(xNarrowStringList& problems, const xNarrowString& text)
{
    problems.PushBack(text);
}

// The package is read in pieces of this size: memory stays the same whatever sizes a manifest
// or a server claims.
constexpr uint64_t kVerifyPiece = 4ull << 20;

// Fetches `length` bytes from `start` piece by piece, handing each piece to `use`; false when a
// piece did not arrive whole.
bool FetchInPieces(const PackageRangeFetcher& fetch, uint64_t start, uint64_t length, ByteVector& piece,
                   const std::function<void(const ByteVector&)>& use)
{
    // Each round asks for at most kVerifyPiece bytes: a 10 MiB length comes as 4, 4 and 2 MiB. A
    // zero length fetches nothing and returns true.
    for (uint64_t offset = 0; offset < length;) {
        uint64_t count = length - offset < kVerifyPiece ? length - offset : kVerifyPiece;
        // A fetcher that returns true with fewer bytes than asked still fails here, so `use` is
        // only called with whole pieces.
        if (!fetch(start + offset, count, piece) || piece.Size() != count)
            return false;
        use(piece);
        offset += count;
    }
    return true;
}

// What one entry's data comes to, fed piece by piece: its bytes as installed (unpacked, never
// beyond the manifest's size, or stored), their size and checksums.
class EntryCheck
{
public:
    // The SHA-256 stream exists only for entries with a strong hash, and the decoder only for
    // compressed ones. The decoder's output callback routes unpacked bytes into Take and is given
    // the manifest's file size, which OverLimit reports on later.
    explicit EntryCheck(const PackageEntry& entry)
    {
        if (entry.HasStrongHash)
            Strong_ = std::make_unique<Sha256Stream>();
        if (entry.Compressed)
            Decoder_ = std::make_unique<Lzma86StreamDecoder>(
                [this](const uint8_t* data, size_t size) {
                    Take(data, size);
                    return true;
                },
                entry.FileSize);
    }
    // Stored data is taken as it is. Compressed data goes to the decoder until its first failure;
    // later pieces are dropped so that Finish returns false.
    void Feed(const uint8_t* data, size_t size)
    {
        if (!Decoder_)
            Take(data, size);
        else if (!Failed_ && !Decoder_->Feed(data, size))
            Failed_ = true;
    }
    // False when compressed data did not unpack.
    bool Finish() { return !Decoder_ || (!Failed_ && Decoder_->Finish()); }
    bool OverLimit() const { return Decoder_ && Decoder_->OverLimit(); }
    uint64_t Size() const { return Size_; }
    uint32_t Crc() const { return Crc_; }
    uint32_t Xx() const { return Xx_.Finish(); }
    // Null without a signed index to compare with.
    Sha256Stream* Strong() const { return Strong_.get(); }

private:
    // Size, CRC-32C, xxHash32 and, when present, SHA-256 all run over the installed bytes, so
    // stored and compressed entries are compared against the same manifest values.
    void Take(const uint8_t* data, size_t size)
    {
        Size_ += size;
        Crc_ = Crc32c(data, size, Crc_);
        Xx_.Update(data, size);
        if (Strong_)
            Strong_->Update(data, size);
    }

    std::unique_ptr<Lzma86StreamDecoder> Decoder_;
    bool Failed_ = false;
    uint64_t Size_ = 0;
    // Seeded with 0 and chained across pieces, the same way as the package CRC in
    // VerifyPublishedPackage.
    uint32_t Crc_ = 0;
    XxHash32Stream Xx_;
    std::unique_ptr<Sha256Stream> Strong_;
};

}  // namespace

bool VerifyPublishedPackage(const PackageManifest& manifest, int64_t packageSize, const PackageRangeFetcher& fetch,
                            xNarrowStringList& problems, const VerifyProgress& progress)
{
    const ManifestHeader& header = manifest.Header;
    // Problems already in the list do not count: the result depends only on what this call
    // appends.
    size_t problemsBefore = problems.Size();
    // A negative size means the server gave none; the rest of the checks still run.
    if (packageSize < 0)
        AddProblem(problems, "the server does not report the package's size");
    else if (uint64_t(packageSize) != header.TotalSize)
        AddProblem(problems, xNarrowString::Printf("the package has %lld bytes, the manifest says %u",
                                                   static_cast<long long>(packageSize), header.TotalSize));

    std::set<xString> seen;
    for (const PackageEntry& entry : manifest.Entries) {
        xNarrowString nameError;
        // The launcher's own rule on the name as it reads it (a character reference may put a
        // NUL into it, which the UTF-8 form would end at), then the publisher's stricter one.
        if (const char* refused = CheckEntryName(entry.Name))
            AddProblem(problems, Utf16ToUtf8(entry.Name) + ": the launcher would refuse to install this name (" +
                                     refused + ")");
        else if (!IsValidPackageName(Utf16ToUtf8(entry.Name), nameError))
            AddProblem(problems, nameError);
        // Names are inserted case-folded, so "A.dll" and "a.dll" collide; each extra occurrence
        // adds one problem.
        if (!seen.insert(FoldedEntryName(entry.Name)).second)
            AddProblem(problems, xNarrowString("listed twice (letter case ignored): ") + Utf16ToUtf8(entry.Name));
    }

    // Walk the package from its start so that the whole-package checksum needs no extra fetch.
    AlignedVector<const PackageEntry*> byStart;
    for (const PackageEntry& entry : manifest.Entries)
        byStart.PushBack(&entry);
    // A stable sort keeps manifest order among entries with equal starts, so the overlap report
    // for them comes out the same on every run.
    std::stable_sort(byStart.begin(), byStart.end(), [](const PackageEntry* a, const PackageEntry* b) {
        return a->Start < b->Start;
    });

    // Becomes false once the bytes fed to crc and xx can no longer be the package read end to end:
    // after an out-of-bounds entry, an overlap or a failed fetch.
    bool packageHashable = true;
    // The next package offset the running checksums expect; feed advances it.
    uint64_t position = 0;
    uint32_t crc = 0;
    XxHash32Stream xx;
    auto feed = [&](const ByteVector& bytes) {
        crc = Crc32c(bytes.Data(), bytes.Size(), crc);
        if (header.HasHash)
            xx.Update(bytes.Data(), bytes.Size());
        position += bytes.Size();
    };

    ByteVector piece;
    uint32_t done = 0;
    for (const PackageEntry* entry : byStart) {
        const xNarrowString name = Utf16ToUtf8(entry->Name);
        // This sum is done in 64 bits so it cannot wrap: Start 0xFFFFFF00 with DataSize 0x200
        // gives 0x1000000FF, which is beyond any 32-bit TotalSize.
        uint64_t end = uint64_t(entry->Start) + entry->DataSize;
        if (end > header.TotalSize) {
            AddProblem(problems, name + xNarrowString::Printf(": bytes %u-%llu lie outside the package", entry->Start,
                                                              static_cast<unsigned long long>(end)));
            packageHashable = false;
            // None of this entry's bytes are fetched.
            continue;
        }
        // An overlapping entry is still checked on its own, but its bytes are kept out of the
        // package checksum.
        if (entry->Start < position) {
            AddProblem(problems, name + ": overlaps the entry before it");
            packageHashable = false;
        } else if (entry->Start > position && packageHashable) {
            // A gap is fetched only to keep the package checksum going; its bytes belong to no
            // entry.
            packageHashable = FetchInPieces(fetch, position, entry->Start - position, piece, feed);
        }
        // True when this entry starts exactly where the checksum stream stands, so a single fetch
        // serves both checks.
        const bool sequential = packageHashable && entry->Start == position;
        EntryCheck check(*entry);
        if (!FetchInPieces(fetch, entry->Start, entry->DataSize, piece, [&](const ByteVector& bytes) {
                if (sequential)
                    feed(bytes);
                check.Feed(bytes.Data(), bytes.Size());
            })) {
            AddProblem(problems, name + ": its bytes could not be fetched");
            packageHashable = false;
            continue;
        }
        // This is tested after the fetch, so a stored entry of the wrong size still contributes
        // its bytes to the package checksum.
        if (!entry->Compressed && entry->DataSize != entry->FileSize) {
            AddProblem(problems, name + xNarrowString::Printf(": stored with %u bytes of data for a %u-byte file",
                                                              entry->DataSize, entry->FileSize));
            continue;
        }
        // OverLimit tells an announced size beyond the manifest's apart from data that simply
        // fails to unpack.
        if (!check.Finish()) {
            AddProblem(problems, name + (check.OverLimit()
                                             ? xNarrowString(": its compressed data announces more bytes than the manifest says")
                                             : xNarrowString(": the compressed data does not unpack")));
            continue;
        }
        // Stored entries already passed this check above, so only compressed data that unpacks to
        // another size fails here.
        if (check.Size() != entry->FileSize) {
            AddProblem(problems, name + xNarrowString::Printf(": unpacks to %llu bytes, the manifest says %u",
                                                              static_cast<unsigned long long>(check.Size()),
                                                              entry->FileSize));
            continue;
        }
        if (check.Crc() != entry->FileCrc)
            AddProblem(problems, name + xNarrowString::Printf(": CRC-32C is %u, the manifest says %u", check.Crc(),
                                                              entry->FileCrc));
        // Entry xxHash values are only compared when the header says the manifest carries them.
        if (header.HasHash && check.Xx() != entry->FileHash)
            AddProblem(problems, name + xNarrowString::Printf(": xxHash32 is %u, the manifest says %u", check.Xx(),
                                                              entry->FileHash));
        // Strong() is non-null only for entries with HasStrongHash.
        if (check.Strong() && check.Strong()->Finish() != entry->StrongHash)
            AddProblem(problems, name + ": its SHA-256 is not the one the signed index lists");
        // Entries that stopped at a continue are not counted, so `done` can end below the total.
        if (progress)
            progress(++done, uint32_t(byStart.Size()));
    }
    // The bytes after the last entry are fetched to finish the package checksum; with no entries,
    // the whole package is read here.
    if (packageHashable && position < header.TotalSize)
        packageHashable = FetchInPieces(fetch, position, header.TotalSize - position, piece, feed);
    if (!packageHashable) {
        AddProblem(problems, "the package's own checksum could not be checked");
    } else {
        if (crc != header.PackageCrc)
            AddProblem(problems, xNarrowString::Printf("the package's CRC-32C is %u, the manifest says %u", crc,
                                                       header.PackageCrc));
        if (header.HasHash && xx.Finish() != header.PackageHash)
            AddProblem(problems, xNarrowString::Printf("the package's xxHash32 is %u, the manifest says %u",
                                                       xx.Finish(), header.PackageHash));
    }
    return problems.Size() == problemsBefore;
}
