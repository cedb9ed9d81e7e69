// The strong hash and the signatures of published files: SHA-256 against known answers, detached
// signatures made by openssl checked by this build's platform crypto (CryptoAPI under Wine,
// OpenSSL natively) against the pinned publisher, our own signer, and the version index's text.
#include "Launcher/LauncherShared/Module/Package/DetachedSignature.h"
#include "Launcher/LauncherShared/Module/Package/Sha256.h"
#include "Launcher/LauncherShared/Module/Package/VersionIndex.h"
#include "Support/BuildTreePath.h"
#include "Support/TestFiles.h"
#include "Tools/Publishing/DetachedSigner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace fixture;

namespace {

// Reads a file from the test signing folder as text. The name is taken relative to
// KORVANE_TEST_SIGNING_DIR and resolved through BuildTreePath.
std::string Fixture(const char* name)
{
    return ReadText(BuildTreePath((std::string(KORVANE_TEST_SIGNING_DIR "/") + name).c_str()));
}

Sha256Digest PinnedPublisher()
{
    Sha256Digest pin{};
    std::string text = Fixture("publisher.sha256");
    // Only the first 64 characters are parsed, so anything after the hex digits, such as a line
    // break, is ignored. A parse failure is recorded as a test failure, but the value-initialized
    // digest is still returned.
    EXPECT_TRUE(ParseSha256(xNarrowString(text.substr(0, 64).c_str()), pin)) << text;
    return pin;
}

// Turns std::string content and signature into the byte pointers and lengths that
// VerifyDetachedSignature takes. `why` receives the verifier's explanation, which the tests print
// when a check fails.
SignatureCheck Check(const std::string& content, const std::string& signature, const Sha256Digest& pin,
                     xNarrowString& why)
{
    return VerifyDetachedSignature(reinterpret_cast<const uint8_t*>(content.data()), content.size(),
                                   reinterpret_cast<const uint8_t*>(signature.data()), signature.size(), pin, why);
}

}  // namespace

// Each known answer is checked twice: hashed in one call, and fed to Sha256Stream in pieces, which
// must give the same digest.
TEST(Sha256, KnownAnswersWholeAndInPieces)
{
    struct Case
    {
        std::string Input;
        const char* Digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(FormatSha256(Sha256(c.Input.data(), c.Input.size())).CStr(), c.Digest);
        Sha256Stream stream;
        // 4097 is not a multiple of SHA-256's 64-byte block, so pieces end mid-block. The
        // million-byte case takes 245 updates: 244 of 4097 bytes and a last one of 332. For empty
        // input the loop never runs, and Finish alone must yield the digest of no bytes.
        for (size_t at = 0; at < c.Input.size(); at += 4097)
            stream.Update(c.Input.data() + at, std::min<size_t>(4097, c.Input.size() - at));
        EXPECT_STREQ(FormatSha256(stream.Finish()).CStr(), c.Digest);
    }
}

TEST(Sha256, HexTextIsExactlySixtyFourDigits)
{
    const std::string hex = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    // Builds the same digits as byte pairs joined by colons, a form ParseSha256 must also accept.
    std::string grouped;
    for (size_t i = 0; i < hex.size(); i += 2)
        grouped += (i ? ":" : "") + hex.substr(i, 2);
    Sha256Digest digest{};
    EXPECT_TRUE(ParseSha256(xNarrowString(hex.c_str()), digest));
    EXPECT_TRUE(ParseSha256(xNarrowString(grouped.c_str()), digest));
    // Refused in turn: 63 digits, 65 digits, 64 characters ending in a non-hex letter, a leading
    // colon, a trailing colon and empty text.
    for (const std::string& bad : {hex.substr(1), hex + "0", hex.substr(1) + "g", ":" + hex, hex + ":", std::string()})
        EXPECT_FALSE(ParseSha256(xNarrowString(bad.c_str()), digest)) << bad;
}

