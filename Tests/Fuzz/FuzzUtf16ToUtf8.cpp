// Pairs of bytes as UTF-16 units: converting to UTF-8 and back must give the text again, with
// only the units the converter refuses turned into "?" (a proper surrogate pair always survives,
// whatever its units) and everything from the first zero unit dropped.
#include "Engine/Common/xString.h"
#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>

namespace {

bool IsRefusedUnit(char16_t unit)
{
    switch (unit) {
    case 0xFFFE: case 0xFFFF: case 0xD800: case 0xDB7F: case 0xDB80: case 0xDBFF:
    case 0xDC00: case 0xDF80: case 0xDFFF:
        return true;
    default:
        return false;
    }
}

bool IsHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// What the round trip should give, written independently of the converter.
xString ExpectedRoundTrip(const xString& text)
{
    xString expected;
    for (uint32_t i = 0; i < text.Length() && text[i] != 0; ++i) {
        if (IsHigh(text[i]) && i + 1 < text.Length() && IsLow(text[i + 1])) {
            expected.Append(text[i]);
            expected.Append(text[i + 1]);
            ++i;
        } else {
            expected.Append(IsRefusedUnit(text[i]) ? char16_t(u'?') : text[i]);
        }
    }
    return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    xString wide;
    for (size_t i = 0; i + 1 < size; i += 2)
        wide.Append(char16_t(data[i] | data[i + 1] << 8));
    xNarrowString narrow = Utf16ToUtf8(wide);
    FUZZ_CHECK(narrow.Length() <= 3 * wide.Length());

    xNarrowString reused("stale text");
    Utf16ToUtf8(wide, reused);
    FUZZ_CHECK(reused == narrow);

    FUZZ_CHECK(Utf8ToUtf16(narrow) == ExpectedRoundTrip(wide));
    return 0;
}
