/*
 * Writes and reads the text record of an unfinished package fetch: a heading line, then one line
 * each for size, checksum and validator, then one "part" line per part. FormatResumeRecord writes
 * the text that ParseResumeRecord reads back, and parsing refuses anything out of that shape.
 * LoadResumeRecord reads the file with a 64 KiB limit and parses it, and SaveResumeRecord writes
 * it through a StagedFile. Before a parsed record is reused, RecordFitsPackage compares it with
 * the manifest's digest.
 */
#include "Launcher/LauncherShared/Module/Update/PackageResume.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/StagedFile.h"
#include "Launcher/LauncherShared/Module/Update/SignedIndex.h"

#include <cinttypes>
#include <cstdio>
#include <sstream>

namespace {

constexpr char kHeading[] = "KorvaneResume 1";
constexpr size_t kLongestValidator = 200;
constexpr uint64_t kLongestRecord = 64 * 1024;

// Accepts only 1 to 200 bytes of printable ASCII (0x20 to 0x7E), so the value cannot carry a CR or
// LF into a request header.
bool HeaderSafe(const std::string& value)
{
    if (value.empty() || value.size() > kLongestValidator)
        return false;
    for (unsigned char c : value)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

bool ReadNumber(std::istringstream& in, uint64_t& value)
{
    std::string word;
    // Only digits, at most 20 of them; this refuses a sign or spaces that strtoull would take.
    // Twenty digits can still exceed 2^64-1, and strtoull reports that through ERANGE, which the
    // errno check catches.
    if (!(in >> word) || word.empty() || word.size() > 20 || word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    unsigned long long parsed = std::strtoull(word.c_str(), nullptr, 10);
    if (errno != 0)
        return false;
    value = parsed;
    return true;
}

bool ReadHex32(std::istringstream& in, uint32_t& value)
{
    std::string word;
    // Exactly "0x" and eight lowercase hex digits, the form Hex32 writes. Eight digits always fit
    // 32 bits, so no overflow check is needed.
    if (!(in >> word) || word.size() != 10 || word.compare(0, 2, "0x") != 0 ||
        word.find_first_not_of("0123456789abcdef", 2) != std::string::npos)
        return false;
    value = uint32_t(std::strtoul(word.c_str() + 2, nullptr, 16));
    return true;
}

std::string Hex32(uint32_t value)
{
    char text[16];
    // Zero padding keeps the width fixed, for example 0xab is written as "0x000000ab" (10
    // characters), which ReadHex32 requires.
    std::snprintf(text, sizeof(text), "0x%08" PRIx32, value);
    return text;
}

}  // namespace

uint64_t ResumeRecord::KeptBytes() const
{
    uint64_t kept = 0;
    for (const ResumePart& part : Parts)
        kept += part.Kept;
    return kept;
}

std::string FormatResumeRecord(const ResumeRecord& record)
{
    std::string text = std::string(kHeading) + "\n";
    text += "size " + std::to_string(record.Package.Size) + "\n";
    text += record.Package.HasHash ? "xxhash32 " + Hex32(record.Package.Hash) + "\n"
                                   : "crc32c " + Hex32(record.Package.Crc) + "\n";
    text += "validator " + record.Validator + "\n";
    for (const ResumePart& part : record.Parts)
        text += "part " + std::to_string(part.Start) + " " + std::to_string(part.End) + " " + std::to_string(part.Kept) +
                " " + Hex32(part.Crc) + "\n";
    return text;
}

bool ParseResumeRecord(const std::string& text, ResumeRecord& record)
{
    // Starts from an empty record so that nothing from the caller's earlier contents mixes with
    // what is parsed.
    record = ResumeRecord();
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kHeading)
        return false;
    // Each of these keys is taken once; a second line with the same key falls to the final else
    // and the parse fails.
    bool sized = false, summed = false, validated = false;
    uint64_t next = 0;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string key;
        in >> key;
        // "part" lines are taken only after "size", so each End can be checked against the package
        // size.
        if (key == "size" && !sized) {
            sized = ReadNumber(in, record.Package.Size);
            if (!sized)
                return false;
        } else if ((key == "crc32c" || key == "xxhash32") && !summed) {
            record.Package.HasHash = key == "xxhash32";
            summed = ReadHex32(in, record.Package.HasHash ? record.Package.Hash : record.Package.Crc);
            if (!summed)
                return false;
        } else if (key == "validator" && !validated) {
            // Keeps everything after "validator " (10 characters) verbatim, spaces included,
            // because a date validator has spaces that >> would split.
            record.Validator = line.size() > 10 ? line.substr(10) : std::string();
            validated = HeaderSafe(record.Validator);
            if (!validated)
                return false;
        } else if (key == "part" && sized) {
            ResumePart part;
            // Parts must follow on from each other starting at 0. For a size of 100, the parts
            // [0,40) and [40,100) pass, but [0,40) followed by [50,100) fails. Kept may not exceed
            // the part's length.
            if (!ReadNumber(in, part.Start) || !ReadNumber(in, part.End) || !ReadNumber(in, part.Kept) ||
                !ReadHex32(in, part.Crc) || part.Start != next || part.End <= part.Start ||
                part.End > record.Package.Size || part.Kept > part.End - part.Start)
                return false;
            next = part.End;
            record.Parts.PushBack(part);
        } else {
            return false;
        }
    }
    // The last part must end exactly at the size, so the parts cover the whole package.
    return sized && summed && validated && !record.Parts.IsEmpty() && next == record.Package.Size;
}

std::string IfRangeValidator(const std::string& etag, const std::string& lastModified)
{
    // HeaderSafe has already made sure the value is non-empty before front() is called. A weak
    // "W/..." tag fails the quote test, and a lone '"' fails the size check.
    if (HeaderSafe(etag) && etag.front() == '"' && etag.back() == '"' && etag.size() >= 2)
        return etag;
    if (HeaderSafe(lastModified))
        return lastModified;
    return std::string();
}

bool RecordFitsPackage(const ResumeRecord& record, const FileDigest& digest)
{
    // Compares the hash or the CRC according to the digest's HasHash, then repeats the parse-time
    // rules for records built in memory.
    if (record.Package.Size != digest.Size || record.Package.HasHash != digest.HasHash ||
        (digest.HasHash ? record.Package.Hash != digest.Hash : record.Package.Crc != digest.Crc))
        return false;
    if (record.Validator.empty() || record.Parts.IsEmpty())
        return false;
    uint64_t next = 0;
    for (const ResumePart& part : record.Parts) {
        if (part.Start != next || part.End <= part.Start || part.Kept > part.End - part.Start)
            return false;
        next = part.End;
    }
    return next == digest.Size;
}

bool LoadResumeRecord(const xString& recordPath, ResumeRecord& record)
{
    ByteVector bytes;
    // A link at the record path counts as no record.
    if (GetFileSystem().IsLink(recordPath) || !ReadSmallFile(recordPath, kLongestRecord, bytes))
        return false;
    return ParseResumeRecord(std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size()), record);
}

bool SaveResumeRecord(const xString& recordPath, const ResumeRecord& record)
{
    const std::string text = FormatResumeRecord(record);
    StagedFile file;
    // Commit runs only after the whole text was written.
    return file.Create(recordPath, recordPath + u".td", ShareRead) &&
           file.File()->Write(text.data(), int64_t(text.size())) && file.Commit();
}
