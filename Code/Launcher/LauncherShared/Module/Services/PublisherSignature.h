#pragma once
// The check that an executable carries a valid Authenticode signature of the game's publisher,
// made before the launcher starts the game (and a downloaded launcher). The publisher is pinned
// by the SHA-256 of its signing certificate, a deployment setting.
#include "Engine/Common/xString.h"

#include <array>
#include <cstdint>

struct PublisherIdentity
{
    // SHA-256 of the signing certificate's DER encoding. All zero: not configured, so no
    // signature matches it.
    std::array<uint8_t, 32> Sha256{};

    bool IsConfigured() const;
    friend bool operator==(const PublisherIdentity& a, const PublisherIdentity& b) { return a.Sha256 == b.Sha256; }
    friend bool operator!=(const PublisherIdentity& a, const PublisherIdentity& b) { return !(a == b); }
};

// Reads 64 hex digits in either case, optionally grouped by ":" or spaces as openssl and the
// certificate viewer print them. False, with out cleared, for anything else.
bool ParsePublisherIdentity(const xNarrowString& text, PublisherIdentity& out);
// 64 lower-case hex digits.
xNarrowString FormatPublisherIdentity(const PublisherIdentity& identity);
// The identity this build pins (deployment setting "PublisherSha256"); not configured when the
// setting is empty, all zero or malformed.
PublisherIdentity ConfiguredPublisher();

// Whether updates must come sealed and signed by `publisher`: the deployment's "SignedUpdates"
// setting is "on", or the environment's KORVANE_SIGNED_UPDATES is "on" (a switch that can only
// add the check, so a test can pin a deployment that leaves it off). Never without a publisher.
bool SignedUpdatesRequired(const PublisherIdentity& publisher, const char* deploySetting, const char* environmentSwitch);
// The decision for this build and process.
bool ConfiguredSignedUpdates();

// True when the signer is the pinned publisher; otherwise false with both fingerprints in whyNot.
bool MatchesPinnedPublisher(const PublisherIdentity& signer, const PublisherIdentity& pinned, xNarrowString& whyNot);
// Readable texts for the trust API's answers: a WinVerifyTrust result, and the error bits of a
// certificate chain's trust status. Each ends with the number in hex.
xNarrowString DescribeTrustResult(uint32_t result);
xNarrowString DescribeChainErrors(uint32_t errorStatus);

// True when the file at path (engine form) carries a valid Authenticode signature whose signer
// certificate chains to a trusted root and is the pinned publisher's; otherwise false with a
// readable reason in whyNot. Builds without the Windows trust API refuse every file.
bool VerifyPublisherSignature(const xString& path, const PublisherIdentity& pinned, xNarrowString& whyNot);
