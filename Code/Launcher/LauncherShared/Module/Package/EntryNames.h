#pragma once
// The rules for the names of package entries, the same for the launcher that installs them and
// the publisher that packs them: a name is a path below the client folder that Windows cannot
// read as anything else.
#include "Engine/Common/xString.h"

#include <cstddef>

// The client folder's lock file, held open by the launcher for the whole run; never an entry.
inline constexpr char16_t kClientFolderLockName[] = u"PackageLock.ins";
// The folder in the launcher folder where fetched chunks wait until their file is in place.
inline constexpr char16_t kChunkStagingFolder[] = u"Chunks/";

// Null when the name may be written under the client folder; otherwise why it may not (absolute,
// drive or stream, device name, "..", empty or trailing-dot component, reserved character, the
// client folder's lock file).
const char* CheckEntryName(const xString& name);
// The name as Windows compares names: A-Z folded and "\" read as "/". Entries with one folded
// name would land on one file.
xString FoldedEntryName(const xString& name);

// A name as the publisher lists it (UTF-8, "/" between folders): null when it is valid UTF-8,
// holds no "\" (the launcher reads it as a folder separator) and no control character, and
// CheckEntryName accepts it; otherwise why not.
const char* CheckPublishedEntryName(const xNarrowString& name);
// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const char* text, size_t length);
