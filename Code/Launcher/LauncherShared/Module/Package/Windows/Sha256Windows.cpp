/*
 * Computes SHA-256 digests through Windows CNG, using one algorithm provider shared by the process
 * and one hash object per stream, which is created when the stream is built. Update feeds data
 * into that hash object. Finish takes the digest, destroys the hash object and creates a new one,
 * so the same stream can hash again. If opening the provider or creating the hash fails, the
 * handle stays null: Update then skips its data and Finish returns zeros.
 */
#include "Launcher/LauncherShared/Module/Package/Sha256.h"

#include <windows.h>
#include <bcrypt.h>

namespace {

// Opened once for the process: opening the provider costs far more than one small hash.
BCRYPT_ALG_HANDLE Sha256Algorithm()
{
    static BCRYPT_ALG_HANDLE algorithm = [] {
        BCRYPT_ALG_HANDLE handle = nullptr;
        if (BCryptOpenAlgorithmProvider(&handle, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0)
            handle = nullptr;
        return handle;
    }();
    return algorithm;
}

}  // namespace

struct Sha256Stream::State
{
    BCRYPT_HASH_HANDLE Hash = nullptr;
    void Start()
    {
        if (BCryptCreateHash(Sha256Algorithm(), &Hash, nullptr, 0, nullptr, 0, 0) != 0)
            Hash = nullptr;
    }
    void Close()
    {
        if (Hash)
            BCryptDestroyHash(Hash);
        Hash = nullptr;
    }
    ~State() { Close(); }
};

Sha256Stream::Sha256Stream() : State_(new State)
{
    State_->Start();
}

Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::Update(const void* data, size_t length)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (State_->Hash && length) {
        // BCryptHashData takes a ULONG length, so input goes in pieces of at most 2^30 bytes; 3
        // GiB of input takes three calls.
        ULONG piece = length > 0x40000000u ? 0x40000000u : ULONG(length);
        BCryptHashData(State_->Hash, const_cast<PUCHAR>(bytes), piece, 0);
        bytes += piece;
        length -= piece;
    }
}

Sha256Digest Sha256Stream::Finish()
{
    // An all-zero digest when the provider failed: it matches no published file.
    Sha256Digest digest{};
    if (State_->Hash)
        BCryptFinishHash(State_->Hash, digest.data(), ULONG(digest.size()), 0);
    State_->Close();
    // Restarting here lets the next Update begin a fresh digest on the same stream.
    State_->Start();
    return digest;
}
