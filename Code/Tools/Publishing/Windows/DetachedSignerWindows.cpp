#include "Tools/Publishing/DetachedSigner.h"

// The Windows build of the publishing tool does not sign: the publisher signs on Linux, where
// the key is read by OpenSSL. Checking signatures works in every build.
bool SignDetached(const uint8_t*, size_t, const SigningIdentity&, ByteVector&, xNarrowString& error)
{
    error = "this Windows build of korvane-publish cannot sign; sign with the Linux build of korvane-publish";
    return false;
}
