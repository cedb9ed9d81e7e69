#pragma once
// The publisher's signing identity as the commands take it: --sign-cert CERT --sign-key KEY, both
// or neither. The key file's bytes stay in memory and in no message.
#include "Tools/Common/ToolOptions.h"
#include "Tools/Publishing/DetachedSigner.h"

inline constexpr OptionSpec kSignCertOption = OptionalValue("sign-cert");
inline constexpr OptionSpec kSignKeyOption = OptionalValue("sign-key");

enum class SigningChoice
{
    Unsigned,
    Signed,
    Refused,  // `error` says why
};

SigningChoice ReadSigningOptions(const ToolOptions& args, SigningIdentity& identity, xNarrowString& error);

// Publishes folder/name.seal (the file's size and SHA-256, serial, expiry) and its signature
// folder/name.seal.sig for the published file `bytes`.
bool PublishSeal(const xString& folder, const xNarrowString& name, const xNarrowString& bytes, uint64_t serial,
                 uint64_t expires, const SigningIdentity& identity, xNarrowString& error);
// The same for bytes that are not published as they are (the font is published packed).
bool PublishSeal(const xString& folder, const xNarrowString& name, const uint8_t* bytes, size_t size, uint64_t serial,
                 uint64_t expires, const SigningIdentity& identity, xNarrowString& error);
