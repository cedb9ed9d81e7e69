// The portable parts of the publisher signature check: reading the pinned identity from the
// deployment setting, comparing signers, and the readable refusal texts.
#include "Launcher/LauncherShared/Module/Services/PublisherSignature.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A well-formed 64-digit lower-case fingerprint. For every spelling that is accepted,
// FormatPublisherIdentity must give back exactly this text.
const char kHex[] = "bb67e64b53916770493a101371cbb4b44eaaead4f575eb0983b248440ced02e6";

// Upper-case, colon-separated and blank-separated spellings are accepted. Lengths other than 64
// digits, non-hex characters, a label prefix and a 0x prefix are all refused.
TEST(PublisherIdentityTest, ReadsTheFingerprintAsToolsPrintItAndRefusesAnythingElse)
{
    struct Case
    {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {kHex, true},
        {"BB67E64B53916770493A101371CBB4B44EAAEAD4F575EB0983B248440CED02E6", true},
        {"BB:67:E6:4B:53:91:67:70:49:3A:10:13:71:CB:B4:B4:4E:AA:EA:D4:F5:75:EB:09:83:B2:48:44:0C:ED:02:E6", true},
        {"bb67e64b 53916770 493a1013 71cbb4b4 4eaaead4 f575eb09 83b24844 0ced02e6", true},
        {"", false},
        {"bb67e64b53916770493a101371cbb4b44eaaead4f575eb0983b248440ced02e", false},    // 63 digits
        {"bb67e64b53916770493a101371cbb4b44eaaead4f575eb0983b248440ced02e6a", false},  // 65
        {"bb67e64b53916770493a101371cbb4b44eaaead4f575eb0983b248440ced02eg", false},   // not hex
        {"sha256 Fingerprint=BB:67", false},
        {"0x67e64b53916770493a101371cbb4b44eaaead4f575eb0983b248440ced02e6", false},
    };
    for (const Case& c : cases)
    {
        PublisherIdentity identity;
        // A byte is set beforehand, so a refused parse shows that the identity gets cleared rather
        // than left with old contents.
        identity.Sha256[0] = 1;
        EXPECT_EQ(ParsePublisherIdentity(c.text, identity), c.valid) << c.text;
        if (c.valid)
            EXPECT_EQ(std::string(FormatPublisherIdentity(identity).CStr()), kHex) << c.text;
        else
            EXPECT_FALSE(identity.IsConfigured()) << c.text;  // cleared, never half-read
    }
}

// The placeholder parses successfully but is not configured. Matching against it fails with a
// fixed message, even when signer and pin are the same object.
TEST(PublisherIdentityTest, TheAllZeroPlaceholderMatchesNoSigner)
{
    PublisherIdentity placeholder;
    ASSERT_TRUE(ParsePublisherIdentity(std::string(64, '0').c_str(), placeholder));
    EXPECT_FALSE(placeholder.IsConfigured());

    xNarrowString whyNot;
    EXPECT_FALSE(MatchesPinnedPublisher(placeholder, placeholder, whyNot));
    EXPECT_EQ(std::string(whyNot.CStr()), "no publisher identity is configured");

    PublisherIdentity signer, other;
    ParsePublisherIdentity(kHex, signer);
    other = signer;
    // Flipping the lowest bit of the last byte gives an identity that differs by one bit. The
    // refusal text must show the signer's fingerprint first and then the expected one.
    other.Sha256[31] ^= 1;
    EXPECT_TRUE(MatchesPinnedPublisher(signer, signer, whyNot));
    // A successful match must leave whyNot empty.
    EXPECT_TRUE(whyNot.IsEmpty());
    EXPECT_FALSE(MatchesPinnedPublisher(other, signer, whyNot));
    EXPECT_EQ(std::string(whyNot.CStr()), "it is signed by another publisher (certificate SHA-256 " +
                                              std::string(FormatPublisherIdentity(other).CStr()) + ", expected " +
                                              kHex + ")");
}

// Signed updates are required when the deployment setting is on, or when it is off and the
// environment value is exactly "on". The comparison is case-sensitive, so "ON" does not count. An
// empty or unset environment changes nothing, and without a configured publisher nothing is
// required.
TEST(PublisherIdentityTest, SignedUpdatesAreRequiredByTheDeploymentOrAddedByTheEnvironment)
{
    PublisherIdentity pinned, placeholder;
    ASSERT_TRUE(ParsePublisherIdentity(kHex, pinned));
    struct Case
    {
        // A reference that binds to pinned or placeholder, which both outlive the array.
        const PublisherIdentity& Publisher;
        const char* Deploy;
        const char* Environment;
        bool Required;
    } const cases[] = {
        {pinned, "on", nullptr, true},
        {pinned, "on", "off", true},  // the environment can add the check, never remove it
        {pinned, "off", "on", true},
        {pinned, "off", nullptr, false},
        {pinned, "off", "ON", false},
        {pinned, "off", "", false},
        {placeholder, "on", "on", false},  // nobody to check against
    };
    for (const Case& c : cases)
        EXPECT_EQ(SignedUpdatesRequired(c.Publisher, c.Deploy, c.Environment), c.Required)
            << c.Deploy << " " << (c.Environment ? c.Environment : "(unset)");
}

// Known codes get their own sentence and unknown ones a generic text. Every text ends with the
// code written as 0x and eight hex digits.
TEST(PublisherSignatureTextTest, NamesTheTrustResultsAndChainErrorsWithTheirNumbers)
{
    struct Case
    {
        uint32_t code;
        const char* text;
    };
    const Case results[] = {
        {0x800B0100u, "the file is not signed (WinVerifyTrust 0x800B0100)"},
        {0x80096010u, "the file was changed after it was signed (WinVerifyTrust 0x80096010)"},
        {0x00000002u, "the file does not exist (WinVerifyTrust 0x00000002)"},
        {0x12345678u, "the signature check failed (WinVerifyTrust 0x12345678)"},
    };
    for (const Case& c : results)
        EXPECT_EQ(std::string(DescribeTrustResult(c.code).CStr()), c.text);
    // 0x00000021 has two bits set and gives two descriptions joined by "; ", so chain status is
    // described bit by bit, in order.
    const Case chains[] = {
        {0x00010000u, "the chain does not reach a trusted root (chain status 0x00010000)"},
        {0x00000021u, "a certificate has expired or is not yet valid; the chain ends in a root that is not trusted "
                      "(chain status 0x00000021)"},
        {0x00400000u, "the signer's certificate is not trusted (chain status 0x00400000)"},
    };
    for (const Case& c : chains)
        EXPECT_EQ(std::string(DescribeChainErrors(c.code).CStr()), c.text);
}

// Builds other than Windows refuse every file with the same message. /bin/sh exists, so the
// refusal does not come from a missing path.
TEST(PublisherSignatureTest, TheNativeBuildRefusesEveryFile)
{
#ifdef _WIN32
    GTEST_SKIP() << "the Windows build checks real signatures (Tests/Windows)";
#else
    PublisherIdentity pinned;
    ParsePublisherIdentity(kHex, pinned);
    xNarrowString whyNot;
    EXPECT_FALSE(VerifyPublisherSignature(u"/bin/sh", pinned, whyNot));
    EXPECT_EQ(std::string(whyNot.CStr()), "signature checks need Windows");
#endif
}

}  // namespace
