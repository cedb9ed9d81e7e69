#pragma once
// The seal of a published file that a launcher must not take from anyone but the publisher
// ("ClientVersionSID.txt", "LauncherVersion.txt", the font): "<file>.seal", signed by the detached
// signature "<file>.seal.sig". The file itself stays byte for byte as it is, so a launcher that
// knows no seals still reads it. The seal is UTF-8 text, one record a line:
//
//   korvane-seal 1
//   file ClientVersionSID.txt
//   size 41
//   sha256 <64 hex digits>
//   serial 1765790000          (strictly increasing from one publication to the next)
//   expires 1766394800         (optional: seconds since 1970-01-01 UTC)
//
// Lines of other kinds are skipped, so records can be added later.
#include "Engine/Common/xString.h"
#include "Launcher/LauncherShared/Module/Package/Sha256.h"

#include <cstdint>

struct FileSeal
{
    xNarrowString File;
    uint64_t Size = 0;
    Sha256Digest Sha256{};
    uint64_t Serial = 0;
    uint64_t Expires = 0;  // 0: never
};

inline constexpr char kSealSuffix[] = ".seal";
inline constexpr uint64_t kMaxSealSize = 4096;  // a seal is a few short lines

xNarrowString FormatFileSeal(const FileSeal& seal);
bool ParseFileSeal(const uint8_t* text, size_t size, FileSeal& out, xNarrowString& error);

enum class SealCheck
{
    Good,
    OtherFile,  // the seal is of another file, or the bytes are not the sealed ones
    Expired,
    Replayed,   // an older serial than one accepted before
};

const char* SealCheckText(SealCheck check);
// The file's bytes against the seal at `now` (seconds since 1970 UTC), given the highest serial
// accepted before (0: none).
SealCheck CheckFileSeal(const FileSeal& seal, const xNarrowString& fileName, const uint8_t* bytes, size_t size,
                        uint64_t now, uint64_t highestSerial);

// The seal of `name`: its signature by the pinned publisher first, then its text. False with why
// (the signature's refusal and its details, or the malformed line).
bool OpenSignedSeal(const xNarrowString& name, const uint8_t* sealText, size_t sealSize, const uint8_t* signature,
                    size_t signatureSize, const Sha256Digest& publisher, FileSeal& seal, xNarrowString& why);
