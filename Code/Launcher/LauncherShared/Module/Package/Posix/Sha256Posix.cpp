/*
 * Backs Sha256Stream with an OpenSSL EVP digest context held behind the private State: State makes
 * and frees the context, construction sets it up for SHA-256, Update feeds it and Finish reads it
 * out.
 */
#include "Launcher/LauncherShared/Module/Package/Sha256.h"

#include <openssl/evp.h>

struct Sha256Stream::State
{
    EVP_MD_CTX* Context = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free(Context); }
};

Sha256Stream::Sha256Stream() : State_(new State)
{
    EVP_DigestInit_ex(State_->Context, EVP_sha256(), nullptr);
}

Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::Update(const void* data, size_t length)
{
    EVP_DigestUpdate(State_->Context, data, length);
}

Sha256Digest Sha256Stream::Finish()
{
    Sha256Digest digest{};
    unsigned int size = 0;
    EVP_DigestFinal_ex(State_->Context, digest.data(), &size);
    // Setting the context up again right after the final step lets the same stream hash a new
    // message.
    EVP_DigestInit_ex(State_->Context, EVP_sha256(), nullptr);
    return digest;
}
