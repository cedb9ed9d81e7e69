#pragma once
// What a launcher pinning the publisher would make of one sealed file as the resource server
// serves it: the seal's signature, the file it names, the sealed size and SHA-256 against the
// bytes the launcher uses (the font unpacked), and the expiry. The serial is shown, not judged:
// only a launcher knows the highest one it accepted.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"
#include "Launcher/LauncherShared/Module/Package/Sha256.h"

#include <cstdint>

struct SealVerdict
{
    bool Good = false;
    xNarrowString Text;  // one line without the file's name: what the seal vouches for, or why it is refused
};

SealVerdict CheckPublishedSeal(const xNarrowString& name, const ByteVector& bytes, const ByteVector& sealText,
                               const ByteVector& signature, const Sha256Digest& publisher, uint64_t now);
