/*
 * Checks a detached PKCS #7 signature over content with CryptoAPI and pins its signer.
 * VerifyDetachedSignature insists on exactly one signer and verifies the signature with the
 * certificate inside the message; SignedDigestIsContents then decodes the message again to compare
 * its signed SHA-256 digest with the content; last, the signer certificate's SHA-256 fingerprint
 * goes to CheckSigner with the pinned value. CertificateOwner and MessageOwner free their handles
 * on every return path.
 */
#include "Launcher/LauncherShared/Module/Package/DetachedSignature.h"

#include <windows.h>
#include <bcrypt.h>
#include <wincrypt.h>

#include <cstring>
#include <vector>

namespace {

constexpr DWORD kEncoding = PKCS_7_ASN_ENCODING | X509_ASN_ENCODING;

struct CertificateOwner
{
    PCCERT_CONTEXT Context = nullptr;
    ~CertificateOwner()
    {
        if (Context)
            CertFreeCertificateContext(Context);
    }
};

struct MessageOwner
{
    HCRYPTMSG Handle = nullptr;
    ~MessageOwner()
    {
        if (Handle)
            CryptMsgClose(Handle);
    }
};

// Two calls: the first asks only for the size, the second fills a buffer of that size; a size of 0
// counts as failure.
bool GetParameter(HCRYPTMSG message, DWORD parameter, std::vector<uint8_t>& out)
{
    DWORD size = 0;
    if (!CryptMsgGetParam(message, parameter, 0, nullptr, &size) || size == 0)
        return false;
    out.assign(size, 0);
    return CryptMsgGetParam(message, parameter, 0, out.data(), &size) != FALSE;
}

// Wine verifies the signature over the signed attributes but never compares their message digest
// with the content, so a signature lifted from another file would pass there. The digest is
// compared here: SHA-256 only, and a signature without signed attributes is not accepted.
bool SignedDigestIsContents(const uint8_t* signature, size_t signatureSize, const uint8_t* content,
                            size_t contentSize, xNarrowString& why)
{
    MessageOwner message;
    // Opened as detached, the message takes only the signature bytes; the content is hashed on its
    // own below.
    message.Handle = CryptMsgOpenToDecode(kEncoding, CMSG_DETACHED_FLAG, 0, 0, nullptr, nullptr);
    std::vector<uint8_t> info, digest;
    if (!message.Handle || !CryptMsgUpdate(message.Handle, signature, DWORD(signatureSize), TRUE) ||
        !GetParameter(message.Handle, CMSG_SIGNER_INFO_PARAM, info)) {
        why = "the signer's information cannot be read";
        return false;
    }
    // The buffer holds a CMSG_SIGNER_INFO followed by the data its pointers refer to, so info must
    // outlive signer.
    const auto* signer = reinterpret_cast<const CMSG_SIGNER_INFO*>(info.data());
    if (!signer->HashAlgorithm.pszObjId || std::strcmp(signer->HashAlgorithm.pszObjId, szOID_NIST_sha256) != 0) {
        why = "the signature's digest is not SHA-256";
        return false;
    }
    // AuthAttrs are the signed attributes; a list without them gives no digest and is refused
    // below.
    const CRYPT_ATTRIBUTES* list = &signer->AuthAttrs;
    const CRYPT_ATTRIBUTE* found = nullptr;
    DWORD digests = 0;
    for (DWORD i = 0; i < list->cAttr; ++i)
        if (list->rgAttr[i].pszObjId && std::strcmp(list->rgAttr[i].pszObjId, szOID_PKCS_9_MESSAGE_DIGEST) == 0) {
            found = &list->rgAttr[i];
            ++digests;
        }
    DWORD size = 0;
    // found is set whenever digests is 1; this first decode call only sizes the output.
    if (digests != 1 || found->cValue != 1 ||
        !CryptDecodeObject(kEncoding, X509_OCTET_STRING, found->rgValue[0].pbData, found->rgValue[0].cbData, 0,
                           nullptr, &size)) {
        why = "no single message digest among the signed attributes";
        return false;
    }
    digest.assign(size, 0);
    if (!CryptDecodeObject(kEncoding, X509_OCTET_STRING, found->rgValue[0].pbData, found->rgValue[0].cbData, 0,
                           digest.data(), &size)) {
        why = "the message digest cannot be read";
        return false;
    }
    // X509_OCTET_STRING decodes to a CRYPT_DATA_BLOB whose bytes sit in the same buffer.
    const auto* blob = reinterpret_cast<const CRYPT_DATA_BLOB*>(digest.data());
    const Sha256Digest contents = Sha256(content, contentSize);
    // The digest must be 32 bytes long and equal SHA-256 of the content.
    if (blob->cbData != contents.size() || std::memcmp(blob->pbData, contents.data(), contents.size()) != 0) {
        why = "the signed digest is not the file's";
        return false;
    }
    return true;
}

}  // namespace

SignatureCheck VerifyDetachedSignature(const uint8_t* content, size_t contentSize, const uint8_t* signature,
                                       size_t signatureSize, const Sha256Digest& pinnedSigner, xNarrowString& why)
{
    // Cleared so a result without a reason carries no older one.
    why = xNarrowString();
    if (!SignatureSizesFit(contentSize, signatureSize))
        return SignatureCheck::Malformed;
    // No signer and several signers are both refused as malformed, with the last error code as the
    // reason.
    if (CryptGetMessageSignerCount(kEncoding, signature, DWORD(signatureSize)) != 1) {
        why = xNarrowString::Printf("error 0x%08lx", static_cast<unsigned long>(GetLastError()));
        return SignatureCheck::Malformed;
    }
    CRYPT_VERIFY_MESSAGE_PARA parameters = {};
    parameters.cbSize = sizeof(parameters);
    parameters.dwMsgAndCertEncodingType = kEncoding;
    // An empty content is given as a valid pointer with length 0.
    static const BYTE kEmpty = 0;
    const BYTE* contents[1] = {contentSize ? content : &kEmpty};
    DWORD sizes[1] = {DWORD(contentSize)};
    // Receives the signer's certificate context on success; its destructor frees it.
    CertificateOwner signer;
    // The signer comes from the certificates in the message; it is pinned below, no store is asked.
    if (!CryptVerifyDetachedMessageSignature(&parameters, 0, signature, DWORD(signatureSize), 1, contents, sizes,
                                             &signer.Context)) {
        why = xNarrowString::Printf("error 0x%08lx", static_cast<unsigned long>(GetLastError()));
        return SignatureCheck::BadSignature;
    }
    // A success without a certificate leaves nothing to pin.
    if (!signer.Context)
        return SignatureCheck::Malformed;
    // Runs only after the signature itself has verified.
    if (!SignedDigestIsContents(signature, signatureSize, content, contentSize, why))
        return SignatureCheck::BadSignature;
    Sha256Digest fingerprint{};
    // Passed in as the buffer size and returned as the hash length, which must be 32.
    DWORD fingerprintSize = DWORD(fingerprint.size());
    // CryptHashCertificate2 works under Wine, where the SHA-256 certificate property does not.
    if (!CryptHashCertificate2(BCRYPT_SHA256_ALGORITHM, 0, nullptr, signer.Context->pbCertEncoded,
                               signer.Context->cbCertEncoded, fingerprint.data(), &fingerprintSize) ||
        fingerprintSize != fingerprint.size()) {
        why = "the signer's certificate could not be hashed";
        return SignatureCheck::Malformed;
    }
    // CheckSigner's result is returned as it is.
    return CheckSigner(fingerprint, pinnedSigner, why);
}
