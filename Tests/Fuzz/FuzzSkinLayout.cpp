// Skin layouts from any bytes: reading never crashes; a refused layout leaves nothing behind and
// says why; a read one always has a title and the elements it found.
#include "FuzzCheck.h"
#include "Launcher/UI/Skin/SkinLayout.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SkinLayout layout;
    xNarrowString error;
    const xString product(u"Korvane");
    if (!ReadSkinLayout(data, size, product, layout, error)) {
        FUZZ_CHECK(!error.IsEmpty());
        FUZZ_CHECK(layout.Images.IsEmpty() && layout.Buttons.IsEmpty() && layout.WebPages.IsEmpty());
        return 0;
    }
    FUZZ_CHECK(!layout.Window.Title.IsEmpty());
    FUZZ_CHECK(layout.Images.Size() + layout.Buttons.Size() + layout.WebPages.Size() <= size);
    return 0;
}
