/*
 * Checks and writes the resource server's two version texts. BuildClientVersionFile validates the
 * default version and each server pair with the helpers above it, then joins them into one line.
 * ParseLauncherVersion turns a plain or four-part number into the single value that
 * BuildLauncherVersionFile prints. Each checking function reports its first problem through
 * `error` and leaves its output untouched when it fails.
 */
#include "Tools/Publishing/VersionFiles.h"

namespace {

bool IsVersionCharacter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '_' ||
           c == '-';
}

bool IsUsableServerId(const xNarrowString& id, xNarrowString& error)
{
    if (id.IsEmpty()) {
        error = "a server id is empty";
        return false;
    }
    for (const char* p = id.Begin(); p != id.End(); ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        // Bytes are read unsigned, so every byte of 0x80 and above passes. Only the separators,
        // ASCII controls below 0x20 and DEL are refused.
        if (c == ',' || c == '=' || c == ' ' || c == '\t' || c < 0x20 || c == 0x7F) {
            error = xNarrowString("the server id \"") + id +
                    "\" holds a comma, an equals sign, a blank or a control character";
            return false;
        }
    }
    // The line already begins with "default=", so a server named "default" would repeat that key.
    if (id == xNarrowString("default")) {
        error = "\"default\" is given by --default, not as a server id";
        return false;
    }
    return true;
}

// Digits only, no sign; false when empty or above `limit`.
bool ParseDecimal(const char* first, const char* last, uint64_t limit, uint64_t& value)
{
    if (first == last)
        return false;
    value = 0;
    for (const char* p = first; p != last; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        // Before this step, value never exceeds limit, and every limit used here is at most
        // 2147483647, so value * 10 stays far inside 64 bits.
        value = value * 10 + uint64_t(*p - '0');
        if (value > limit)
            return false;
    }
    return true;
}

}  // namespace

bool IsUsableClientVersion(const xNarrowString& version, xNarrowString& error)
{
    if (version.IsEmpty()) {
        error = "a client version is empty";
        return false;
    }
    for (const char* p = version.Begin(); p != version.End(); ++p) {
        if (!IsVersionCharacter(*p)) {
            error = xNarrowString("the client version \"") + version +
                    "\" may hold only letters, digits, \".\", \"_\" and \"-\"";
            return false;
        }
    }
    // Every character has already passed the set above; this catches two dots in a row, such as
    // "1..2".
    if (version.Find("..") != xNarrowString::NotFound) {
        error = xNarrowString("the client version \"") + version + "\" holds \"..\", which the launcher refuses";
        return false;
    }
    return true;
}

bool BuildClientVersionFile(const xNarrowString& defaultVersion, const AlignedVector<ServerVersion>& servers,
                            xNarrowString& text, xNarrowString& error)
{
    if (!IsUsableClientVersion(defaultVersion, error))
        return false;
    xNarrowString line = xNarrowString("default=") + defaultVersion;
    for (size_t i = 0; i < servers.Size(); ++i) {
        const ServerVersion& server = servers[i];
        if (!IsUsableServerId(server.ServerId, error) || !IsUsableClientVersion(server.Version, error))
            return false;
        // Each server is compared only with the earlier ones, so the second of two equal ids is
        // the one reported.
        for (size_t k = 0; k < i; ++k) {
            if (servers[k].ServerId == server.ServerId) {
                error = xNarrowString("the server id \"") + server.ServerId + "\" is given twice";
                return false;
            }
        }
        line += ",";
        line += server.ServerId;
        line += "=";
        line += server.Version;
    }
    // The length is checked without the closing newline added below.
    if (line.Length() > kMaxVersionLineLength) {
        error = xNarrowString::Printf("the version line is %u bytes; the launcher reads only the first %u",
                                      line.Length(), kMaxVersionLineLength);
        return false;
    }
    text = line + "\n";
    return true;
}

bool ParseLauncherVersion(const xNarrowString& text, uint32_t& number, xNarrowString& error)
{
    const uint64_t kLimit = 2147483647;
    xNarrowStringList parts;
    text.Split(xNarrowString("."), parts);
    uint64_t value = 0;
    bool ok = false;
    // A single part is parsed as the whole text; any count other than one or four leaves ok false.
    if (parts.Size() == 1) {
        ok = ParseDecimal(text.Begin(), text.End(), kLimit, value);
    } else if (parts.Size() == 4) {
        uint64_t major = 0, minor = 0, build = 0, revision = 0;
        ok = ParseDecimal(parts[0].Begin(), parts[0].End(), kLimit, major) &&
             ParseDecimal(parts[1].Begin(), parts[1].End(), 99, minor) &&
             ParseDecimal(parts[2].Begin(), parts[2].End(), 99, build) &&
             ParseDecimal(parts[3].Begin(), parts[3].End(), 99, revision);
        // Even with major at the limit this product fits in 64 bits, so the range is judged on the
        // combined value. 2147.48.36.47 gives ((2147*100+48)*100+36)*100+47 = 2147483647, exactly
        // the limit, while 2147.48.36.48 gives 2147483648 and is refused.
        value = ((major * 100 + minor) * 100 + build) * 100 + revision;
        ok = ok && value <= kLimit;
    }
    if (!ok || value == 0) {
        error = xNarrowString("the launcher version \"") + text +
                "\" must be a number from 1 to 2147483647 or four parts a.b.c.d (b, c and d below 100)";
        return false;
    }
    number = uint32_t(value);
    return true;
}

xNarrowString BuildLauncherVersionFile(uint32_t number)
{
    return xNarrowString::Printf("%u\n", number);
}
