// The admin server's version file: any text reads into a map of lower-case keys and values free
// of the separators and of what the reader drops, and the choice for a server is one of them.
#include "FuzzCheck.h"
#include "Launcher/LauncherShared/Module/Services/ServerVersionFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void CheckClean(const xNarrowString& text)
{
    for (uint32_t i = 0; i < text.Length(); ++i) {
        FUZZ_CHECK(std::strchr(",:\"\n\t ", text[i]) == nullptr || text[i] == 0);
        FUZZ_CHECK(text[i] < 'A' || text[i] > 'Z');
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    const ServerVersionMap map = ReadServerVersionFile(xNarrowString(bytes, bytes + size));
    for (auto it = map.begin(); it != map.end(); ++it) {
        CheckClean(it->Key);
        CheckClean(it->Value);
        // Every server finds its own entry.
        FUZZ_CHECK(ChooseServerClientVersion(map, it->Key) == it->Value);
    }
    const auto fallback = map.Find(xNarrowString("default"));
    const xNarrowString unknown = ChooseServerClientVersion(map, xNarrowString("NoSuchServer"));
    FUZZ_CHECK(fallback == map.End() ? unknown.IsEmpty() : unknown == fallback->Value);
    return 0;
}
