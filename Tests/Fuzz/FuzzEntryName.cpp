// Entry names straight from bytes (as UTF-8, the manifest's encoding): every name the check
// accepts must stay inside the client folder, and the check must never crash.
#include "FuzzEntryName.h"
#include "Launcher/LauncherShared/Module/Package/EntryNames.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    const xString name = Utf8ToUtf16(xNarrowString(bytes, bytes + size));
    if (CheckEntryName(name) == nullptr)
        CheckSafeEntryName(name);
    return 0;
}
