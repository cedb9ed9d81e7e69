/*
 * Writes and reads the signed per-version index. FormatVersionIndex emits the records in a fixed
 * order, leaving out chunk sizes and offsets that can be inferred; ParseVersionIndex accepts
 * records in any order, tracks which file line each chunk line follows, then sorts the entries by
 * byte order, refuses duplicate names and checks the chunks against their files with ChunksHold.
 * VersionIndex::Find relies on that sorting for its binary search.
 */
#include "Launcher/LauncherShared/Module/Package/VersionIndex.h"

#include "Launcher/LauncherShared/Module/Package/RecordLines.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr char kHeader[] = "korvane-index 1";

// Byte-order comparison used both for sorting in ParseVersionIndex and for Find, so the two agree;
// names hold no zero byte, so CStr covers each whole name.
bool Less(const xNarrowString& a, const xNarrowString& b)
{
    return std::strcmp(a.CStr(), b.CStr()) < 0;
}

void AppendBytes(xNarrowString& text, const char* kind, const IndexedBytes& bytes)
{
    // For example "manifest 1234 " followed by 64 lower-case hex digits, with no line break.
    text.AppendFormat("%s %llu %s", kind, static_cast<unsigned long long>(bytes.Size), FormatSha256(bytes.Sha256).CStr());
}

constexpr char kBase64Url[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The 32 bytes as 43 base64url characters (no padding): a chunk record is mostly its hash, and
// the index is fetched whole by every update.
std::string HashToBase64(const Sha256Digest& digest)
{
    // 32 bytes are 256 bits: 42 full characters take 252 of them and the 43rd carries the last 4
    // bits shifted left by 2, padded with zeros.
    std::string text;
    uint32_t bits = 0, held = 0;
    for (uint8_t byte : digest) {
        // Only the low held + 8 bits matter; bits shifted off the top are masked away by the & 63.
        bits = (bits << 8) | byte;
        held += 8;
        while (held >= 6) {
            held -= 6;
            text += kBase64Url[(bits >> held) & 63];
        }
    }
    if (held)
        text += kBase64Url[(bits << (6 - held)) & 63];
    return text;
}

bool HashFromBase64(const std::string& text, Sha256Digest& digest)
{
    // Only the 43-character form that HashToBase64 writes is accepted.
    if (text.size() != 43)
        return false;
    uint32_t bits = 0, held = 0;
    size_t out = 0;
    for (char c : text) {
        const char* at = std::strchr(kBase64Url, c);
        // strchr also finds the table's terminator, so a zero character has to be refused by hand.
        if (c == '\0' || !at)
            return false;
        bits = (bits << 6) | uint32_t(at - kBase64Url);
        held += 6;
        if (held >= 8) {
            held -= 8;
            digest[out++] = uint8_t(bits >> held);
        }
    }
    // 43 characters give 258 bits: 32 bytes are written and 2 bits remain, and requiring them zero
    // gives each digest a single spelling.
    return (bits & ((1u << held) - 1)) == 0;  // the last character's spare bits are zero
}

bool ReadDecimal(const std::string& text, uint64_t& out)
{
    // Up to 20 digits; the test before each step refuses any value that value * 10 + 9 could push
    // past 64 bits.
    if (text.empty() || text.size() > 20)
        return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9' || value > (UINT64_MAX - 9) / 10)
            return false;
        value = value * 10 + uint64_t(c - '0');
    }
    out = value;
    return true;
}

// "<size> <sha256 base64url>[ <packed>][ @<offset>]": the packed size only when it differs from
// the size, the offset only when the chunk does not follow the file's previous chunk record in
// the chunk file (`next`).
bool ReadChunk(const std::string& rest, uint64_t next, IndexedChunk& out)
{
    std::vector<std::string> fields;
    // Splitting at every blank keeps empty fields, so a doubled blank yields an empty field that
    // fails below.
    for (size_t start = 0; start <= rest.size();) {
        size_t blank = rest.find(' ', start);
        if (blank == std::string::npos)
            blank = rest.size();
        fields.push_back(rest.substr(start, blank - start));
        start = blank + 1;
    }
    // offset starts as next, the end of the file's previous chunk; packed then defaults to size.
    uint64_t size = 0, packed = 0, offset = next;
    if (fields.size() < 2 || fields.size() > 4 || !ReadDecimal(fields[0], size) || !HashFromBase64(fields[1], out.Sha256))
        return false;
    packed = size;
    size_t i = 2;
    // A third field without "@" is the packed size; on an empty field [0] reads the string's
    // terminator, so it too goes to ReadDecimal and is refused.
    if (i < fields.size() && fields[i][0] != '@' && !ReadDecimal(fields[i++], packed))
        return false;
    // Whatever remains must be one "@<offset>"; "4096 <hash> 1200 @0" gives size 4096, packed
    // 1200, offset 0.
    if (i < fields.size() && (fields[i][0] != '@' || !ReadDecimal(fields[i++].substr(1), offset)))
        return false;
    // UINT64_MAX is what next holds right after a file line, so the first chunk of each file must
    // carry its offset.
    if (i != fields.size() || size == 0 || size > kMaxIndexedChunk || packed == 0 || packed > size ||
        offset == UINT64_MAX)
        return false;
    out.Offset = offset;
    // Both narrowings are exact, since packed <= size <= kMaxIndexedChunk.
    out.Packed = uint32_t(packed);
    out.Size = uint32_t(size);
    return true;
}

