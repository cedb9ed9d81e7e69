// Path collapsing over any bytes (each byte one unit): the result never keeps a ".." component,
// never grows, is already collapsed, and the narrow and wide forms agree.
#include "Engine/Common/xString.h"
#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>

namespace {

template <typename Unit>
bool HasParentComponent(const xStringT<Unit>& path)
{
    uint32_t componentStart = 0;
    for (uint32_t i = 0; i <= path.Length(); ++i) {
        if (i == path.Length() || path[i] == Unit('/')) {
            if (i - componentStart == 2 && path[componentStart] == Unit('.') &&
                path[componentStart + 1] == Unit('.'))
                return true;
            componentStart = i + 1;
        }
    }
    return false;
}

template <typename Unit>
void CheckCollapse(const xStringT<Unit>& input, xStringT<Unit>& result)
{
    result = CollapseRelativePath(input);
    FUZZ_CHECK(!HasParentComponent(result));
    FUZZ_CHECK(result.Length() <= input.Length());
    FUZZ_CHECK(CollapseRelativePath(result) == result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;  // the collapse is quadratic by design; long inputs only slow the search
    const char* bytes = reinterpret_cast<const char*>(data);
    xNarrowString narrow(bytes, bytes + size);
    xString wide;
    for (size_t i = 0; i < size; ++i)
        wide.Append(char16_t(data[i]));

    xNarrowString narrowResult;
    xString wideResult;
    CheckCollapse(narrow, narrowResult);
    CheckCollapse(wide, wideResult);

    FUZZ_CHECK(narrowResult.Length() == wideResult.Length());
    for (uint32_t i = 0; i < narrowResult.Length(); ++i)
        FUZZ_CHECK(char16_t(uint8_t(narrowResult[i])) == wideResult[i]);
    return 0;
}
