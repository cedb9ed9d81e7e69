#include "Tools/Publishing/PackageVerifier.h"

#include "Launcher/LauncherShared/Module/Package/Checksum.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86Stream.h"
#include "Launcher/LauncherShared/Module/Package/ManifestFile.h"
#include "Launcher/LauncherShared/Module/Package/XmlNesting.h"

#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

bool ReadNumber(rapidxml::xml_node<>* node, const char* name, bool exactCase, uint32_t& value, bool& present,
                xNarrowString& error)
{
    rapidxml::xml_attribute<>* attribute = node->first_attribute(name, 0, exactCase);
    present = attribute != nullptr;
    if (!attribute)
        return true;
    const char* text = attribute->value();
    size_t length = attribute->value_size();
    uint64_t number = 0;
    bool ok = length > 0;
    for (size_t i = 0; i < length && ok; ++i) {
        ok = text[i] >= '0' && text[i] <= '9';
        number = number * 10 + uint64_t(text[i] - '0');
        ok = ok && number <= 0xFFFFFFFFull;
    }
    if (!ok) {
        error = xNarrowString::Printf("attribute %s=\"", name) + xNarrowString(text, text + length) +
                "\" is not a 32-bit decimal number";
        return false;
    }
    value = uint32_t(number);
    return true;
}

bool ReadRequired(rapidxml::xml_node<>* node, const char* name, uint32_t& value, xNarrowString& error)
{
    bool present = false;
    if (!ReadNumber(node, name, false, value, present, error))
        return false;
    if (!present) {
        error = xNarrowString::Printf("attribute %s is missing", name);
        return false;
    }
    return true;
}

bool ParseFileElement(rapidxml::xml_node<>* node, bool withXx, PackageEntryRecord& entry, xNarrowString& error)
{
    rapidxml::xml_attribute<>* name = node->first_attribute("name", 0, false);
    if (!name) {
        error = "a file element has no name";
        return false;
    }
    entry.Name = xNarrowString(name->value(), name->value() + name->value_size());
    uint32_t compressed = 0;
    bool hasXx = false;
    if (!ReadRequired(node, "origSize", entry.OrigSize, error) ||
        !ReadRequired(node, "origCRC32C", entry.OrigCrc32c, error) ||
        !ReadRequired(node, "startPos", entry.StartPos, error) ||
        !ReadRequired(node, "dataSize", entry.DataSize, error) ||
        !ReadRequired(node, "bCompressed", compressed, error) ||
        !ReadNumber(node, "xx", true, entry.OrigXx, hasXx, error)) {
        error = entry.Name + ": " + error;
        return false;
    }
    entry.Compressed = compressed != 0;
    if (withXx != hasXx) {
        error = entry.Name + (withXx ? ": has no xx attribute while the package has one"
                                     : ": has an xx attribute while the package has none");
        return false;
    }
    return true;
}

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
    for (uint64_t offset = 0; offset < length;) {
        uint64_t count = length - offset < kVerifyPiece ? length - offset : kVerifyPiece;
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
    explicit EntryCheck(const PackageEntryRecord& entry)
    {
        if (entry.Compressed)
            Decoder_ = std::make_unique<Lzma86StreamDecoder>(
                [this](const uint8_t* data, size_t size) {
                    Take(data, size);
                    return true;
                },
                entry.OrigSize);
    }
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

private:
    void Take(const uint8_t* data, size_t size)
    {
        Size_ += size;
        Crc_ = Crc32c(data, size, Crc_);
        Xx_.Update(data, size);
    }

    std::unique_ptr<Lzma86StreamDecoder> Decoder_;
    bool Failed_ = false;
    uint64_t Size_ = 0;
    uint32_t Crc_ = 0;
    XxHash32Stream Xx_;
};

}  // namespace