// Every non-empty entry's chunks add up to it and lie inside the chunk file; none without one.
bool ChunksHold(const VersionIndex& index, xNarrowString& error)
{
    for (const VersionIndexEntry& entry : index.Entries) {
        // Chunk lines with no chunkfile line are refused; without a chunk file nothing else is
        // checked.
        if (!index.HasChunkFile && !entry.Chunks.empty())
            return error = "the index lists chunks but no chunk file", false;
        if (!index.HasChunkFile)
            continue;
        uint64_t total = 0;
        for (const IndexedChunk& chunk : entry.Chunks) {
            total += chunk.Size;
            // Packed is compared with the room left after Offset, so Offset + Packed is never
            // summed and cannot overflow.
            if (chunk.Offset > index.ChunkFile.Size || chunk.Packed > index.ChunkFile.Size - chunk.Offset)
                return error = "a chunk of " + entry.Name + " lies outside the chunk file", false;
        }
        // An entry of size 0 with no chunks passes; a non-empty entry without chunks fails here,
        // as does any other mismatch.
        if (total != entry.Bytes.Size)
            return error = "the chunks of " + entry.Name + " do not add up to its size", false;
    }
    return true;
}

// Reads "<size> <sha256>" from the front of `rest`, leaving what follows (after one blank).
bool ReadBytes(std::string& rest, IndexedBytes& out, bool nameFollows)
{
    size_t blank = rest.find(' ');
    // The size must be 1 to 20 characters before the first blank.
    if (blank == 0 || blank == std::string::npos || blank > 20)
        return false;
    uint64_t size = 0;
    for (size_t i = 0; i < blank; ++i) {
        if (rest[i] < '0' || rest[i] > '9' || size > (UINT64_MAX - 9) / 10)
            return false;
        size = size * 10 + uint64_t(rest[i] - '0');
    }
    std::string hash = rest.substr(blank + 1, 64);
    // Colons are refused because ParseSha256 would skip them; exactly 64 hex digits are required
    // here.
    if (hash.size() != 64 || hash.find(':') != std::string::npos ||
        !ParseSha256(xNarrowString(hash.c_str()), out.Sha256))
        return false;
    out.Size = size;
    size_t after = blank + 1 + 64;
    if (nameFollows) {
        // For a file line a blank must follow the hash and the rest becomes the name; "file 3
        // <hash> " leaves an empty name, which the caller refuses.
        if (after >= rest.size() || rest[after] != ' ')
            return false;
        rest = rest.substr(after + 1);
    } else if (after != rest.size()) {
        return false;
    }
    return true;
}

bool HasControlCharacters(const std::string& text)
{
    // Bytes 0x80 and above pass, so UTF-8 names are kept.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

}  // namespace

const VersionIndexEntry* VersionIndex::Find(const xNarrowString& name) const
{
    // Binary search over Entries, which holds only because ParseVersionIndex sorted them with the
    // same Less.
    const VersionIndexEntry* found = std::lower_bound(
        Entries.begin(), Entries.end(), name, [](const VersionIndexEntry& e, const xNarrowString& n) { return Less(e.Name, n); });
    if (found != Entries.end() && std::strcmp(found->Name.CStr(), name.CStr()) == 0)
        return found;
    return nullptr;
}

