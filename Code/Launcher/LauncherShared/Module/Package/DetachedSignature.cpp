/*
 * Small pieces of the detached-signature check: comparing the signer's certificate digest with the
 * pinned one, bounding the sizes the platform calls take, and the text for each result.
 */
#include "Launcher/LauncherShared/Module/Package/DetachedSignature.h"

SignatureCheck CheckSigner(const Sha256Digest& signer, const Sha256Digest& pinnedSigner, xNarrowString& why)
{
    if (signer == pinnedSigner)
        return SignatureCheck::Valid;
    // `why` is written only on a mismatch and is left untouched on Valid.
    why = "signer " + FormatSha256(signer) + ", pinned " + FormatSha256(pinnedSigner);
    return SignatureCheck::OtherSigner;
}

bool SignatureSizesFit(size_t contentSize, size_t signatureSize)
{
    // INT32_MAX, the largest 32-bit signed length.
    constexpr size_t kLargest = 0x7FFFFFFF;
    return signatureSize != 0 && signatureSize <= kLargest && contentSize <= kLargest;
}

const char* SignatureCheckText(SignatureCheck check)
{
    switch (check) {
    case SignatureCheck::Valid:
        return "signed by the pinned publisher";
    case SignatureCheck::Malformed:
        return "the signature file is not a detached signature of one signer";
    case SignatureCheck::BadSignature:
        return "the signature does not match the file";
    case SignatureCheck::OtherSigner:
        return "signed by another certificate than the pinned publisher's";
    }
    // Reached only for a value outside the four enumerators, such as a cast integer.
    return "unknown";
}