bool ParseManifestXml(const char* text, size_t length, PackageSummary& summary, xNarrowString& error)
{
    summary = PackageSummary();
    if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) {
        text += 3;
        length -= 3;
    }
    AlignedVector<char> copy;
    copy.Resize(length + 1);
    if (length)
        std::memcpy(copy.Data(), text, length);
    // The XML reader descends once per nested element: a deep enough document would end it.
    if (XmlNestsDeeperThan(copy.Data(), 256)) {
        error = "the manifest is not well-formed XML: elements nested too deeply";
        return false;
    }
    rapidxml::xml_document<> document;
    try {
        document.parse<0>(copy.Data());
    } catch (const rapidxml::parse_error& failure) {
        error = xNarrowString("the manifest is not well-formed XML: ") + failure.what();
        return false;
    }
    rapidxml::xml_node<>* root = document.first_node();
    if (!root) {
        error = "the manifest has no root element";
        return false;
    }
    bool rootHasXx = false;
    if (!ReadRequired(root, "totalSize", summary.TotalSize, error) ||
        !ReadRequired(root, "crc32c", summary.Crc32c, error) ||
        !ReadNumber(root, "xx", true, summary.Xx, rootHasXx, error)) {
        error = xNarrowString("root element: ") + error;
        return false;
    }
    summary.HasXx = rootHasXx;
    for (rapidxml::xml_node<>* node = root->first_node("file", 0, false); node;
         node = node->next_sibling("file", 0, false)) {
        PackageEntryRecord entry;
        if (!ParseFileElement(node, summary.HasXx, entry, error))
            return false;
        summary.Entries.PushBack(std::move(entry));
    }
    return true;
}

bool ReadManifestFile(const ByteVector& file, PackageSummary& summary, xNarrowString& error, uint64_t limit)
{
    ByteVector xml;
    ManifestLoad load = UnpackManifest(file.Data(), file.Size(), limit, xml);
    if (load == ManifestLoad::Unusable) {
        error = xNarrowString::Printf("the manifest unpacks to more than %llu bytes", static_cast<unsigned long long>(limit));
        return false;
    }
    if (load != ManifestLoad::Loaded) {
        error = "the manifest is not a valid Lzma86 stream";
        return false;
    }
    return ParseManifestXml(reinterpret_cast<const char*>(xml.Data()), xml.Size() - 1, summary, error);
}

