#pragma once
// What "safe to write under the client folder" means for a package entry's name, stated apart
// from the manifest code: the fuzz targets hold every accepted name to it.
#include "Engine/Common/xString.h"
#include "FuzzCheck.h"

inline bool IsNameSeparator(char16_t unit)
{
    return unit == u'/' || unit == u'\\';
}

// Aborts unless the name stays inside the folder it is joined to, on Windows as on POSIX.
inline void CheckSafeEntryName(const xString& name)
{
    FUZZ_CHECK(!name.IsEmpty());
    FUZZ_CHECK(!IsNameSeparator(name[0]));  // absolute or a network path
    uint32_t start = 0;
    for (uint32_t i = 0; i <= name.Length(); ++i) {
        if (i < name.Length() && !IsNameSeparator(name[i])) {
            FUZZ_CHECK(name[i] != u':');  // a drive ("C:x") or a stream
            FUZZ_CHECK(name[i] != 0);
            continue;
        }
        // Windows drops a component's trailing dots and blanks, so a component made only of
        // them ("..", "... ", ". .") names the folder itself or its parent.
        bool onlyDotsAndBlanks = true;
        for (uint32_t k = start; k < i; ++k)
            onlyDotsAndBlanks = onlyDotsAndBlanks && (name[k] == u'.' || name[k] == u' ');
        FUZZ_CHECK(!onlyDotsAndBlanks);  // also refuses an empty component
        start = i + 1;
    }
    // Joined to a folder and collapsed, the name stays under that folder.
    const xString folder(u"client");
    const xString joined = CombinePaths(folder, ToForwardSlashes(name));
    FUZZ_CHECK(joined.StartsWith(folder + u"/"));
}

// Equal names as Windows sees them: A-Z folded and either separator.
inline bool SameEntryName(const xString& a, const xString& b)
{
    if (a.Length() != b.Length())
        return false;
    for (uint32_t i = 0; i < a.Length(); ++i) {
        char16_t x = a[i], y = b[i];
        if (IsNameSeparator(x) && IsNameSeparator(y))
            continue;
        if (x >= u'A' && x <= u'Z') x = char16_t(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z') y = char16_t(y - u'A' + u'a');
        if (x != y)
            return false;
    }
    return true;
}
