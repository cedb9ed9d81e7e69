// The publisher signature check against real Authenticode signatures and the Windows trust API
// (under Wine in CI): copies of the sample game signed at build time by the test signers, with
// the test CA trusted in the prefix by the korvane_test_ca fixture.
#include "Engine/Common/FileSystem.h"
#include "Launcher/LauncherShared/Module/Services/PublisherSignature.h"
#include "Support/BuildTreePath.h"
#include "Support/PackageFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using fixture::TempFolder;
using fixture::X;

const xString kSignedGame = BuildTreePath(KORVANE_SAMPLE_GAME);
const xString kUnsignedGame = BuildTreePath(KORVANE_TEST_SIGNING_DIR "/Tolvar.unsigned.exe");
const xString kFixtures = BuildTreePath(KORVANE_SIGNATURE_FIXTURES) + u"/";

struct SignatureCase
{
    const char* what;
    xString path;
    bool accepted;
    const char* reason;  // a part of the refusal text
};

TEST(SignedGameTest, OnlyAnUnchangedFileOfThePinnedTrustedPublisherIsAccepted)
{
    TempFolder folder("signature");
    // The signed game with one byte of its code changed after signing.
    std::string bytes = fixture::ReadText(kSignedGame);
    ASSERT_GT(bytes.size(), 0x2000u);
    bytes[0x1000] = char(bytes[0x1000] ^ 0x5A);
    ASSERT_TRUE(fixture::WriteBytes(folder / "altered.exe", bytes.data(), bytes.size()));

    const SignatureCase cases[] = {
        {"signed by the test publisher", kSignedGame, true, ""},
        {"unsigned", kUnsignedGame, false, "the file is not signed (WinVerifyTrust 0x800B0100)"},
        {"altered after signing", folder / "altered.exe", false,
         "the file was changed after it was signed (WinVerifyTrust 0x80096010)"},
        {"signed under a CA nobody trusts", kFixtures + u"signed-by-other-publisher.exe", false,
         "the chain does not reach a trusted root"},
        {"signed by another certificate of the trusted CA", kFixtures + u"signed-by-colleague.exe", false,
         "it is signed by another publisher (certificate SHA-256 "},
        {"missing", folder / "missing.exe", false, "the file does not exist"},
    };
    for (const SignatureCase& c : cases)
    {
        xNarrowString whyNot;
        EXPECT_EQ(VerifyPublisherSignature(c.path, ConfiguredPublisher(), whyNot), c.accepted)
            << c.what << ": " << whyNot.CStr();
        EXPECT_NE(whyNot.Find(c.reason), xNarrowString::NotFound) << c.what << ": " << whyNot.CStr();
        EXPECT_EQ(whyNot.IsEmpty(), c.accepted) << c.what;
    }
}

TEST(SignedGameTest, ThePinIsTheTestPublishersCertificateAndFollowsTheFileToAnyPath)
{
    // The identity the local build pins is the test publisher certificate's SHA-256.
    std::ifstream pinned(Utf16ToUtf8(BuildTreePath(KORVANE_TEST_SIGNING_DIR "/publisher.sha256")).CStr());
    std::string hex((std::istreambuf_iterator<char>(pinned)), std::istreambuf_iterator<char>());
    EXPECT_EQ(std::string(FormatPublisherIdentity(ConfiguredPublisher()).CStr()), hex.substr(0, 64));

    TempFolder folder("signature-path");
    xString copy = folder / "遊戲 資料夾/托爾瓦.exe";
    MakeDirectory(GetPathDirectory(copy), true);
    ASSERT_TRUE(CopyFileChecked(copy, kSignedGame));
    xNarrowString whyNot;
    EXPECT_TRUE(VerifyPublisherSignature(copy, ConfiguredPublisher(), whyNot)) << whyNot.CStr();
    EXPECT_TRUE(VerifyPublisherSignature(ToForwardSlashes(copy), ConfiguredPublisher(), whyNot)) << whyNot.CStr();

    // Without a configured identity even the publisher's own file is refused.
    EXPECT_FALSE(VerifyPublisherSignature(copy, PublisherIdentity(), whyNot));
    EXPECT_EQ(std::string(whyNot.CStr()), "no publisher identity is configured");
}

}  // namespace
