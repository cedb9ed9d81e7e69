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
// The suffix of the temporary file an entry is written to before it is renamed into place; no
// entry's name ends with it, or it would be the staging file of another entry (and removed as a
// leftover of a killed run).
inline constexpr char16_t kEntryTemporarySuffix[] = u".ktmp";
// The longest component of a name in UTF-16 units, as Windows allows; a file's own component
// leaves room for kEntryTemporarySuffix.
inline constexpr uint32_t kMaxEntryComponent = 255;

// Null when the name may be written under the client folder; otherwise why it may not (absolute,
// drive or stream, device name, "..", empty, trailing-dot or too long component, reserved
// character, the client folder's lock file, the temporary suffix).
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
