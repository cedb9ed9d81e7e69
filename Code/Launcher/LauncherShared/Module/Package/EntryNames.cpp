/*
 * Decides whether a package entry name may be written under the client folder. CheckEntryName
 * first scans the whole UTF-16 name for absolute paths, colons and reserved or control characters.
 * It then walks each component between "/" or "\" separators for emptiness, "..", trailing dots or
 * blanks, device names and length. Last, it compares the case-folded name against the lock file
 * and the temporary suffix. CheckPublishedEntryName checks the publisher's UTF-8 bytes for
 * validity, backslashes and controls before converting them and running the same rules.
 * FoldedEntryName supplies the comparison form that both these checks and callers use to detect
 * names landing on one file.
 */
#include "Launcher/LauncherShared/Module/Package/EntryNames.h"

#include <iterator>

namespace {

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// Folds ASCII A-Z only; other letters pass unchanged.
char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; }

bool IsDeviceName(const char16_t* first, const char16_t* last)
{
    // The part before the first "." (and trailing blanks) names a device on Windows.
    const char16_t* end = first;
    // The base is cut at the first dot and stripped of trailing blanks, so "CON .txt" gives "con"
    // and is refused.
    while (end != last && *end != u'.')
        ++end;
    while (end != first && end[-1] == u' ')
        --end;
    xString base;
    for (const char16_t* p = first; p != end; ++p)
        base += Lower(*p);
    static const char16_t* const kDevices[] = {u"con", u"prn", u"aux", u"nul", u"conin$", u"conout$", u"clock$"};
    for (const char16_t* device : kDevices)
        if (base == xString(device))
            return true;
    if (base.Length() == 4 && (base.StartsWith(xString(u"com")) || base.StartsWith(xString(u"lpt")))) {
        char16_t d = base[3];
        // COM1-9 and LPT1-9, and the superscript digits Windows also maps to them.
        if ((d >= u'0' && d <= u'9') || d == u'\u00B9' || d == u'\u00B2' || d == u'\u00B3')
            return true;
    }
    return false;
}

}  // namespace

const char* CheckEntryName(const xString& name)
{
    const char16_t* first = name.Begin();
    const char16_t* last = name.End();
    // An empty name is refused before any of the checks below read *first.
    if (first == last)
        return "empty name";
    // Only a leading separator is checked here; "C:..." is caught by the colon test below.
    if (IsSeparator(*first))
        return "absolute path";
    for (const char16_t* p = first; p != last; ++p) {
        char16_t c = *p;
        if (c == u':')
            return "names a drive or a stream";
        // Refuses C0 controls, DEL and the C1 range 0x80-0x9F, plus the characters Windows
        // reserves in names.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == u'<' || c == u'>' || c == u'"' || c == u'|' || c == u'?' ||
            c == u'*')
            return "control or reserved character";
    }
    const char16_t* part = first;
    while (true) {
        const char16_t* end = part;
        while (end != last && !IsSeparator(*end))
            ++end;
        // An empty component covers "a//b" and a trailing separator, as in "a/".
        if (end == part)
            return "empty path component";
        // Only exactly ".." matches here; "." and "..." are refused by the trailing-dot rule next.
        if (end - part == 2 && part[0] == u'.' && part[1] == u'.')
            return "climbs with \"..\"";
        // Windows drops trailing dots and blanks, so "a." would alias "a" and "..." climbs.
        if (end[-1] == u'.' || end[-1] == u' ')
            return "component ends with a dot or a blank";
        if (IsDeviceName(part, end))
            return "device name";
        // The final component is a file whose temporary name adds the suffix. std::size counts the
        // terminator, so room is 255 - 5 = 250 there and 255 for folders.
        const size_t room = kMaxEntryComponent - (end == last ? std::size(kEntryTemporarySuffix) - 1 : 0);
        if (size_t(end - part) > room)
            return "path component longer than Windows allows";
        if (end == last)
            break;
        part = end + 1;
    }
    // The lock file in the client folder must never be replaced by a package file.
    const xString folded = FoldedEntryName(name);
    if (folded == FoldedEntryName(xString(kClientFolderLockName)))
        return "names the client folder's lock file";
    // The folded name is lower case, so ".KTMP" is refused as well as ".ktmp".
    if (folded.EndsWith(xString(kEntryTemporarySuffix)))
        return "ends with the temporary suffix of the files being written";
    return nullptr;
}

xString FoldedEntryName(const xString& name)
{
    xString folded(name);
    for (uint32_t i = 0; i < folded.Length(); ++i)
        folded[i] = folded[i] == u'\\' ? u'/' : Lower(folded[i]);
    return folded;
}

bool IsValidUtf8(const char* text, size_t length)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length) {
        unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra = 0;
        uint32_t cp = 0;
        // The lead byte sets the number of continuation bytes; a stray continuation byte 0x80-0xBF
        // or a byte 0xF8 and above is refused.
        if ((c & 0xE0) == 0xC0) { extra = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { extra = 3; cp = c & 0x07; }
        else return false;
        // The last continuation byte sits at i + extra, which must be inside the text; a sequence
        // cut off at the end fails.
        if (i + extra >= length)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms decode below their length's minimum: C0 80 gives 0, less than 0x80. F4 90
        // 80 80 gives 0x110000, above the limit.
        static const uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

const char* CheckPublishedEntryName(const xNarrowString& name)
{
    // UTF-8 is validated first, so Utf8ToUtf16 below only sees well-formed input.
    if (!IsValidUtf8(name.Begin(), name.Length()))
        return "not valid UTF-8";
    for (const char* p = name.Begin(); p != name.End(); ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        // A backslash is refused here, although CheckEntryName would read it as a separator.
        if (c == '\\')
            return "a backslash, which the launcher reads as a folder separator";
        if (c < 0x20 || c == 0x7F)
            return "control character";
    }
    return CheckEntryName(Utf8ToUtf16(name));
}
