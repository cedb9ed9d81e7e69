/*
 * Makes a symbolic folder link on POSIX with one symlink call, target first.
 */
#include "Support/FolderLink.h"

#include <unistd.h>

namespace fixture {

bool MakeFolderLink(const xString& link, const xString& target)
{
    return symlink(Utf16ToUtf8(target).CStr(), Utf16ToUtf8(link).CStr()) == 0;
}

}  // namespace fixture
