#pragma once
// Links made by tests, to show that walks never follow them out of a tree.
#include "Engine/Common/xString.h"

namespace fixture {

// Makes `link` (absolute, its folder existing) a symbolic link to the existing folder `target`.
// False where the system cannot make one for this user (the caller skips its test then).
bool MakeFolderLink(const xString& link, const xString& target);

}  // namespace fixture
