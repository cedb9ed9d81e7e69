/*
 * Caches the formatted address of the first adapter under a mutex. MacAddressText serves the
 * cache, and GetMacAddressText refills it through the platform reader and FormatMacAddress.
 */
#include "Launcher/LauncherShared/Module/Services/MacAddress.h"

#include <mutex>

namespace {

std::mutex gMacLock;
xString gMacAddressCache;

}  // namespace

xString FormatMacAddress(const uint8_t* bytes, size_t count)
{
    static const char16_t digits[] = u"0123456789abcdef";
    xString text;
    for (size_t i = 0; i < count; ++i) {
        // High nibble first, so 0x3e becomes "3e". Six bytes give twelve characters.
        text.Append(digits[bytes[i] >> 4]);
        text.Append(digits[bytes[i] & 15]);
    }
    return text;
}

void GetMacAddressText()
{
    uint8_t bytes[16] = {};
    size_t count = 0;
    // The adapter is read outside the lock, so the slow system query never blocks readers. Two
    // callers may both read, and the last store wins.
    const xString text = ReadFirstAdapterAddress(bytes, count) ? FormatMacAddress(bytes, count) : xString();
    std::lock_guard<std::mutex> lock(gMacLock);
    gMacAddressCache = text;
}

xString MacAddressText()
{
    {
        std::lock_guard<std::mutex> lock(gMacLock);
        if (!gMacAddressCache.IsEmpty())
            return gMacAddressCache;
    }
    // When no adapter has an address the cache stays empty, so every call queries again.
    GetMacAddressText();
    std::lock_guard<std::mutex> lock(gMacLock);
    return gMacAddressCache;
}
