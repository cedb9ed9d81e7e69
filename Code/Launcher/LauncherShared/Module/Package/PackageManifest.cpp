#include "Launcher/LauncherShared/Module/Package/PackageManifest.h"

#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/Package/ServerText.h"
#include "Launcher/LauncherShared/Module/Package/XmlNesting.h"

#include <rapidxml/rapidxml.hpp>

#include <set>
#include <string>
#include <vector>

namespace {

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
    return i == size && wanted[i] == 0;
}

rapidxml::xml_attribute<>* FindAttribute(rapidxml::xml_node<>* node, const char* name)
{
    for (auto* a = node->first_attribute(); a; a = a->next_attribute())
        if (NameEquals(a->name(), a->name_size(), name))
            return a;
    return nullptr;
}

// "xx" counts only in exactly this spelling.
rapidxml::xml_attribute<>* FindHashAttribute(rapidxml::xml_node<>* node)
{
    for (auto* a = node->first_attribute(); a; a = a->next_attribute())
        if (a->name_size() == 2 && a->name()[0] == 'x' && a->name()[1] == 'x')
            return a;
    return nullptr;
}

uint32_t NumberOf(rapidxml::xml_attribute<>* attribute)
{
    return attribute ? ReadManifestNumber(attribute->value()) : 0;
}

bool ReadEntry(rapidxml::xml_node<>* node, PackageEntry& entry)
{
    static const char* const kRequired[] = {"name", "origSize", "origCRC32C", "startPos", "dataSize", "bCompressed"};
    rapidxml::xml_attribute<>* found[6] = {};
    for (int i = 0; i < 6; ++i) {
        found[i] = FindAttribute(node, kRequired[i]);
        if (!found[i]) {
            auto* name = FindAttribute(node, "name");
            KLOG_ERROR("Refused manifest entry %s: no attribute %s",
                       name ? EscapeServerText(xNarrowString(name->value())).Begin() : "(unnamed)", kRequired[i]);
            return false;
        }
    }
    entry.Name = Utf8ToUtf16(xNarrowString(found[0]->value()));
    entry.FileSize = NumberOf(found[1]);
    entry.FileCrc = NumberOf(found[2]);
    entry.Start = NumberOf(found[3]);
    entry.DataSize = NumberOf(found[4]);
    entry.Compressed = NumberOf(found[5]);
    auto* hash = FindHashAttribute(node);
    entry.HasHash = hash != nullptr;
    entry.FileHash = NumberOf(hash);
    return true;
}

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; }

bool IsDeviceName(const char16_t* first, const char16_t* last)
{
    // The part before the first "." (and trailing blanks) names a device on Windows.
    const char16_t* end = first;
    while (end != last && *end != u'.')
        ++end;
    while (end != first && end[-1] == u' ')
        --end;
    std::u16string base;
    for (const char16_t* p = first; p != end; ++p)
        base.push_back(Lower(*p));
    static const char16_t* const kDevices[] = {u"con", u"prn", u"aux", u"nul", u"conin$", u"conout$", u"clock$"};
    for (const char16_t* device : kDevices)
        if (base == device)
            return true;
    if (base.size() == 4 && (base.compare(0, 3, u"com") == 0 || base.compare(0, 3, u"lpt") == 0)) {
        char16_t d = base[3];
        // COM1-9 and LPT1-9, and the superscript digits Windows also maps to them.
        if ((d >= u'0' && d <= u'9') || d == u'\u00B9' || d == u'\u00B2' || d == u'\u00B3')
            return true;
    }
    return false;
}

std::u16string FoldedName(const xString& name)
{
    std::u16string folded;
    for (char16_t c : std::u16string(name.Begin(), name.End()))
        folded.push_back(c == u'\\' ? u'/' : Lower(c));
    return folded;
}

}  // namespace

uint32_t ReadManifestNumber(const char* text)
{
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
        if (value > 0xFFFFFFFFull) {
            overflow = true;
            value = 0xFFFFFFFFull;
        }
    }
    if (!digits)
        return 0;
    if (overflow)
        return 0xFFFFFFFFu;
    // As the C library's unsigned reading does: a minus sign negates modulo 2^32.
    return negative ? uint32_t(0u - uint32_t(value)) : uint32_t(value);
}

bool ParseManifestXml(const uint8_t* bytes, size_t size, ManifestHeader& header, PackageEntryList& entries)
{
    std::vector<char> text(bytes, bytes + size);
    text.push_back(0);
    return ParseManifestText(text.data(), text.size() - 1, header, entries);
}