TEST(DetachedSignature, OnlyThePinnedPublishersSignatureOverTheseBytesHolds)
{
    // The expected publisher comes from the fixture folder, so the verifier is judged against the
    // identity that folder's signatures are expected to match.
    const Sha256Digest pin = PinnedPublisher();
    const std::string content = Fixture("detached/content.txt");
    const std::string signature = Fixture("detached/content.publisher.sig");
    ASSERT_FALSE(content.empty());
    ASSERT_FALSE(signature.empty());
    std::string altered = content;
    // Flipping one bit keeps the length, so the check must fail on the content itself and report
    // BadSignature rather than Malformed.
    altered[0] ^= 1;
    std::string broken = signature;
    // Half a signature is expected to be reported as Malformed, not as a signature over other
    // bytes.
    broken.resize(broken.size() / 2);
    Sha256Digest otherPin = pin;
    // Only the pin changes here, with content and signature untouched, yet the case expects
    // OtherSigner: the pin decides whose signature counts.
    otherPin[31] ^= 1;
    struct Case
    {
        const char* What;
        std::string Content, Signature;
        Sha256Digest Pin;
        SignatureCheck Expected;
    } cases[] = {
        {"the publisher's", content, signature, pin, SignatureCheck::Valid},
        {"altered bytes", altered, signature, pin, SignatureCheck::BadSignature},
        {"one byte more", content + "\n", signature, pin, SignatureCheck::BadSignature},
        {"a colleague under the same CA", content, Fixture("detached/content.colleague.sig"), pin, SignatureCheck::OtherSigner},
        {"another publisher", content, Fixture("detached/content.other-publisher.sig"), pin, SignatureCheck::OtherSigner},
        {"another pin", content, signature, otherPin, SignatureCheck::OtherSigner},
        {"a cut signature", content, broken, pin, SignatureCheck::Malformed},
        {"no signature", content, std::string(), pin, SignatureCheck::Malformed},
        {"text as signature", content, content, pin, SignatureCheck::Malformed},
    };
    for (const Case& c : cases) {
        xNarrowString why;
        // The enum values are compared as int so gtest can print them. The case name and the
        // verifier's reason follow any failure.
        EXPECT_EQ(int(Check(c.Content, c.Signature, c.Pin, why)), int(c.Expected)) << c.What << ": " << why.CStr();
    }
}

// Both platforms hand the lengths on as 32-bit signed numbers: what does not fit is refused first.
TEST(DetachedSignature, SizesFitThePlatformsLengths)
{
    // Each case pairs a content length with a signature length. 0x7FFFFFFF is the largest 32-bit
    // signed value and still fits. An empty signature never fits, while empty content does. One
    // past the limit on either side is refused.
    struct Case
    {
        size_t Content, Signature;
        bool Fits;
    } cases[] = {
        {0, 1, true},
        {0x7FFFFFFF, 0x7FFFFFFF, true},
        {0, 0, false},
        {0x80000000u, 1, false},
        {1, 0x80000000u, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SignatureSizesFit(c.Content, c.Signature), c.Fits) << c.Content << " " << c.Signature;
}

TEST(DetachedSigner, SignsWhatTheCheckAcceptsAndRefusesAMismatchedKey)
{
    // Fills the signing identity from the publisher's certificate and key fixtures, copying the
    // PEM text byte for byte into its buffers.
    SigningIdentity identity;
    std::string certificate = Fixture("publisher.crt"), key = Fixture("publisher.key");
    identity.CertificatePem.Resize(certificate.size());
    std::copy(certificate.begin(), certificate.end(), identity.CertificatePem.begin());
    identity.PrivateKeyPem.Resize(key.size());
    std::copy(key.begin(), key.end(), identity.PrivateKeyPem.begin());
    // The content mixes ASCII with non-ASCII UTF-8 text, so signing and checking must treat it as
    // raw bytes.
    const std::string content = "file 3 ... 資料/設定.ini\n";
    ByteVector signature;
    xNarrowString error;
    // A build that cannot sign skips the test instead of failing it, giving the signer's error as
    // the reason.
    if (!SignDetached(reinterpret_cast<const uint8_t*>(content.data()), content.size(), identity, signature, error))
        GTEST_SKIP() << "this build does not sign: " << error.CStr();
    EXPECT_EQ(int(Check(content, std::string(signature.begin(), signature.end()), PinnedPublisher(), error)),
              int(SignatureCheck::Valid))
        << error.CStr();

    // Swapping in another publisher's key while keeping the publisher's certificate must make
    // SignDetached refuse the pair.
    std::string otherKey = Fixture("other-publisher.key");
    identity.PrivateKeyPem.Resize(otherKey.size());
    std::copy(otherKey.begin(), otherKey.end(), identity.PrivateKeyPem.begin());
    EXPECT_FALSE(SignDetached(reinterpret_cast<const uint8_t*>(content.data()), content.size(), identity, signature, error));
    EXPECT_NE(std::string(error.CStr()).find("does not belong"), std::string::npos) << error.CStr();
    // The error must name the mismatch without quoting the PEM key text.
    EXPECT_EQ(std::string(error.CStr()).find("PRIVATE KEY"), std::string::npos);
}

// Formats an index, appends a record of an unknown kind and parses the result back. Fields, names
// and lookups must survive the round trip.
TEST(VersionIndex, ReadsWhatItWritesAndSkipsUnknownRecords)
{
    VersionIndex index;
    index.Version = "1.0.3";
    index.Manifest = {120, Sha256("m", 1)};
    // 5000000000 is above 2^32, so the package size must survive the round trip in full 64 bits.
    index.Package = {5000000000ull, Sha256("p", 1)};
    index.Entries.PushBack({"資料/設定 檔.ini", {19, Sha256("a", 1)}, {}});
    // An empty file is listed with size 0 and the hash of no bytes.
    index.Entries.PushBack({"Bin/game.dll", {0, Sha256("", 0)}, {}});
    std::string text = FormatVersionIndex(index).CStr();
    // This record kind is unknown to the parser, which must skip it rather than refuse the whole
    // index.
    text += "delta 0 4096 " + std::string(FormatSha256(Sha256("c", 1)).CStr()) + "\n";  // a later kind of record
    VersionIndex read;
    xNarrowString error;
    ASSERT_TRUE(ParseVersionIndex(reinterpret_cast<const uint8_t*>(text.data()), text.size(), read, error)) << error.CStr();
    EXPECT_STREQ(read.Version.CStr(), "1.0.3");
    EXPECT_EQ(read.Package.Size, 5000000000ull);
    EXPECT_EQ(read.Manifest.Sha256, index.Manifest.Sha256);
    ASSERT_EQ(read.Entries.Size(), 2u);
    const VersionIndexEntry* entry = read.Find("資料/設定 檔.ini");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->Bytes.Size, 19u);
    EXPECT_EQ(entry->Bytes.Sha256, Sha256("a", 1));
    EXPECT_NE(read.Find("Bin/game.dll"), nullptr);
    // Find matches whole names only: a prefix of a listed name is not found.
    EXPECT_EQ(read.Find("Bin/game"), nullptr);
}

