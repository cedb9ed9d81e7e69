#pragma once
// Makes the detached CMS (PKCS #7) signature the launcher checks (DetachedSignature.h): one
// signer, its certificate inside, DER encoded, over the file's bytes as they are. The private
// key never leaves this call and is never written into a message.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"

struct SigningIdentity
{
    ByteVector CertificatePem;  // the publisher's X.509 certificate (PEM)
    ByteVector PrivateKeyPem;   // its private key (PEM, unencrypted; RSA or ECDSA)
};

// False with a reason when the certificate or key cannot be read, do not belong together, or
// this build cannot sign.
bool SignDetached(const uint8_t* content, size_t size, const SigningIdentity& identity, ByteVector& signature,
                  xNarrowString& error);