bool ParseManifestText(char* text, size_t size, ManifestHeader& header, PackageEntryList& entries)
{
    header = ManifestHeader();
    entries.Clear();
    if (size >= 3 && uint8_t(text[0]) == 0xEF && uint8_t(text[1]) == 0xBB && uint8_t(text[2]) == 0xBF)
        text += 3;
    // A manifest nests two deep; a hostile one nested thousands deep would overflow the stack.
    if (XmlNestsDeeperThan(text, 256)) {
        KLOG_ERROR("Manifest is not well-formed XML: elements nested too deeply");
        return false;
    }
    rapidxml::xml_document<> document;
    try {
        document.parse<0>(text);
    } catch (const rapidxml::parse_error& error) {
        KLOG_ERROR("Manifest is not well-formed XML: %s", error.what());
        return false;
    }
    rapidxml::xml_node<>* root = document.first_node();
    while (root && root->type() != rapidxml::node_element)
        root = root->next_sibling();
    // Zero bytes, an error page or an empty document are not an empty client.
    if (!root || !FindAttribute(root, "totalSize") || !FindAttribute(root, "crc32c")) {
        KLOG_ERROR("Manifest has no root element with the package's size and checksum");
        return false;
    }
    header.TotalSize = NumberOf(FindAttribute(root, "totalSize"));
    header.PackageCrc = NumberOf(FindAttribute(root, "crc32c"));
    auto* hash = FindHashAttribute(root);
    header.HasHash = hash != nullptr;
    header.PackageHash = NumberOf(hash);
    for (auto* node = root->first_node(); node; node = node->next_sibling()) {
        if (node->type() != rapidxml::node_element || !NameEquals(node->name(), node->name_size(), "file"))
            continue;
        PackageEntry entry;
        if (ReadEntry(node, entry))
            entries.PushBack(std::move(entry));
    }
    return true;
}

const char* CheckEntryName(const xString& name)
{
    const char16_t* first = name.Begin();
    const char16_t* last = name.End();
    if (first == last)
        return "empty name";
    if (IsSeparator(*first))
        return "absolute path";
    for (const char16_t* p = first; p != last; ++p) {
        char16_t c = *p;
        if (c == u':')
            return "names a drive or a stream";
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == u'<' || c == u'>' || c == u'"' || c == u'|' || c == u'?' || c == u'*')
            return "control or reserved character";
    }
    const char16_t* part = first;
    while (true) {
        const char16_t* end = part;
        while (end != last && !IsSeparator(*end))
            ++end;
        if (end == part)
            return "empty path component";
        if (end - part == 2 && part[0] == u'.' && part[1] == u'.')
            return "climbs with \"..\"";
        // Windows drops trailing dots and blanks, so "a." would alias "a" and "..." climbs.
        if (end[-1] == u'.' || end[-1] == u' ')
            return "component ends with a dot or a blank";
        if (IsDeviceName(part, end))
            return "device name";
        if (end == last)
            break;
        part = end + 1;
    }
    return nullptr;
}

const char* CheckEntryPlacement(const PackageEntry& entry, uint64_t packageSize)
{
    if (uint64_t(entry.Start) + uint64_t(entry.DataSize) > packageSize)
        return "data lies outside the package";
    if (!entry.Compressed && entry.DataSize != entry.FileSize)
        return "stored data size differs from the file size";
    return nullptr;
}

uint32_t RefuseUnsafeEntries(const ManifestHeader& header, PackageEntryList& entries)
{
    PackageEntryList kept;
    kept.Reserve(entries.Size());
    std::set<std::u16string> seen;
    uint32_t refused = 0;
    for (PackageEntry& entry : entries) {
        const char* reason = CheckEntryName(entry.Name);
        if (!reason)
            reason = CheckEntryPlacement(entry, header.TotalSize);
        // The lock file in the client folder must never be replaced by a package file.
        if (!reason && FoldedName(entry.Name) == u"packagelock.ins")
            reason = "names the client folder's lock file";
        if (!reason && !seen.insert(FoldedName(entry.Name)).second)
            reason = "repeats an earlier entry's name";
        if (reason) {
            KLOG_ERROR("Refused manifest entry %s: %s", EscapeServerText(Utf16ToUtf8(entry.Name)).Begin(), reason);
            ++refused;
            continue;
        }
        kept.PushBack(std::move(entry));
    }
    entries = std::move(kept);
    return refused;
}