xNarrowString FormatVersionIndex(const VersionIndex& index)
{
    // Output order is header, version, manifest, package, the chunkfile line when there is one,
    // then each file line followed by its chunks; every line ends in "\n".
    xNarrowString text(kHeader);
    text += "\nversion " + index.Version + "\n";
    AppendBytes(text, "manifest", index.Manifest);
    text += "\n";
    AppendBytes(text, "package", index.Package);
    text += "\n";
    if (index.HasChunkFile) {
        AppendBytes(text, "chunkfile", index.ChunkFile);
        text += "\n";
    }
    for (const VersionIndexEntry& entry : index.Entries) {
        AppendBytes(text, "file", entry.Bytes);
        text += " " + entry.Name + "\n";
        // Starting at UINT64_MAX makes the first chunk of each file always write its offset, which
        // ReadChunk requires.
        uint64_t next = UINT64_MAX;
        for (const IndexedChunk& chunk : entry.Chunks) {
            text.AppendFormat("chunk %u %s", chunk.Size, HashToBase64(chunk.Sha256).c_str());
            if (chunk.Packed != chunk.Size)
                text.AppendFormat(" %u", chunk.Packed);
            if (chunk.Offset != next)
                text.AppendFormat(" @%llu", static_cast<unsigned long long>(chunk.Offset));
            text += "\n";
            // A chunk starting where this one ends in the chunk file can then leave out its
            // offset.
            next = chunk.Offset + chunk.Packed;
        }
    }
    return text;
}

bool ParseVersionIndex(const uint8_t* text, size_t size, VersionIndex& out, xNarrowString& error)
{
    // Reset first, so out keeps nothing from an earlier index.
    out = VersionIndex();
    std::string all(reinterpret_cast<const char*>(text), size);
    // A zero byte would cut the CStr-based names and comparisons short.
    if (all.find('\0') != std::string::npos)
        return error = "the index holds a zero byte", false;
    bool version = false, manifest = false, package = false;
    bool afterFile = false;  // a chunk line belongs to the file line before it
    uint64_t nextChunk = UINT64_MAX;  // where a chunk record without an offset lies
    size_t lineNumber = 0;
    for (const std::string& line : SplitLines(all)) {
        ++lineNumber;
        if (lineNumber == 1) {
            // The first line must match exactly; a trailing "\r" is enough to refuse the text.
            if (line != kHeader)
                return error = "not a version index (its first line is not \"korvane-index 1\")", false;
            continue;
        }
        size_t blank = line.find(' ');
        std::string kind = line.substr(0, blank);
        std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        // Kinds not handled below leave good true and are skipped.
        bool good = true;
        if (kind == "version") {
            // A second version line is refused, as is an empty version.
            good = !version && !rest.empty() && !HasControlCharacters(rest);
            out.Version = xNarrowString(rest.c_str());
            version = true;
        } else if (kind == "manifest") {
            good = !manifest && ReadBytes(rest, out.Manifest, false);
            manifest = true;
        } else if (kind == "package") {
            good = !package && ReadBytes(rest, out.Package, false);
            package = true;
        } else if (kind == "file") {
            VersionIndexEntry entry;
            // On success ReadBytes leaves only the name in rest; a failed entry is still pushed,
            // but the loop returns below before it is used.
            good = ReadBytes(rest, entry.Bytes, true) && !rest.empty() && !HasControlCharacters(rest);
            entry.Name = xNarrowString(rest.c_str());
            out.Entries.PushBack(std::move(entry));
        } else if (kind == "chunkfile") {
            good = !out.HasChunkFile && ReadBytes(rest, out.ChunkFile, false);
            out.HasChunkFile = true;
        } else if (kind == "chunk") {
            IndexedChunk chunk;
            // afterFile is only true once a file line has pushed an entry, so the last entry
            // exists.
            good = afterFile && ReadChunk(rest, nextChunk, chunk);
            if (good) {
                out.Entries[out.Entries.Size() - 1].Chunks.push_back(chunk);
                nextChunk = chunk.Offset + chunk.Packed;
            }
        }
        // Updated after the record is handled: a file line opens a run of chunk lines and restarts
        // the offset chain at UINT64_MAX, and any other kind but chunk, unknown kinds included,
        // closes the run.
        if (kind == "file") {
            afterFile = true;
            nextChunk = UINT64_MAX;
        }
        else if (kind != "chunk")
            afterFile = false;
        if (!good)
            return error = xNarrowString::Printf("line %u of the index is malformed or repeated", unsigned(lineNumber)),
                   false;
    }
    // Only an empty text has no lines; a bare header passes this test and fails the next.
    if (lineNumber == 0)
        return error = "the index is empty", false;
    if (!version || !manifest || !package)
        return error = "the index lacks its version, manifest or package line", false;
    // Sorting makes duplicate names adjacent for the loop below and gives Find its order.
    std::sort(out.Entries.begin(), out.Entries.end(),
              [](const VersionIndexEntry& a, const VersionIndexEntry& b) { return Less(a.Name, b.Name); });
    for (size_t i = 1; i < out.Entries.Size(); ++i)
        if (std::strcmp(out.Entries[i - 1].Name.CStr(), out.Entries[i].Name.CStr()) == 0)
            return error = "the index names " + out.Entries[i].Name + " twice", false;
    return ChunksHold(out, error);
}
