/*
 * Parses manifest XML with rapidxml into a PackageManifest in one of two modes: the launcher's,
 * which tolerates and logs, and the strict one, which refuses at the first broken rule.
 * ReadManifestText skips a byte-order mark, rejects deep nesting, parses in place and hands the
 * document to ManifestXmlReader. That reader finds the root element, reads its header attributes
 * and then each "file" child. Every refusal passes through Refuse or Malformed, which fill the
 * caller's error string and log only in launcher mode. ReadManifestFile puts UnpackManifest in
 * front of this path and maps its outcomes onto ManifestFileRead.
 */
#include "Launcher/LauncherShared/Module/Package/ManifestReader.h"

#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/Package/EntryNames.h"
#include "Launcher/LauncherShared/Module/Package/ManifestFile.h"
#include "Launcher/LauncherShared/Module/Package/ServerText.h"
#include "Launcher/LauncherShared/Module/Package/XmlNesting.h"

#include <rapidxml/rapidxml.hpp>

#include <vector>

namespace {

using Node = rapidxml::xml_node<>;
using Attribute = rapidxml::xml_attribute<>;

// Compares a sized name with a zero-terminated one, ignoring ASCII case, and requires equal
// lengths: "TotalSize" matches "totalSize" but "totalSizes" does not.
bool NameEquals(const char* name, size_t size, const char* wanted)
{
    size_t i = 0;
    for (; i < size && wanted[i]; ++i) {
        char a = name[i], b = wanted[i];
        if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    // The loop ends when either string runs out, and a match needs both to end at the same point.
    return i == size && wanted[i] == 0;
}

Attribute* FindAttribute(Node* node, const char* name)
{
    // When an attribute repeats under different cases, the first one in document order wins.
    for (Attribute* a = node->first_attribute(); a; a = a->next_attribute())
        if (NameEquals(a->name(), a->name_size(), name))
            return a;
    return nullptr;
}

// "xx" counts only in exactly this spelling.
Attribute* FindHashAttribute(Node* node)
{
    // Unlike FindAttribute, this does not accept "XX" or "Xx" as the hash attribute.
    for (Attribute* a = node->first_attribute(); a; a = a->next_attribute())
        if (a->name_size() == 2 && a->name()[0] == 'x' && a->name()[1] == 'x')
            return a;
    return nullptr;
}

xNarrowString ValueOf(const Attribute* attribute)
{
    return xNarrowString(attribute->value(), attribute->value() + attribute->value_size());
}

// One reading of one document: the mode's rules and where a refusal goes.
class ManifestXmlReader
{
public:
    // Error_ refers to the caller's string, which must outlive the reader.
    ManifestXmlReader(ManifestReading reading, xNarrowString& error) : Strict_(reading == ManifestReading::Strict), Error_(error) {}

    // A document that is XML but no manifest.
    bool Refuse(const char* reason)
    {
        // Launcher mode logs the reason; strict mode only records it.
        if (!Strict_)
            KLOG_ERROR("Manifest refused: %s", reason);
        Error_ = reason;
        return false;
    }

    bool Malformed(const char* reason)
    {
        if (!Strict_)
            KLOG_ERROR("Manifest is not well-formed XML: %s", reason);
        Error_ = xNarrowString("the manifest is not well-formed XML: ") + reason;
        return false;
    }

    bool Read(Node* document, PackageManifest& manifest)
    {
        // Skips the declaration, comments and any other non-element nodes that come before the
        // root.
        Node* root = document->first_node();
        while (root && root->type() != rapidxml::node_element)
            root = root->next_sibling();
        // Zero bytes, an error page or an empty document are not an empty client: without a root
        // element that carries the package's size and checksum there is no manifest.
        if (!root)
            return Refuse("the manifest has no root element");
        if (!ReadHeader(root, manifest.Header))
            return false;
        for (Node* node = root->first_node(); node; node = node->next_sibling()) {
            // Children that are not elements named "file" (in any case) are passed over without a
            // message.
            if (node->type() != rapidxml::node_element || !NameEquals(node->name(), node->name_size(), "file"))
                continue;
            PackageEntry entry;
            // A bad entry stops strict reading at once; launcher reading goes on and counts it in
            // LeftOut.
            if (ReadEntry(node, manifest.Header.HasHash, entry))
                manifest.Entries.PushBack(std::move(entry));
            else if (Strict_)
                return false;
            else
                ++manifest.LeftOut;
        }
        // Every published client has files: a manifest that lists none it could install is a
        // damaged or foreign document, never a client that matches.
        if (manifest.Entries.IsEmpty())
            return Refuse("the manifest lists no usable file");
        return true;
    }

private:
    // Strict: digits only, at least one, below 2^32.
    bool Number(const Attribute* attribute, const char* name, uint32_t& value)
    {
        // The launcher reads numbers leniently, so "12abc" gives 12, and Number never fails in
        // this mode.
        if (!Strict_) {
            value = ReadManifestNumber(attribute->value());
            return true;
        }
        const char* text = attribute->value();
        const size_t length = attribute->value_size();
        uint64_t number = 0;
        bool ok = length > 0;
        // The running value is checked after every digit, so "4294967296" fails on its last digit
        // and the value stays small. An empty value or "+5" fails as well.
        for (size_t i = 0; i < length && ok; ++i) {
            ok = text[i] >= '0' && text[i] <= '9';
            number = number * 10 + uint64_t(text[i] - '0');
            ok = ok && number <= 0xFFFFFFFFull;
        }
        if (!ok) {
            Error_ = xNarrowString::Printf("attribute %s=\"", name) + ValueOf(attribute) +
                     "\" is not a 32-bit decimal number";
            return false;
        }
        value = uint32_t(number);
        return true;
    }

    bool ReadHeader(Node* root, ManifestHeader& header)
    {
        // The table fixes the order, totalSize before crc32c, so a root that lacks both reports
        // totalSize.
        struct Field
        {
            const char* Name;
            uint32_t* Value;
        } const fields[] = {{"totalSize", &header.TotalSize}, {"crc32c", &header.PackageCrc}};
        for (const Field& field : fields) {
            Attribute* attribute = FindAttribute(root, field.Name);
            if (!attribute)
                return Refuse(xNarrowString::Printf("root element: attribute %s is missing", field.Name).Begin());
            // Number has already written the attribute's text into Error_; the prefix says where
            // it was found.
            if (attribute && !Number(attribute, field.Name, *field.Value)) {
                Error_ = "root element: " + Error_;
                return false;
            }
        }
        Attribute* hash = FindHashAttribute(root);
        // HasHash comes from the attribute's presence alone, set before its value is checked.
        header.HasHash = hash != nullptr;
        if (hash && !Number(hash, "xx", header.PackageHash)) {
            Error_ = "root element: " + Error_;
            return false;
        }
        return true;
    }

    // False when the entry is left out (launcher, with a log line) or refused (strict).
    bool ReadEntry(Node* node, bool rootHasHash, PackageEntry& entry)
    {
        static const char* const kRequired[] = {"name", "origSize", "origCRC32C", "startPos", "dataSize", "bCompressed"};
        // All six attributes are looked up before any is checked, so the name can label the
        // message for the first one missing in kRequired order.
        Attribute* found[6] = {};
        for (int i = 0; i < 6; ++i)
            found[i] = FindAttribute(node, kRequired[i]);
        const xNarrowString name = found[0] ? ValueOf(found[0]) : xNarrowString("(unnamed)");
        for (int i = 0; i < 6; ++i) {
            if (found[i])
                continue;
            if (!Strict_)
                KLOG_ERROR("Refused manifest entry %s: no attribute %s", EscapeServerText(name).Begin(), kRequired[i]);
            else if (i == 0)
                Error_ = "a file element has no name";
            else
                Error_ = name + xNarrowString::Printf(": attribute %s is missing", kRequired[i]);
            return false;
        }
        if (Strict_ && !IsValidUtf8(name.Begin(), name.Length())) {
            Error_ = name + ": the name is not valid UTF-8";
            return false;
        }
        entry.Name = Utf8ToUtf16(name);
        // values[i - 1] pairs with found[i], because found[0] is the name read above.
        uint32_t* const values[] = {&entry.FileSize, &entry.FileCrc, &entry.Start, &entry.DataSize, &entry.Compressed};
        for (int i = 1; i < 6; ++i) {
            if (!Number(found[i], kRequired[i], *values[i - 1])) {
                Error_ = name + ": " + Error_;
                return false;
            }
        }
        Attribute* hash = FindHashAttribute(node);
        entry.HasHash = hash != nullptr;
        if (hash && !Number(hash, "xx", entry.FileHash)) {
            Error_ = name + ": " + Error_;
            return false;
        }
        // In strict mode every entry must agree with the root on whether "xx" is present.
        if (Strict_ && entry.HasHash != rootHasHash) {
            Error_ = name + (rootHasHash ? ": has no xx attribute while the package has one"
                                         : ": has an xx attribute while the package has none");
            return false;
        }
        return true;
    }

    bool Strict_;
    xNarrowString& Error_;
};

}  // namespace

uint32_t ReadManifestNumber(const char* text)
{
    // A null pointer gives 0, the same as text with no digits.
    if (!text)
        return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    uint64_t value = 0;
    bool overflow = false;
    bool digits = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        digits = true;
        value = value * 10 + uint64_t(*p - '0');
        // Clamping keeps the value within 32 bits while any further digits are read, so
        // "99999999999" returns 4294967295.
        if (value > 0xFFFFFFFFull) {
            overflow = true;
            value = 0xFFFFFFFFull;
        }
    }
    // Text with no digits, such as "-" or "abc", gives 0 whatever its sign. "-1" reaches the
    // negation below and gives 4294967295.
    if (!digits)
        return 0;
    if (overflow)
        return 0xFFFFFFFFu;
    // As the C library's unsigned reading does: a minus sign negates modulo 2^32.
    return negative ? uint32_t(0u - uint32_t(value)) : uint32_t(value);
}

