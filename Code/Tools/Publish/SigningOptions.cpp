/*
 * Reads the optional signing identity from the command line and writes signed seals for published
 * files. ReadSigningOptions loads the certificate and key files, then makes a trial signature, and
 * returns Unsigned, Signed or Refused. PublishSeal builds a FileSeal holding a file's size,
 * SHA-256, serial and expiry. It formats the seal as text, signs that text with the identity, and
 * writes the seal and its detached signature beside the published file.
 */
#include "Tools/Publish/SigningOptions.h"

#include "Launcher/LauncherShared/Module/Package/FileSeal.h"
#include "Launcher/LauncherShared/Module/Package/VersionIndex.h"
#include "Tools/Common/ToolFiles.h"

namespace {

// Certificates and keys are small; anything larger is not one.
constexpr uint64_t kMaxPemSize = 1u << 20;

}  // namespace

SigningChoice ReadSigningOptions(const ToolOptions& args, SigningIdentity& identity, xNarrowString& error)
{
    // Both options or neither are accepted. Exactly one is refused, so --sign-cert alone gives
    // Refused.
    const bool cert = args.Has("sign-cert"), key = args.Has("sign-key");
    if (!cert && !key)
        return SigningChoice::Unsigned;
    if (!cert || !key) {
        error = "--sign-cert and --sign-key go together";
        return SigningChoice::Refused;
    }
    if (!ReadWholeFile(Utf8ToUtf16(args.Get("sign-cert")), kMaxPemSize, identity.CertificatePem, error))
        return SigningChoice::Refused;
    // The key's own read error names only the file.
    if (!ReadWholeFile(Utf8ToUtf16(args.Get("sign-key")), kMaxPemSize, identity.PrivateKeyPem, error))
        return SigningChoice::Refused;
    // A trial signature, so that a wrong identity stops the command before it publishes anything.
    ByteVector trial;
    // The seven bytes of "korvane" are signed and the signature is thrown away; only whether
    // signing succeeds matters.
    if (!SignDetached(reinterpret_cast<const uint8_t*>("korvane"), 7, identity, trial, error))
        return SigningChoice::Refused;
    return SigningChoice::Signed;
}

bool PublishSeal(const xString& folder, const xNarrowString& name, const xNarrowString& bytes, uint64_t serial,
                 uint64_t expires, const SigningIdentity& identity, xNarrowString& error)
{
    // The text's bytes are sealed as they are, counted by Length with no terminator.
    return PublishSeal(folder, name, reinterpret_cast<const uint8_t*>(bytes.CStr()), bytes.Length(), serial, expires,
                       identity, error);
}

bool PublishSeal(const xString& folder, const xNarrowString& name, const uint8_t* bytes, size_t size, uint64_t serial,
                 uint64_t expires, const SigningIdentity& identity, xNarrowString& error)
{
    FileSeal seal;
    seal.File = name;
    seal.Size = size;
    seal.Sha256 = Sha256(bytes, size);
    seal.Serial = serial;
    seal.Expires = expires;
    const xNarrowString text = FormatFileSeal(seal);
    ByteVector signature;
    if (!SignDetached(reinterpret_cast<const uint8_t*>(text.CStr()), text.Length(), identity, signature, error))
        return false;
    // folder and the name are joined with no separator added in between.
    const xString sealPath = folder + Utf8ToUtf16(name + kSealSuffix);
    // The seal is written before its signature. If the signature write fails, the seal file has
    // already been written.
    return WritePublishedFile(sealPath, text.CStr(), text.Length(), error) &&
           WritePublishedFile(sealPath + Utf8ToUtf16(kSignatureSuffix), signature.Data(), signature.Size(), error);
}
