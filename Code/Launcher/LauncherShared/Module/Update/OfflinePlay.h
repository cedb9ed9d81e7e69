#pragma once
// Offline play: whether the game may start while the resource server cannot be reached.
//
// After a run has brought the client folder to its manifest, the launcher folder keeps a record
// of what was verified ("VerifiedClient.txt"): the server id, the version, the SHA-256 of the
// stored manifest and a fingerprint of the size and write time of every file that manifest
// lists. The game is offered offline only while that record still describes the folder.
//
// Why sizes and times and not a full checksum pass: a player who meets a dead server wants the
// game within a moment, and the checksums were already compared when the record was written.
// Any file the launcher or anything else rewrote, truncated or deleted since then changes its
// size or time; a full pass could only refuse (nothing can be repaired without the server) and
// would keep the player waiting as long as a whole check. The next online start checks all.
#include "Engine/Common/xString.h"
#include "Launcher/LauncherShared/Module/Package/PackageManifest.h"
#include "Launcher/LauncherShared/Module/Package/Sha256.h"

#include <cstdint>
#include <functional>

inline constexpr char kVerifiedClientName[] = "VerifiedClient.txt";

struct VerifiedClient
{
    xNarrowString Sid;      // the game server whose version this was
    xNarrowString Version;  // the client version, as in "Startup<version>.crc"
    Sha256Digest Manifest{};
    Sha256Digest Files{};   // ClientFilesFingerprint over the manifest's entries
};

// "sid=", "version=", "manifest=" and "files=" lines.
xNarrowString FormatVerifiedClient(const VerifiedClient& record);
// False for anything FormatVerifiedClient would not have written (a line missing, a digest
// that is not 64 hex digits, a version that could not name a file).
bool ParseVerifiedClient(const xNarrowString& text, VerifiedClient& record);

struct FileStamp
{
    uint64_t Size = ~uint64_t(0);  // all bits set: missing
    int64_t Modified = 0;
};

// SHA-256 over every entry's name, size and write time, in the manifest's order.
Sha256Digest ClientFilesFingerprint(const PackageEntryList& entries,
                                    const std::function<FileStamp(const xString& name)>& stampOf);

enum class OfflineVerdict : int32_t
{
    Offered,
    NeverVerified,    // no record (or an unreadable one)
    OtherServer,      // verified for another server id or another version than the one asked for
    ManifestChanged,  // the stored manifest is gone or not the one verified
    FilesChanged,     // a listed file is missing or has another size or time
};

// What is known when the server cannot be reached.
struct OfflineFacts
{
    bool HasRecord = false;
    VerifiedClient Record;
    xNarrowString Sid;            // the chosen game server
    xNarrowString Version;        // the version the run was for; empty while none was chosen yet
    bool ManifestRead = false;    // the stored manifest of the record's version was read
    Sha256Digest Manifest{};      // its SHA-256
    Sha256Digest Files{};         // the folder's fingerprint by that manifest
};

OfflineVerdict DecideOfflinePlay(const OfflineFacts& facts);
const char* OfflineVerdictText(OfflineVerdict verdict);