TEST(VersionIndex, CarriesEveryFilesChunks)
{
    VersionIndex index;
    index.Version = "2";
    index.Manifest = {1, Sha256("m", 1)};
    index.Package = {1, Sha256("p", 1)};
    index.HasChunkFile = true;
    index.ChunkFile = {300, Sha256("k", 1)};
    index.Entries.PushBack({"b.dat", {150, Sha256("b", 1)}, {}});
    // For the first chunk the packed value 100 equals the size 100, so it counts as not packed.
    // For the second, 20 against 50 counts as packed. 100 + 50 gives b.dat's 150 bytes.
    index.Entries[0].Chunks = {{0, 100, 100, Sha256("1", 1)}, {100, 20, 50, Sha256("2", 1)}};
    index.Entries.PushBack({"a.dat", {100, Sha256("a", 1)}, {}});
    // a.dat names the same offset and hash as b.dat's first chunk, so one stored chunk is listed
    // by two files.
    index.Entries[1].Chunks = {{0, 100, 100, Sha256("1", 1)}};  // stored once, listed twice
    index.Entries.PushBack({"empty", {0, Sha256("", 0)}, {}});
    const std::string text = FormatVersionIndex(index).CStr();
    VersionIndex read;
    xNarrowString error;
    ASSERT_TRUE(ParseVersionIndex(reinterpret_cast<const uint8_t*>(text.data()), text.size(), read, error)) << error.CStr();
    EXPECT_TRUE(read.HasChunkFile);
    EXPECT_EQ(read.ChunkFile.Size, 300u);
    const VersionIndexEntry* b = read.Find("b.dat");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Chunks.size(), 2u);
    EXPECT_EQ(b->Chunks[1].Offset, 100u);
    EXPECT_EQ(b->Chunks[1].Packed, 20u);
    EXPECT_TRUE(b->Chunks[1].IsPacked());
    EXPECT_FALSE(b->Chunks[0].IsPacked());
    EXPECT_EQ(b->Chunks[1].Sha256, Sha256("2", 1));
    EXPECT_EQ(read.Find("a.dat")->Chunks.size(), 1u);

    // The compact form: offsets only where a chunk does not follow the one before it.
    EXPECT_NE(text.find("chunk 100 "), std::string::npos);
    // b.dat's second chunk begins at 100, exactly where the first one (offset 0, packed size 100)
    // ends, so no offset is written for it.
    EXPECT_EQ(text.find("@100"), std::string::npos);  // b.dat's second chunk follows its first
    EXPECT_NE(text.find(" 20\n"), std::string::npos);  // a packed chunk gives its packed size
    // b.dat's last chunk ends at 120, so a.dat's chunk at 0 does not follow on; its explicit
    // offset must be written and read back.
    EXPECT_EQ(read.Find("a.dat")->Chunks[0].Offset, 0u);

    // Chunks that do not hold together are refused.
    const std::string h = FormatSha256(Sha256("x", 1)).CStr();
    // 43 base64url characters carry 258 bits, two more than a 32-byte digest needs; the spare-bits
    // case below depends on this.
    const std::string b64 = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    const std::string head = "korvane-index 1\nversion 2\nmanifest 1 " + h + "\npackage 1 " + h + "\n";
    // The smallest chunked index the parser accepts: one 10-byte file stored as one 10-byte chunk
    // at offset 0 of a 10-byte chunk file. Each refused text below differs from it.
    const std::string good = head + "chunkfile 10 " + h + "\nfile 10 " + h + " a\nchunk 10 " + b64 + " @0\n";
    ASSERT_TRUE(ParseVersionIndex(reinterpret_cast<const uint8_t*>(good.data()), good.size(), read, error)) << error.CStr();
    const std::string bad[] = {
        head + "file 10 " + h + " a\nchunk 10 " + b64 + " @0\n",                              // no chunk file
        head + "chunkfile 10 " + h + "\nfile 10 " + h + " a\nchunk 9 " + b64 + " 10 @0\n",   // packed > size
        head + "chunkfile 10 " + h + "\nfile 10 " + h + " a\nchunk 10 " + b64 + " @5\n",     // past the chunk file
        head + "chunkfile 10 " + h + "\nfile 12 " + h + " a\nchunk 10 " + b64 + " @0\n",    // short of the file
        head + "chunkfile 10 " + h + "\nfile 10 " + h + " a\n",                              // no chunks at all
        head + "chunkfile 10 " + h + "\nchunk 10 " + b64 + " @0\nfile 10 " + h + " a\n",    // before any file
        head + "chunkfile 10 " + h + "\nfile 10 " + h + " a\nchunk 10 " + b64 + "\n",       // first without a place
        head + "chunkfile 10 " + h + "\nfile 10 " + h + " a\nchunk 10 " + h + " @0\n",      // hex, not base64url
        head + "chunkfile 10 " + h + "\nfile 10 " + h + " a\nchunk 10 " + b64.substr(1) + "B @0\n",  // spare bits set
        head + "chunkfile 9999999 " + h + "\nfile 2000000 " + h + " a\nchunk 2000000 " + b64 + " @0\n",  // too large
    };
    // A fresh index for each text, so nothing from an earlier parse carries into the next.
    for (const std::string& wrong : bad) {
        VersionIndex refused;
        EXPECT_FALSE(ParseVersionIndex(reinterpret_cast<const uint8_t*>(wrong.data()), wrong.size(), refused, error))
            << wrong;
    }
}

