#pragma once
// SHA-256 from the platform's crypto library (CNG on Windows, OpenSSL elsewhere): the strong hash
// of the signed version index, computed only over bytes that are fetched or published.
#include "Engine/Common/xString.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

using Sha256Digest = std::array<uint8_t, 32>;

class Sha256Stream
{
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;

    void Update(const void* data, size_t length);
    // The digest of everything given so far; the stream starts again empty afterwards.
    Sha256Digest Finish();

private:
    struct State;
    std::unique_ptr<State> State_;
};

Sha256Digest Sha256(const void* data, size_t length);

// 64 lower-case hex digits.
xNarrowString FormatSha256(const Sha256Digest& digest);
// Exactly 64 hex digits in either case; ":" between pairs is allowed (as certificate
// fingerprints are printed). False for anything else.
bool ParseSha256(const xNarrowString& text, Sha256Digest& out);
