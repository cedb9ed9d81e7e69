/*
 * Produces a detached CMS signature in DER form with OpenSSL, from a PEM certificate and an
 * unencrypted PEM private key. Each OpenSSL object is held by a unique_ptr with a matching free
 * functor, so every early return releases whatever was created so far. Failures go through Refuse,
 * which adds the library's most recent queued error to the message and empties the queue.
 */
#include "Tools/Publishing/DetachedSigner.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

namespace {

struct BioFree { void operator()(BIO* bio) const { BIO_free(bio); } };
struct CmsFree { void operator()(CMS_ContentInfo* cms) const { CMS_ContentInfo_free(cms); } };
struct X509Free { void operator()(X509* certificate) const { X509_free(certificate); } };
struct KeyFree { void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); } };

std::unique_ptr<BIO, BioFree> MemoryBio(const ByteVector& bytes)
{
    // The int cast limits the buffer to 2 GiB - 1. A memory BIO made this way reads `bytes` in
    // place, so `bytes` must outlive the BIO.
    return std::unique_ptr<BIO, BioFree>(BIO_new_mem_buf(bytes.Data(), int(bytes.Size())));
}

bool Refuse(xNarrowString& error, const char* what)
{
    // The library's reason names no key material, only what failed.
    char reason[256] = "";
    // Reads the latest queued error without removing it; 0 means the queue is empty, and then the
    // message gets no parenthesis.
    unsigned long code = ERR_peek_last_error();
    if (code)
        ERR_error_string_n(code, reason, sizeof(reason));
    // Emptying the queue keeps stale errors out of a later Refuse.
    ERR_clear_error();
    error = xNarrowString(what) + (code ? xNarrowString(" (") + reason + ")" : xNarrowString());
    return false;
}

}  // namespace

bool SignDetached(const uint8_t* content, size_t size, const SigningIdentity& identity, ByteVector& signature,
                  xNarrowString& error)
{
    // Matches the int cast used for the content BIO below.
    if (size > 0x7FFFFFFF)
        return error = "the file is too large to sign", false;
    auto certificateBio = MemoryBio(identity.CertificatePem);
    std::unique_ptr<X509, X509Free> certificate(PEM_read_bio_X509(certificateBio.get(), nullptr, nullptr, nullptr));
    if (!certificate)
        return Refuse(error, "the signing certificate is not a PEM X.509 certificate");
    auto keyBio = MemoryBio(identity.PrivateKeyPem);
    // No passphrase callback: an encrypted key is refused instead of prompting.
    std::unique_ptr<EVP_PKEY, KeyFree> key(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, const_cast<char*>("")));
    if (!key)
        return Refuse(error, "the signing key is not an unencrypted PEM private key");
    // Returns 1 only when the key pairs with the certificate's public key.
    if (X509_check_private_key(certificate.get(), key.get()) != 1)
        return Refuse(error, "the signing key does not belong to the signing certificate");
    std::unique_ptr<BIO, BioFree> contentBio(BIO_new_mem_buf(content, int(size)));
    std::unique_ptr<CMS_ContentInfo, CmsFree> cms(
        CMS_sign(certificate.get(), key.get(), nullptr, contentBio.get(), CMS_DETACHED | CMS_BINARY | CMS_NOSMIMECAP));
    if (!cms)
        return Refuse(error, "signing failed");
    std::unique_ptr<BIO, BioFree> out(BIO_new(BIO_s_mem()));
    if (i2d_CMS_bio(out.get(), cms.get()) != 1)
        return Refuse(error, "the signature could not be encoded");
    char* data = nullptr;
    // The pointer refers to the BIO's own buffer, which lives only as long as `out`, so the bytes
    // are copied into `signature` before returning.
    long length = BIO_get_mem_data(out.get(), &data);
    signature.Resize(size_t(length));
    for (long i = 0; i < length; ++i)
        signature[size_t(i)] = uint8_t(data[i]);
    return true;
}
