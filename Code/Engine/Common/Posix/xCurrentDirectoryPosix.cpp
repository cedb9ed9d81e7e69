/*
 * Changes the process's working directory through chdir, reporting success.
 */
#include "Engine/Common/xPlatformTime.h"

#include <unistd.h>

bool SetProcessCurrentDirectory(const xString& folder)
{
    const xNarrowString path = Utf16ToUtf8(folder);
    return chdir(path.Begin()) == 0;
}
