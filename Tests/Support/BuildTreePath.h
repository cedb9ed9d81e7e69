#pragma once
// A path of the build tree, given to a test program at configure time, as that program sees it:
// a Windows program under Wine reaches the Unix file system through the Z: drive.
#include "Engine/Common/xString.h"

inline xString BuildTreePath(const char* unixPath)
{
    xString path = Utf8ToUtf16(xNarrowString(unixPath));
#ifdef _WIN32
    if (path.StartsWith(xString(u"/")))
        path = xString(u"Z:") + path.ReplaceAll(u"/", u"\\");
#endif
    return path;
}
