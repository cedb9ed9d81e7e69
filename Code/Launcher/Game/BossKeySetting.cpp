/*
 * Reads and writes the boss key's one-line setting text by hand instead of through scanf. It also
 * splits the stored hot-key value into the modifier flags and the virtual key that RegisterHotKey
 * takes.
 */
#include "Launcher/Game/BossKeySetting.h"

#include <cctype>
#include <climits>

namespace {

// One "%d": optional white space, an optional sign, at least one digit. A value beyond int's
// range is refused rather than wrapped.
bool ReadInteger(const char*& at, const char* end, long long& value)
{
    while (at < end && std::isspace(static_cast<unsigned char>(*at)))
        ++at;
    bool negative = false;
    if (at < end && (*at == '+' || *at == '-'))
        negative = *at++ == '-';
    const char* digits = at;
    long long magnitude = 0;
    while (at < end && *at >= '0' && *at <= '9') {
        magnitude = magnitude * 10 + (*at++ - '0');
        // Allowing one past INT_MAX lets -2147483648 through; a positive 2147483648 then fails the
        // range check below.
        if (magnitude > INT_MAX + 1LL)
            return false;
    }
    if (at == digits)
        return false;
    value = negative ? -magnitude : magnitude;
    return value >= INT_MIN && value <= INT_MAX;
}

}  // namespace

bool ParseBossKeySetting(const xNarrowString& text, BossKeySetting& out)
{
    const char* at = text.Begin();
    const char* end = text.End();
    long long key = 0, enabled = 0;
    // Text after the second number is not examined, so "1093,1 extra" still parses.
    if (!ReadInteger(at, end, key) || at == end || *at++ != ',' || !ReadInteger(at, end, enabled))
        return false;
    if (key == 0 || enabled == 0)
        return false;
    out.Key = uint16_t(key);
    // Any nonzero second number counts as enabled, 2 included.
    out.Enabled = true;
    return true;
}

xNarrowString FormatBossKeySetting(const BossKeySetting& setting)
{
    return xNarrowString::Printf("%d,%d", int(setting.Key), setting.Enabled ? 1 : 0);
}

uint32_t BossKeyModifiers(uint16_t key)
{
    // Example: kDefaultBossKey 0x0445 has flags 0x04, which gives MOD_ALT (1), and virtual key
    // 0x45.
    const uint32_t flags = key >> 8;
    uint32_t modifiers = 0;
    if (flags & 0x01)
        modifiers |= 0x0004;  // MOD_SHIFT
    if (flags & 0x02)
        modifiers |= 0x0002;  // MOD_CONTROL
    if (flags & 0x04)
        modifiers |= 0x0001;  // MOD_ALT
    return modifiers;
}

uint32_t BossKeyVirtualKey(uint16_t key)
{
    return key & 0xFFu;
}
