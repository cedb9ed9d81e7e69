/*
 * Escapes text for display by walking it one UTF-8 sequence at a time: SequenceLength decides how
 * many bytes form a sequence, and EscapeServerText copies printable ones and rewrites the rest as
 * hex escapes.
 */
#include "Launcher/LauncherShared/Module/Package/ServerText.h"

namespace {

// Length of the well-formed UTF-8 sequence at p (1 to 4), or 0 when it is not one.
size_t SequenceLength(const uint8_t* p, const uint8_t* end)
{
    uint8_t lead = p[0];
    // Lead byte classes are 0xxxxxxx, 110xxxxx, 1110xxxx and 11110xxx; a stray continuation byte
    // or 0xF8 and above gives 0.
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // A sequence cut off by the end of the text counts as not well formed.
    if (length == 0 || size_t(end - p) < length)
        return 0;
    for (size_t i = 1; i < length; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    // Overlong forms would hide a control character.
    if (length == 2 && lead < 0xC2)
        return 0;
    if (length == 3 && lead == 0xE0 && p[1] < 0xA0)
        return 0;
    // Leads above 0xF4 would encode past U+10FFFF.
    if (length == 4 && (lead > 0xF4 || (lead == 0xF0 && p[1] < 0x90)))
        return 0;
    return length;
}

}  // namespace

xNarrowString EscapeServerText(const xNarrowString& text)
{
    static const char kHex[] = "0123456789abcdef";
    xNarrowString out;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(text.Begin());
    const uint8_t* end = reinterpret_cast<const uint8_t*>(text.End());
    while (p < end) {
        size_t length = SequenceLength(p, end);
        // U+0080 to U+009F are encoded as C2 80 to C2 9F.
        bool c1 = length == 2 && p[0] == 0xC2 && p[1] < 0xA0;
        if (length == 1 && p[0] >= 0x20 && p[0] != 0x7F && p[0] != '\\') {
            out.Append(char(*p));
        } else if (length > 1 && !c1) {
            out.Append(reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(p + length));
        } else {
            uint8_t value = c1 ? p[1] : p[0];
            out.Append(c1 ? "\\u00" : "\\x");
            out.Append(kHex[value >> 4]);
            out.Append(kHex[value & 15]);
            // A byte that starts no valid sequence consumes only itself, so the walk picks up
            // again at the next byte.
            length = c1 ? 2 : 1;
        }
        p += length;
    }
    return out;
}
