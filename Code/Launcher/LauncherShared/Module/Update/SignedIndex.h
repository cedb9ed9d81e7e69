#pragma once
// The signed version index on the engine's side: fetched beside the manifest, accepted only with a
// valid detached signature of the pinned publisher, and then the measure of the manifest and of
// every file the run writes.
#include "Launcher/LauncherShared/Module/Package/PackageManifest.h"
#include "Launcher/LauncherShared/Module/Package/VersionIndex.h"
#include "Launcher/LauncherShared/Module/Update/PackageDownload.h"

// Index files are small; a larger one is refused before it is fetched.
inline constexpr uint64_t kMaxSignatureSize = 64u << 10;

// Fetches Startup<V>.idx.sig and Startup<V>.idx from the current mirror into the launcher folder
// (a fetched copy replaces the stored one only when it verifies; a mirror that fails either is
// left and both come from the next) and reads the stored pair. True when the index carries
// the pinned publisher's valid signature and names the job's version; otherwise false with the
// reason in `why`.
bool FetchVerifiedIndex(const PackageJob& job, const PackageIo& io, MirrorSet& mirrors, VersionIndex& index,
                        xNarrowString& why);

// The whole file when it has at most `limit` bytes.
bool ReadSmallFile(const xString& path, uint64_t limit, ByteVector& bytes);

// True when the file holds exactly the bytes the index vouches for.
bool FileMatchesIndexed(const xString& path, const IndexedBytes& indexed);

// Gives every manifest entry the SHA-256 the index lists for it. False, naming the first entry,
// when one is missing from the index or its size differs.
bool BindManifestToIndex(PackageEntryList& entries, const VersionIndex& index, xNarrowString& why);