TEST(VersionIndex, RefusesWhatIsNotOneWholeIndex)
{
    const std::string hash = FormatSha256(Sha256("x", 1)).CStr();
    const std::string head = "korvane-index 1\nversion 1\nmanifest 1 " + hash + "\npackage 1 " + hash + "\n";
    // Each text breaks one rule of the header or of a file line. The last is built with an
    // explicit length so its embedded NUL stays in the string; the parser is given text.size(),
    // not a C-string length, so it sees the NUL.
    const std::string bad[] = {
        "",
        "korvane-index 2\nversion 1\nmanifest 1 " + hash + "\npackage 1 " + hash + "\n",
        "korvane-index 1\nversion 1\npackage 1 " + hash + "\n",                   // no manifest line
        head + "version 2\n",                                                     // repeated
        head + "file 1 " + hash + "\n",                                           // no name
        head + "file 1 " + hash.substr(1) + " a\n",                              // short hash
        head + "file -1 " + hash + " a\n",                                        // sign
        head + "file 99999999999999999999 " + hash + " a\n",                      // too large
        head + "file 1 " + hash + " a\tb\n",                                      // control character
        head + "file 1 " + hash + " a\nfile 2 " + hash + " a\n",                  // twice
        head + "file 1 " + hash + std::string(" a\0b\n", 5),
    };
    for (const std::string& text : bad) {
        VersionIndex index;
        xNarrowString error;
        EXPECT_FALSE(ParseVersionIndex(reinterpret_cast<const uint8_t*>(text.data()), text.size(), index, error)) << text;
        // A refusal must also say why, in a non-empty error.
        EXPECT_FALSE(error.IsEmpty());
    }
}
