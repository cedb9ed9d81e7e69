// The version file's line: every piece between commas ends up either in the map (a key=value
// pair, first key wins) or in the errors, never split further; the chosen version is one of the
// map's values; a version called usable cannot lead file names out of the launcher folder.
#include "FuzzCheck.h"
#include "Launcher/LauncherShared/Module/Update/VersionLookup.h"

#include <cstddef>
#include <cstdint>

namespace {

bool Contains(const xNarrowString& text, char unit)
{
    for (uint32_t i = 0; i < text.Length(); ++i)
        if (text[i] == unit)
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    const xNarrowString line(bytes, bytes + size);
    uint32_t pieces = 1;
    for (size_t i = 0; i < size; ++i)
        pieces += data[i] == ',';

    VersionMap map;
    xNarrowStringList errors;
    ParseVersionLine(line, map, errors);
    FUZZ_CHECK(map.Size() + errors.Size() <= pieces);
    for (auto it = map.begin(); it != map.end(); ++it) {
        FUZZ_CHECK(!Contains(it->Key, ',') && !Contains(it->Key, '='));
        FUZZ_CHECK(!Contains(it->Value, ',') && !Contains(it->Value, '='));
    }
    for (const xNarrowString& piece : errors) {
        FUZZ_CHECK(!Contains(piece, ','));
        uint32_t equals = 0;
        for (uint32_t i = 0; i < piece.Length(); ++i)
            equals += piece[i] == '=';
        FUZZ_CHECK(equals != 1);
    }

    // Every key chooses its own version (the empty id chooses "default").
    for (auto it = map.begin(); it != map.end(); ++it) {
        const xNarrowString chosen = ChooseVersion(map, it->Key);
        if (map.Find(xNarrowString("default")) == map.end()) {
            FUZZ_CHECK(chosen.IsEmpty());
            continue;
        }
        FUZZ_CHECK(chosen == (it->Key.IsEmpty() ? map.Find(xNarrowString("default"))->Value : it->Value));
        const xString version = Utf8ToUtf16(chosen);
        if (IsUsableVersion(version)) {
            FUZZ_CHECK(version.Find(u"/") == xString::NotFound);
            FUZZ_CHECK(version.Find(u"\\") == xString::NotFound);
            FUZZ_CHECK(CollapseRelativePath(u"Versions/" + version + u"/x").StartsWith(u"Versions/"));
        }
    }
    return 0;
}
