#pragma once
// Checks a detached CMS (PKCS #7) signature over a file's bytes with the platform's crypto
// (CryptoAPI on Windows, OpenSSL elsewhere). The signer is pinned by the SHA-256 of its
// certificate (DER); no trust store is consulted, so the check is the same on Windows, under
// Wine (whose chain checks are incomplete) and on Linux.
#include "Engine/Common/xString.h"
#include "Launcher/LauncherShared/Module/Package/Sha256.h"

#include <cstddef>
#include <cstdint>

enum class SignatureCheck
{
    Valid,         // signed by the pinned signer, bytes unchanged
    Malformed,     // not a detached signature with exactly one signer
    BadSignature,  // the signature does not hold over these bytes
    OtherSigner,   // a valid signature, by another certificate
};

const char* SignatureCheckText(SignatureCheck check);

// Valid when the signer's certificate is the pinned one; otherwise OtherSigner with both in `why`.
SignatureCheck CheckSigner(const Sha256Digest& signer, const Sha256Digest& pinnedSigner, xNarrowString& why);

// Whether the sizes fit the platforms' calls, which take 32-bit signed lengths: an empty or larger
// signature, or larger content, is refused as malformed before either platform reads a byte.
bool SignatureSizesFit(size_t contentSize, size_t signatureSize);

// `why` gets the details of a refusal (the platform's error, the signer's fingerprint).
SignatureCheck VerifyDetachedSignature(const uint8_t* content, size_t contentSize, const uint8_t* signature,
                                       size_t signatureSize, const Sha256Digest& pinnedSigner, xNarrowString& why);