bool VerifyPublishedPackage(const PackageSummary& manifest, int64_t packageSize, const PackageRangeFetcher& fetch,
                            xNarrowStringList& problems, const VerifyProgress& progress)
{
    size_t problemsBefore = problems.Size();
    if (packageSize < 0)
        AddProblem(problems, "the server does not report the package's size");
    else if (uint64_t(packageSize) != manifest.TotalSize)
        AddProblem(problems, xNarrowString::Printf("the package has %lld bytes, the manifest says %u",
                                                   static_cast<long long>(packageSize), manifest.TotalSize));

    AlignedVector<const PackageEntryRecord*> byName;
    for (const PackageEntryRecord& entry : manifest.Entries) {
        xNarrowString nameError;
        if (!IsValidPackageName(entry.Name, nameError))
            AddProblem(problems, nameError);
        byName.PushBack(&entry);
    }
    std::sort(byName.begin(), byName.end(), [](const PackageEntryRecord* a, const PackageEntryRecord* b) {
        return a->Name.CompareNoCase(b->Name) < 0;
    });
    for (size_t i = 1; i < byName.Size(); ++i)
        if (byName[i - 1]->Name.CompareNoCase(byName[i]->Name) == 0)
            AddProblem(problems, xNarrowString("listed twice (letter case ignored): ") + byName[i]->Name);

    // Walk the package from its start so that the whole-package checksum needs no extra fetch.
    AlignedVector<const PackageEntryRecord*> byStart;
    for (const PackageEntryRecord& entry : manifest.Entries)
        byStart.PushBack(&entry);
    std::stable_sort(byStart.begin(), byStart.end(), [](const PackageEntryRecord* a, const PackageEntryRecord* b) {
        return a->StartPos < b->StartPos;
    });

    bool packageHashable = true;
    uint64_t position = 0;
    uint32_t crc = 0;
    XxHash32Stream xx;
    auto feed = [&](const ByteVector& bytes) {
        crc = Crc32c(bytes.Data(), bytes.Size(), crc);
        if (manifest.HasXx)
            xx.Update(bytes.Data(), bytes.Size());
        position += bytes.Size();
    };

    ByteVector piece;
    uint32_t done = 0;
    for (const PackageEntryRecord* entry : byStart) {
        const xNarrowString& name = entry->Name;
        uint64_t end = uint64_t(entry->StartPos) + entry->DataSize;
        if (end > manifest.TotalSize) {
            AddProblem(problems, name + xNarrowString::Printf(": bytes %u-%llu lie outside the package", entry->StartPos,
                                                              static_cast<unsigned long long>(end)));
            packageHashable = false;
            continue;
        }
        if (entry->StartPos < position) {
            AddProblem(problems, name + ": overlaps the entry before it");
            packageHashable = false;
        } else if (entry->StartPos > position && packageHashable) {
            packageHashable = FetchInPieces(fetch, position, entry->StartPos - position, piece, feed);
        }
        bool sequential = packageHashable && entry->StartPos == position;
        EntryCheck check(*entry);
        if (!FetchInPieces(fetch, entry->StartPos, entry->DataSize, piece, [&](const ByteVector& bytes) {
                if (sequential)
                    feed(bytes);
                check.Feed(bytes.Data(), bytes.Size());
            })) {
            AddProblem(problems, name + ": its bytes could not be fetched");
            packageHashable = false;
            continue;
        }
        if (!entry->Compressed && entry->DataSize != entry->OrigSize) {
            AddProblem(problems, name + xNarrowString::Printf(": stored with %u bytes of data for a %u-byte file",
                                                              entry->DataSize, entry->OrigSize));
            continue;
        }
        if (!check.Finish()) {
            AddProblem(problems, name + (check.OverLimit() ? xNarrowString(": its compressed data announces more bytes "
                                                                           "than the manifest says")
                                                           : xNarrowString(": the compressed data does not unpack")));
            continue;
        }
        if (check.Size() != entry->OrigSize) {
            AddProblem(problems, name + xNarrowString::Printf(": unpacks to %llu bytes, the manifest says %u",
                                                              static_cast<unsigned long long>(check.Size()),
                                                              entry->OrigSize));
            continue;
        }
        if (check.Crc() != entry->OrigCrc32c)
            AddProblem(problems, name + xNarrowString::Printf(": CRC-32C is %u, the manifest says %u", check.Crc(),
                                                              entry->OrigCrc32c));
        if (manifest.HasXx && check.Xx() != entry->OrigXx)
            AddProblem(problems, name + xNarrowString::Printf(": xxHash32 is %u, the manifest says %u", check.Xx(),
                                                              entry->OrigXx));
        if (progress)
            progress(++done, uint32_t(byStart.Size()));
    }
    if (packageHashable && position < manifest.TotalSize)
        packageHashable = FetchInPieces(fetch, position, manifest.TotalSize - position, piece, feed);
    if (!packageHashable) {
        AddProblem(problems, "the package's own checksum could not be checked");
    } else {
        if (crc != manifest.Crc32c)
            AddProblem(problems, xNarrowString::Printf("the package's CRC-32C is %u, the manifest says %u", crc,
                                                       manifest.Crc32c));
        if (manifest.HasXx && xx.Finish() != manifest.Xx)
            AddProblem(problems, xNarrowString::Printf("the package's xxHash32 is %u, the manifest says %u",
                                                       xx.Finish(), manifest.Xx));
    }
    return problems.Size() == problemsBefore;
}
