#pragma once
// Files the launcher takes only from the pinned publisher: the file, its seal and the seal's
// signature fetched side by side (FileSeal.h), checked against the publisher's certificate, the
// clock and the highest publish serial accepted before from that resource server.
#include "Launcher/LauncherShared/Module/Package/FileSeal.h"
#include "Launcher/LauncherShared/Module/Update/PackageDownload.h"

#include <functional>

inline constexpr char kPublishSerialsName[] = "PublishSerials.txt";

struct SealedFetchIo
{
    // As PackageIo::FetchManifest: into `folder` through a temporary file that `accept` must like.
    decltype(PackageIo::FetchManifest) Fetch;
    std::function<uint64_t()> UnixNow;  // seconds since 1970 UTC
};

enum class SealedFetch
{
    Accepted,
    NotFetched,  // one of the three files could not be fetched
    Refused,     // not the publisher's, expired or replayed; `why` says which
};

// Fetches `name` (and name.seal, name.seal.sig) from `baseUrl` into `folder`, checks it and, when
// accepted, keeps its serial as the highest for `serverKey` in folder/PublishSerials.txt. The
// fetched copies are removed again; `bytes` gets the file.
SealedFetch FetchSealedFile(const xNarrowString& baseUrl, const xNarrowString& name, const xString& folder,
                            const xNarrowString& serverKey, const Sha256Digest& publisher, const SealedFetchIo& io,
                            ByteVector& bytes, xNarrowString& why);

// Fetches only the seal of `name` (name.seal, name.seal.sig) from `baseUrl` through `folder` and
// takes it when the pinned publisher signed it for that name; the sealed bytes are checked by the
// caller with CheckFileSeal (for a file whose published form is another, such as the packed font).
// A missing seal or signature is Refused: a pinned publisher seals what it publishes.
SealedFetch FetchFileSeal(const xNarrowString& baseUrl, const xNarrowString& name, const xString& folder,
                          const Sha256Digest& publisher, const SealedFetchIo& io, FileSeal& seal, xNarrowString& why);

// The highest serial kept for `serverKey` (0: none) and its update (kept only when higher).
uint64_t StoredPublishSerial(const xString& folder, const xNarrowString& serverKey);
bool StorePublishSerial(const xString& folder, const xNarrowString& serverKey, uint64_t serial);

// The version lookup's fetch of ClientVersionSID.txt (its seal and signature beside it, at the
// address asked for) that takes only the pinned publisher's sealed file (fetched through the
// launcher folder); `refusal` gets why the last one was refused (empty after one accepted or not
// fetched). The highest serial is kept under `serverKey`: the first of the resource servers, so
// that mirrors share it and a mirror that lags behind is refused as a replay.
std::function<xNarrowString(const xNarrowString& url)> SealedVersionFetch(const xNarrowString& serverKey,
                                                                          const Sha256Digest& publisher,
                                                                          xNarrowString& refusal);

// The first line of a text as DownloadText gives it: at most 2047 bytes, cut at "\r\n", then "\n".
xNarrowString FirstLineOf(const ByteVector& bytes);
