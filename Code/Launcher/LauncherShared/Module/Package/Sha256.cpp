/*
 * One-shot hashing plus conversion of digests to and from hex text; Sha256 runs a fresh
 * Sha256Stream once over the whole buffer.
 */
#include "Launcher/LauncherShared/Module/Package/Sha256.h"

Sha256Digest Sha256(const void* data, size_t length)
{
    Sha256Stream stream;
    stream.Update(data, length);
    return stream.Finish();
}

xNarrowString FormatSha256(const Sha256Digest& digest)
{
    static const char kDigits[] = "0123456789abcdef";
    // Two digits for each of the 32 bytes, plus the terminator.
    char text[65];
    for (size_t i = 0; i < digest.size(); ++i) {
        text[2 * i] = kDigits[digest[i] >> 4];
        text[2 * i + 1] = kDigits[digest[i] & 15];
    }
    text[64] = 0;
    return xNarrowString(text);
}

bool ParseSha256(const xNarrowString& text, Sha256Digest& out)
{
    Sha256Digest digest{};
    size_t digits = 0;
    const char* p = text.CStr();
    const size_t length = text.Length();
    for (size_t i = 0; i < length; ++i) {
        // A colon is skipped only after a whole, non-zero number of pairs and before another
        // non-colon character: "ab:cd" passes, while in ":ab", "ab:", "ab::cd" and "a:bc" the
        // colon is read as a digit.
        if (p[i] == ':' && digits % 2 == 0 && digits > 0 && i + 1 < length && p[i + 1] != ':')
            continue;
        int value = HexDigitValue(p[i]);
        // The digits >= 64 test stops a 65th digit before it would write past the 32 bytes.
        if (value < 0 || digits >= 64)
            return false;
        // Each byte takes two digits, high nibble first: "3f" gives 0x03, then 0x3f.
        digest[digits / 2] = uint8_t(digest[digits / 2] << 4 | value);
        ++digits;
    }
    if (digits != 64)
        return false;
    out = digest;
    return true;
}
