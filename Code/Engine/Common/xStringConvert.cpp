// UTF-16 <-> UTF-8 with the engine's replacement rules: what cannot be converted becomes "?".
#include "Engine/Common/xString.h"

namespace {

// Units that never convert, in either direction: the two non-characters and the surrogates
// at the edges of the high, private-use-high and low ranges.
bool IsRejectedUnit(uint32_t unit)
{
    switch (unit) {
    case 0xFFFE: case 0xFFFF: case 0xD800: case 0xDB7F: case 0xDB80: case 0xDBFF:
    case 0xDC00: case 0xDF80: case 0xDFFF:
        return true;
    default:
        return false;
    }
}

// A continuation byte has the form 10xxxxxx: 0xA9 & 0xC0 is 0x80, so it passes, while a lead byte
// such as 0xC3 gives 0xC0.
bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

bool IsHighSurrogate(uint32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(uint32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

void Utf16ToUtf8(const xString& text, xNarrowString& out)
{
    out.Clear();
    const char16_t* p = text.Begin();
    const char16_t* end = text.End();
    // The loop stops at the end or at the first zero unit, whichever comes first, so anything
    // after an embedded zero is dropped.
    for (; p != end && *p; ++p) {
        uint32_t unit = *p;
        // A proper surrogate pair is one character: four bytes, as every UTF-8 reader expects
        // (characters beyond the basic plane, such as rare Chinese ideographs, survive this way).
        if (IsHighSurrogate(unit) && p + 1 != end && IsLowSurrogate(p[1])) {
            // U+1F600 arrives as D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written
            // below as F0 9F 98 80, and ++p steps over the low half.
            uint32_t code = 0x10000 + ((unit - 0xD800) << 10) + (uint32_t(p[1]) - 0xDC00);
            out.Append(char(0xF0 | (code >> 18)));
            out.Append(char(0x80 | ((code >> 12) & 0x3F)));
            out.Append(char(0x80 | ((code >> 6) & 0x3F)));
            out.Append(char(0x80 | (code & 0x3F)));
            ++p;
            continue;
        }
        // The rejected check runs before the range branches, so a listed unit yields a single "?"
        // instead of three bytes.
        if (IsRejectedUnit(unit)) {
            out.Append('?');
        } else if (unit < 0x80) {
            out.Append(char(unit));
        } else if (unit < 0x800) {
            // Two bytes carry 11 bits: U+00E9 gives 0xC0|3 = C3 and 0x80|0x29 = A9.
            out.Append(char(0xC0 | (unit >> 6)));
            out.Append(char(0x80 | (unit & 0x3F)));
        } else {
            out.Append(char(0xE0 | (unit >> 12)));
            out.Append(char(0x80 | ((unit >> 6) & 0x3F)));
            out.Append(char(0x80 | (unit & 0x3F)));
        }
    }
}

xNarrowString Utf16ToUtf8(const xString& text)
{
    xNarrowString out;
    Utf16ToUtf8(text, out);
    return out;
}

void Utf8ToUtf16(const xNarrowString& text, xString& out)
{
    out.Clear();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.Begin());
    const unsigned char* end = reinterpret_cast<const unsigned char*>(text.End());
    while (p != end) {
        unsigned lead = *p;
        size_t left = size_t(end - p);
        if (lead < 0x80) {
            out.Append(char16_t(lead));
            ++p;
            continue;
        }
        // Bytes 0x80-0xBF are continuation bytes with no lead; each gives one "?" and consumes
        // only itself.
        if (lead < 0xC0) {
            out.Append(u'?');
            ++p;
            continue;
        }
        // The lead byte's high bits give the length: C0-DF two, E0-EF three, F0-F7 four, F8-FB
        // five, FC-FF six.
        size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : lead < 0xFC ? 5 : 6;
        if (length > left) {
            out.Append(u'?');  // the sequence runs past the end: nothing after it is read
            return;
        }
        if (length == 2) {
            uint32_t value = ((lead & 0x1F) << 6) | (p[1] & 0x3F);
            // A value below 0x80 is an overlong form (C0 80 would decode to 0) and becomes "?"; a
            // bad second byte also gives "?", and both bytes are consumed either way.
            bool ok = IsContinuation(p[1]) && value >= 0x80;
            out.Append(ok ? char16_t(value) : u'?');
            p += 2;
            continue;
        }
        if (length == 3) {
            uint32_t value = ((lead & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            // A three-byte result must lie in 0x800-0xFFFD and not be a listed unit; on failure
            // all three bytes are still skipped.
            bool ok = IsContinuation(p[1]) && IsContinuation(p[2]) && value >= 0x800 &&
                      value <= 0xFFFD && !IsRejectedUnit(value);
            out.Append(ok ? char16_t(value) : u'?');
            p += 3;
            continue;
        }
        // From four bytes on, continuation bytes are checked before decoding, and a broken
        // sequence consumes only its lead byte, so the bytes after it are decoded afresh.
        bool complete = true;
        for (size_t i = 1; i < length; ++i)
            complete = complete && IsContinuation(p[i]);
        if (!complete) {
            out.Append(u'?');
            ++p;
            continue;
        }
        if (length == 4) {
            uint32_t value = ((lead & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) |
                             (p[3] & 0x3F);
            // F0 9F 98 80 decodes to 0x1F600; minus 0x10000 is 0xF600, giving D800+0x3D = D83D and
            // DC00+0x200 = DE00. An overlong form below 0x10000 becomes "?".
            if (value >= 0x10000 && value <= 0x10FFFF) {
                value -= 0x10000;
                out.Append(char16_t(0xD800 + (value >> 10)));
                out.Append(char16_t(0xDC00 + (value & 0x3FF)));
            } else {
                out.Append(u'?');
            }
        } else {
            out.Append(u'?');  // five- and six-byte forms are never valid characters
        }
        p += length;
    }
}

xString Utf8ToUtf16(const xNarrowString& text)
{
    xString out;
    Utf8ToUtf16(text, out);
    return out;
}

// Returns 0-15 for a hexadecimal digit in either case ('b' and 'B' both give 11) and -1 for
// anything else.
int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