bool ReadManifestXml(const uint8_t* bytes, size_t size, ManifestReading reading, PackageManifest& manifest,
                     xNarrowString& error)
{
    // rapidxml parses in place and needs a terminating zero, so the bytes are copied and a zero is
    // appended.
    std::vector<char> text(bytes, bytes + size);
    text.push_back(0);
    return ReadManifestText(text.data(), size, reading, manifest, error);
}

bool ReadManifestText(char* text, size_t size, ManifestReading reading, PackageManifest& manifest,
                      xNarrowString& error)
{
    manifest = PackageManifest();
    error.Clear();
    // The mark is skipped by moving the pointer past its three bytes, and parsing starts after it.
    if (size >= 3 && uint8_t(text[0]) == 0xEF && uint8_t(text[1]) == 0xBB && uint8_t(text[2]) == 0xBF)
        text += 3;
    ManifestXmlReader reader(reading, error);
    // The raw text is checked before parsing because rapidxml recurses once per level, and a
    // deeply nested document could exhaust the stack.
    if (XmlNestsDeeperThan(text, kManifestNestingLimit))
        return reader.Malformed("elements nested too deeply");
    rapidxml::xml_document<> document;
    try {
        // Parse flags 0 select rapidxml's default parsing; a parse_error is the only failure
        // caught here.
        document.parse<0>(text);
    } catch (const rapidxml::parse_error& failure) {
        return reader.Malformed(failure.what());
    }
    if (reader.Read(&document, manifest))
        return true;
    // Resetting the manifest after a refusal leaves no partial header or entries behind.
    manifest = PackageManifest();
    return false;
}

ManifestFileRead ReadManifestFile(const uint8_t* packed, size_t size, ManifestReading reading,
                                  PackageManifest& manifest, xNarrowString& error, uint64_t limit)
{
    manifest = PackageManifest();
    ByteVector xml;
    ManifestLoad unpacked = UnpackManifest(packed, size, limit, xml);
    // UnpackManifest gives Unusable only for a header that announces more than the limit, so this
    // is reported as Malformed with the limit rather than as a bad stream.
    if (unpacked == ManifestLoad::Unusable) {
        error = xNarrowString::Printf("the manifest unpacks to more than %llu bytes", static_cast<unsigned long long>(limit));
        return ManifestFileRead::Malformed;
    }
    if (unpacked != ManifestLoad::Loaded) {
        error = "the manifest is not a valid Lzma86 stream";
        return ManifestFileRead::Undecodable;
    }
    // Size() - 1 leaves out the terminating zero.
    if (!ReadManifestText(reinterpret_cast<char*>(xml.Data()), xml.Size() - 1, reading, manifest, error))
        return ManifestFileRead::Malformed;
    return ManifestFileRead::Read;
}
