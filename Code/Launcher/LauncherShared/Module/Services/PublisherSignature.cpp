/*
 * Holds the pure side of the signature check. It parses the pinned certificate fingerprint from
 * deployment text and compares a signer with it. It decides whether signed updates are required,
 * and turns trust API numbers into readable reasons. An all-zero identity means "not configured"
 * throughout: it matches no signer and switches signed updates off.
 */
#include "Launcher/LauncherShared/Module/Services/PublisherSignature.h"

#include "DeploySettings.h"

#include <cstdlib>

namespace {

// The trust API's codes (WinError.h, WinCrypt.h), spelled out so that the texts are portable.
struct CodeText
{
    uint32_t Code;
    const char* Text;
};

// Looked up by exact equality; a code not listed keeps the generic text.
const CodeText TrustResults[] = {
    {0x800B0100u, "the file is not signed"},
    {0x80096010u, "the file was changed after it was signed"},
    {0x800B0003u, "the file is not of a kind that carries a signature"},
    {0x800B0109u, "the signature chains to a root that is not trusted"},
    {0x800B0101u, "the signing certificate has expired or is not yet valid"},
    {0x800B010Cu, "the signing certificate was revoked"},
    {0x800B0111u, "the signer is explicitly distrusted"},
    {0x800B0004u, "the signature is not trusted"},
    {0x80096004u, "a certificate's own signature is not valid"},
    {0x80092003u, "the file cannot be read"},
    {0x80070002u, "the file does not exist"},
    {0x00000002u, "the file does not exist"},  // Wine returns the plain system error
    {0x80070003u, "the file's folder does not exist"},
    {0x00000003u, "the file's folder does not exist"},
};

// Single bits, tested one by one, so a status can name several causes.
const CodeText ChainErrors[] = {
    {0x00000001u, "a certificate has expired or is not yet valid"},
    {0x00000004u, "a certificate was revoked"},
    {0x00000008u, "a certificate's signature is not valid"},
    {0x00000010u, "the certificate is not meant for code signing"},
    {0x00000020u, "the chain ends in a root that is not trusted"},
    {0x00000040u, "the revocation status is unknown"},
    {0x00000800u, "the certificate is explicitly distrusted"},
    {0x00010000u, "the chain does not reach a trusted root"},
};

}  // namespace

bool PublisherIdentity::IsConfigured() const
{
    // One non-zero byte is enough to count as configured.
    for (uint8_t byte : Sha256)
        if (byte != 0)
            return true;
    return false;
}

bool ParsePublisherIdentity(const xNarrowString& text, PublisherIdentity& out)
{
    // Cleared first, so every false return leaves an unconfigured identity.
    out = PublisherIdentity();
    PublisherIdentity parsed;
    uint32_t digits = 0;
    for (const char* p = text.Begin(); p != text.End(); ++p)
    {
        // Separators may stand anywhere, so "AB:CD", "ab cd" and "abcd" read alike.
        if (*p == ':' || *p == ' ')
            continue;
        int value = HexDigitValue(*p);
        // A 65th digit is refused before it is written, so index 31 is never passed.
        if (value < 0 || digits == 64)
            return false;
        // Two digits make a byte, high nibble first: "A" gives 0x0A, then "B" gives 0xAB.
        parsed.Sha256[digits / 2] = uint8_t(parsed.Sha256[digits / 2] << 4 | value);
        ++digits;
    }
    if (digits != 64)
        return false;
    out = parsed;
    return true;
}

xNarrowString FormatPublisherIdentity(const PublisherIdentity& identity)
{
    xNarrowString text;
    for (uint8_t byte : identity.Sha256)
        text.AppendFormat("%02x", byte);
    return text;
}

PublisherIdentity ConfiguredPublisher()
{
    PublisherIdentity identity;
    // The result is ignored because a failed parse already leaves the identity zeroed.
    ParsePublisherIdentity(xNarrowString(Deploy::kPublisherSha256), identity);
    return identity;
}

bool SignedUpdatesRequired(const PublisherIdentity& publisher, const char* deploySetting, const char* environmentSwitch)
{
    // Only the exact lower-case "on" counts, and null counts as off.
    const auto on = [](const char* text) { return text != nullptr && xNarrowString(text) == "on"; };
    return publisher.IsConfigured() && (on(deploySetting) || on(environmentSwitch));
}

bool ConfiguredSignedUpdates()
{
    return SignedUpdatesRequired(ConfiguredPublisher(), Deploy::kSignedUpdates, std::getenv("KORVANE_SIGNED_UPDATES"));
}

bool MatchesPinnedPublisher(const PublisherIdentity& signer, const PublisherIdentity& pinned, xNarrowString& whyNot)
{
    if (!pinned.IsConfigured())
    {
        whyNot = "no publisher identity is configured";
        return false;
    }
    if (signer != pinned)
    {
        whyNot.Format("it is signed by another publisher (certificate SHA-256 %s, expected %s)",
                      FormatPublisherIdentity(signer).CStr(), FormatPublisherIdentity(pinned).CStr());
        return false;
    }
    whyNot.Clear();
    return true;
}

xNarrowString DescribeTrustResult(uint32_t result)
{
    const char* text = "the signature check failed";
    // The texts are distinct codes, so at most one entry matches.
    for (const CodeText& known : TrustResults)
        if (known.Code == result)
            text = known.Text;
    return xNarrowString::Printf("%s (WinVerifyTrust 0x%08X)", text, unsigned(result));
}

xNarrowString DescribeChainErrors(uint32_t errorStatus)
{
    xNarrowString text;
    for (const CodeText& known : ChainErrors)
    {
        if ((errorStatus & known.Code) == 0)
            continue;
        // Causes are joined in table order: 0x21 gives "a certificate has expired or is not yet
        // valid; the chain ends in a root that is not trusted (chain status 0x00000021)". Bits not
        // in the table show only in the number.
        if (!text.IsEmpty())
            text += "; ";
        text += known.Text;
    }
    if (text.IsEmpty())
        text = "the signer's certificate is not trusted";
    text.AppendFormat(" (chain status 0x%08X)", unsigned(errorStatus));
    return text;
}
