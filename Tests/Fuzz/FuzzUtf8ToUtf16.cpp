// Bytes as UTF-8: the conversion must stay within the input's size, and what it produces must
// survive a trip through UTF-8 and back unchanged (up to the first zero unit, where UTF-16 to
// UTF-8 stops).
#include "Engine/Common/xString.h"
#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    xNarrowString narrow(bytes, bytes + size);
    xString wide = Utf8ToUtf16(narrow);
    FUZZ_CHECK(wide.Length() <= narrow.Length());

    // The into-a-string form clears its target first.
    xString reused(u"stale text");
    Utf8ToUtf16(narrow, reused);
    FUZZ_CHECK(reused == wide);

    uint32_t untilZero = 0;
    while (untilZero < wide.Length() && wide[untilZero] != 0)
        ++untilZero;
    xString prefix = wide.Substring(0, untilZero);
    xNarrowString back = Utf16ToUtf8(prefix);
    FUZZ_CHECK(back.Length() <= 3 * prefix.Length());
    FUZZ_CHECK(Utf8ToUtf16(back) == prefix);
    return 0;
}
