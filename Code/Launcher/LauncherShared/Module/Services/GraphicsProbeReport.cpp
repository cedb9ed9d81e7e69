/*
 * Builds the probe's command line and its output lines, and parses those lines back. The probe
 * side formats adapter and number lines. The survey side splits each received line into
 * space-separated words with NextWord, matches the first word against the known keys, and fills
 * HardwareInfo only when the rest of the line has the expected shape. Numbers are plain decimals
 * within 32 bits, and the adapter description is trimmed so that it never ends inside a UTF-8
 * sequence.
 */
#include "Launcher/LauncherShared/Module/Services/GraphicsProbeReport.h"

#include <cstring>

namespace {

// The next space-separated word of [cursor, end), advancing past it and one separator.
bool NextWord(const char*& cursor, const char* end, const char*& word, size_t& length)
{
    // A space at the cursor yields an empty word and false, so two spaces in a row make a line
    // malformed; the cursor still moves past that space.
    word = cursor;
    while (cursor < end && *cursor != ' ')
        ++cursor;
    length = size_t(cursor - word);
    if (cursor < end)
        ++cursor;
    return length > 0;
}

bool Equals(const char* word, size_t length, const char* text)
{
    return std::strlen(text) == length && std::memcmp(word, text, length) == 0;
}

// A decimal number of at most 32 bits, nothing else.
bool ParseNumber(const char* word, size_t length, uint32_t& value)
{
    // Ten digits are enough for 4294967295. The value is summed in 64 bits so that a ten-digit
    // value such as 4294967296 is caught by the range check instead of wrapping.
    if (length == 0 || length > 10)
        return false;
    uint64_t number = 0;
    for (size_t i = 0; i < length; ++i) {
        if (word[i] < '0' || word[i] > '9')
            return false;
        number = number * 10 + uint64_t(word[i] - '0');
    }
    if (number > 0xFFFFFFFFull)
        return false;
    value = uint32_t(number);
    return true;
}

bool NextNumber(const char*& cursor, const char* end, uint32_t& value)
{
    const char* word;
    size_t length;
    return NextWord(cursor, end, word, length) && ParseNumber(word, length, value);
}

// The description as the survey keeps it: at most 63 bytes, never a partial UTF-8 sequence.
xNarrowString KeptDescription(const char* text, size_t length)
{
    size_t kept = length < 63 ? length : 63;
    if (kept < length) {
        // When the cut falls inside a multibyte character, this steps back over its continuation
        // bytes and drops its lead byte too. A three-byte character at bytes 62 to 64 leaves 62
        // bytes, while a cut at a lead byte or at ASCII keeps 63.
        while (kept > 0 && (static_cast<unsigned char>(text[kept]) & 0xC0) == 0x80)
            --kept;
    }
    return xNarrowString(text, uint32_t(kept));
}

}  // namespace

bool IsGraphicsProbeCommand(const xStringList& arguments, bool& direct3d11)
{
    // One word asks for the probe alone, and two words ask for it only when the second is
    // "direct3d11"; nothing else matches, in any order.
    if (arguments.IsEmpty() || arguments.Size() > 2 || arguments[0] != xString(GraphicsProbeSwitch))
        return false;
    direct3d11 = arguments.Size() == 2;
    return !direct3d11 || arguments[1] == xString(u"direct3d11");
}

xString GraphicsProbeArguments(bool direct3d11)
{
    xString arguments(GraphicsProbeSwitch);
    if (direct3d11)
        arguments += u" direct3d11";
    return arguments;
}

xNarrowString GraphicsAdapterLine(uint32_t vendorId, uint32_t deviceId, bool shaderModel3, const char* description,
                                  size_t length)
{
    xNarrowString line = xNarrowString::Printf("adapter %u %u %u ", vendorId, deviceId, shaderModel3 ? 1u : 0u);
    // The description is capped at 255 bytes, and turning control characters into spaces keeps an
    // embedded newline from splitting the line the reader expects.
    const size_t kept = length < 255 ? length : 255;
    for (size_t i = 0; i < kept; ++i) {
        const unsigned char c = static_cast<unsigned char>(description[i]);
        line.Append(c < 0x20 || c == 0x7F ? ' ' : char(c));
    }
    line.Append('\n');
    return line;
}

xNarrowString GraphicsNumberLine(const char* key, uint32_t value)
{
    return xNarrowString::Printf("%s %u\n", key, value);
}

GraphicsProbeEvent ApplyGraphicsProbeLine(const char* line, size_t length, HardwareInfo& info)
{
    const char* cursor = line;
    const char* end = line + length;
    const char* key;
    size_t keyLength;
    if (!NextWord(cursor, end, key, keyLength))
        return GraphicsProbeEvent::None;
    // An adapter line needs three numbers, the last 0 or 1, and takes everything after them,
    // spaces included, as the description.
    if (Equals(key, keyLength, "adapter")) {
        uint32_t vendor, device, shaderModel3;
        if (!NextNumber(cursor, end, vendor) || !NextNumber(cursor, end, device) ||
            !NextNumber(cursor, end, shaderModel3) || shaderModel3 > 1)
            return GraphicsProbeEvent::None;
        info.GpuVendorId = vendor;
        info.GpuDeviceId = device;
        // The shader model 3 flag is only ever set here; a later 0 does not clear it.
        if (shaderModel3)
            info.Flags |= HardwareFlagShaderModel3;
        info.GpuDescription = KeptDescription(cursor, size_t(end - cursor));
        return GraphicsProbeEvent::None;
    }
    uint32_t value = 0;
    if (Equals(key, keyLength, "video-memory")) {
        // cursor == end requires that nothing follows the number, so "video-memory 512 x" fills
        // nothing.
        if (NextNumber(cursor, end, value) && cursor == end)
            info.VideoMemoryMegabytes = value;
    } else if (Equals(key, keyLength, "formats")) {
        if (NextNumber(cursor, end, value) && cursor == end)
            info.GpuFormats = value & GpuFormatChecksFor(info.GpuVendorId);
    } else if (Equals(key, keyLength, "direct3d11") && cursor == end) {
        info.Flags |= HardwareFlagDirect3D11;
    } else if (Equals(key, keyLength, "format-check-begin") && cursor == end) {
        return GraphicsProbeEvent::FormatCheckBegins;
    } else if (Equals(key, keyLength, "format-check-end") && cursor == end) {
        return GraphicsProbeEvent::FormatCheckEnds;
    }
    return GraphicsProbeEvent::None;
}
