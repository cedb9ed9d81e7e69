/*
 * Verifies a detached CMS signature over a block of content with OpenSSL and accepts it only when
 * its single signer's certificate matches the pinned SHA-256 digest. The signature is parsed and
 * its shape checked, and the content is then verified against it without building a certificate
 * chain. Finally the signer certificate is encoded to DER, hashed and handed to CheckSigner with
 * the pinned digest.
 */
#include "Launcher/LauncherShared/Module/Package/DetachedSignature.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/x509.h>

#include <memory>

namespace {

// These deleters let unique_ptr release the OpenSSL objects on every return path.
struct BioFree { void operator()(BIO* bio) const { BIO_free(bio); } };
struct CmsFree { void operator()(CMS_ContentInfo* cms) const { CMS_ContentInfo_free(cms); } };
// sk_X509_free frees only the stack, since CMS_get0_signers does not pass ownership of the
// certificates to the caller.
struct SignersFree { void operator()(STACK_OF(X509)* signers) const { sk_X509_free(signers); } };

xNarrowString LastOpenSslError()
{
    char text[256] = "";
    unsigned long code = ERR_peek_last_error();
    if (code)
        ERR_error_string_n(code, text, sizeof(text));
    // Clearing the error queue keeps a stale error from being reported by a later call.
    ERR_clear_error();
    return xNarrowString(code ? text : "no detail");
}

}  // namespace

SignatureCheck VerifyDetachedSignature(const uint8_t* content, size_t contentSize, const uint8_t* signature,
                                       size_t signatureSize, const Sha256Digest& pinnedSigner, xNarrowString& why)
{
    why = xNarrowString();
    if (!SignatureSizesFit(contentSize, signatureSize))
        return SignatureCheck::Malformed;
    std::unique_ptr<BIO, BioFree> signatureBio(BIO_new_mem_buf(signature, int(signatureSize)));
    std::unique_ptr<CMS_ContentInfo, CmsFree> cms(d2i_CMS_bio(signatureBio.get(), nullptr));
    // Only signedData with detached content and exactly one signer info gets past this check.
    if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed || !CMS_is_detached(cms.get()) ||
        sk_CMS_SignerInfo_num(CMS_get0_SignerInfos(cms.get())) != 1) {
        why = LastOpenSslError();
        return SignatureCheck::Malformed;
    }
    // The content is wrapped unchanged, and CMS_BINARY below keeps OpenSSL from translating its
    // line endings before digesting it.
    std::unique_ptr<BIO, BioFree> contentBio(BIO_new_mem_buf(content, int(contentSize)));
    // The signer is pinned, so no chain is built: only the signature and the certificate count.
    if (CMS_verify(cms.get(), nullptr, nullptr, contentBio.get(), nullptr, CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY) != 1) {
        why = LastOpenSslError();
        return SignatureCheck::BadSignature;
    }
    std::unique_ptr<STACK_OF(X509), SignersFree> signers(CMS_get0_signers(cms.get()));
    if (!signers || sk_X509_num(signers.get()) != 1)
        return SignatureCheck::Malformed;
    unsigned char* der = nullptr;
    // With der null, i2d_X509 allocates the buffer, and OPENSSL_free releases it after hashing.
    int derSize = i2d_X509(sk_X509_value(signers.get(), 0), &der);
    if (derSize <= 0)
        return SignatureCheck::Malformed;
    Sha256Digest signer = Sha256(der, size_t(derSize));
    OPENSSL_free(der);
    // The digest of the signer's DER certificate is what gets compared with the pinned one.
    return CheckSigner(signer, pinnedSigner, why);
}
