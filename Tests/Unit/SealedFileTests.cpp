// The publisher's seal on the version file: only a seal the pinned publisher signed over exactly
// these bytes is taken, never an expired one, and never one older than a seal taken before from
// that server (a replayed publication).
#include "Engine/Common/FileSystem.h"
#include "Launcher/LauncherShared/Module/Package/FileSeal.h"
#include "Launcher/LauncherShared/Module/Update/SealedFile.h"
#include "Support/BuildTreePath.h"
#include "Support/TestFiles.h"
#include "Tools/Publishing/DetachedSigner.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace fixture;

namespace {

// Reads a test signing file (certificate, key or the pinned digest) by name from the build tree's
// signing folder.
std::string SigningFile(const std::string& name)
{
    return ReadText(BuildTreePath((KORVANE_TEST_SIGNING_DIR "/" + name).c_str()));
}

// Copies the characters of text into a byte vector, one byte each, for the signing identity.
ByteVector Bytes(const std::string& text)
{
    ByteVector bytes;
    bytes.Resize(text.size());
    std::copy(text.begin(), text.end(), bytes.begin());
    return bytes;
}

// The served version file; the seal covers exactly these bytes, CRLF included.
const char kVersionFile[] = "default=1.0.3,501=1.0.2\r\n";
// A fixed clock, handed to every fetch through io.UnixNow, so expiry is judged against a known
// instant.
constexpr uint64_t kNow = 1800000000;

class SealedFileTest : public testing::Test
{
protected:
    // A fresh folder for each test, where fetched files land and the publish serials are stored.
    TempFolder Folder{"sealed"};
    // The fake server: file name to contents; the fetch lambdas serve from it by the URL's last
    // path segment.
    std::map<std::string, std::string> Served;
    Sha256Digest Pin{};

    void SetUp() override
    {
        // The pin is the first 64 characters of publisher.sha256, the hex form of a SHA-256
        // digest.
        ASSERT_TRUE(ParseSha256(xNarrowString(SigningFile("publisher.sha256").substr(0, 64).c_str()), Pin));
        // Serial 10 with expires 0 is the baseline publication; the first test shows such a seal
        // is taken at kNow, so an expiry of 0 is not treated as past.
        if (!Publish(kVersionFile, 10, 0, "publisher"))
            GTEST_SKIP() << "this build's publishing library does not sign";
    }

    // Serves the version file with a seal of `serial` and `expires`, signed by `signer`.
    bool Publish(const std::string& file, uint64_t serial, uint64_t expires, const char* signer)
    {
        // The seal names the file and pins its size and SHA-256; the signature covers the seal's
        // formatted text, not the file itself.
        FileSeal seal;
        seal.File = "ClientVersionSID.txt";
        seal.Size = file.size();
        seal.Sha256 = Sha256(file.data(), file.size());
        seal.Serial = serial;
        seal.Expires = expires;
        const std::string text = FormatFileSeal(seal).CStr();
        SigningIdentity identity{Bytes(SigningFile(std::string(signer) + ".crt")),
                                 Bytes(SigningFile(std::string(signer) + ".key"))};
        ByteVector signature;
        xNarrowString error;
        if (!SignDetached(reinterpret_cast<const uint8_t*>(text.data()), text.size(), identity, signature, error))
            return false;
        // Only a successful signing replaces what is served; on failure the earlier publication
        // stays.
        Served["ClientVersionSID.txt"] = file;
        Served["ClientVersionSID.txt.seal"] = text;
        Served["ClientVersionSID.txt.seal.sig"] = std::string(signature.begin(), signature.end());
        return true;
    }

    // Runs one sealed fetch against Served and returns the first line of the bytes taken, which
    // the refusal cases expect to be empty.
    SealedFetch Fetch(xNarrowString& line, xNarrowString& why)
    {
        SealedFetchIo io;
        io.Fetch = [this](const xNarrowString& url, const xString& folder, uint64_t,
                          const std::function<bool(const xString&)>& accept) {
            std::string name = url.CStr();
            // Keeps only the name after the last slash, so the base URL given below maps straight
            // onto Served's keys.
            name = name.substr(name.rfind('/') + 1);
            auto found = Served.find(name);
            if (found == Served.end())
                return FetchResult::Unreachable;
            WriteText(folder + X(name.c_str()), found->second);
            // The accept callback decides the result: its refusal becomes Rejected, while a name
            // not served becomes Unreachable.
            return accept(folder + X(name.c_str())) ? FetchResult::Complete : FetchResult::Rejected;
        };
        io.UnixNow = [] { return kNow; };
        ByteVector bytes;
        // The last URL argument is the server the serial is kept under; a different server has no
        // stored serial, as the first test checks.
        SealedFetch result = FetchSealedFile("http://cdn.example/", "ClientVersionSID.txt", Folder.Path(),
                                             "http://cdn.example/", Pin, io, bytes, why);
        line = FirstLineOf(bytes);
        return result;
    }
};

}  // namespace

TEST_F(SealedFileTest, PublishersSealIsTakenAndItsSerialKept)
{
    xNarrowString line, why;
    ASSERT_EQ(int(Fetch(line, why)), int(SealedFetch::Accepted)) << why.CStr();
    EXPECT_STREQ(line.CStr(), "default=1.0.3,501=1.0.2");
    // Serial 10 is now remembered for this server, and a later seal from it with a lower serial is
    // refused.
    EXPECT_EQ(StoredPublishSerial(Folder.Path(), "http://cdn.example/"), 10u);
    EXPECT_EQ(StoredPublishSerial(Folder.Path(), "http://other.example/"), 0u);
    // Nothing fetched stays behind in the launcher folder but the serials.
    EXPECT_FALSE(Exists(Folder / "ClientVersionSID.txt"));
    EXPECT_FALSE(Exists(Folder / "ClientVersionSID.txt.seal.sig"));
}

// Each case damages the publication in one way and must be refused with a reason containing its
// word, an empty line, and the kept serial unchanged.
TEST_F(SealedFileTest, RefusedVersionFiles)
{
    struct Case
    {
        const char* What;
        std::function<void()> Serve;
        const char* Reason;
    } cases[] = {
        {"a replayed older publication", [&] { Publish(kVersionFile, 9, 0, "publisher"); }, "older"},
        {"an expired seal", [&] { Publish(kVersionFile, 12, kNow, "publisher"); }, "expired"},
        {"another signer", [&] { Publish(kVersionFile, 12, 0, "other-publisher"); }, "another certificate"},
        {"a file other than the sealed one",
         [&] {
             // The seal is made over the original bytes, then the served file is swapped, so its
             // size and hash no longer match.
             Publish(kVersionFile, 12, 0, "publisher");
             Served["ClientVersionSID.txt"] = "default=0.9.0\r\n";
         },
         "not the one"},
        {"no seal (an unsigned server)", [&] { Served.erase("ClientVersionSID.txt.seal"); }, "not sealed"},
        {"no signature", [&] { Served.erase("ClientVersionSID.txt.seal.sig"); }, "not sealed"},
    };
    xNarrowString line, why;
    ASSERT_EQ(int(Fetch(line, why)), int(SealedFetch::Accepted)) << why.CStr();  // serial 10 is kept
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // The cases run in order, each against the state the previous case restored at the bottom
        // of the loop.
        c.Serve();
        EXPECT_EQ(int(Fetch(line, why)), int(SealedFetch::Refused));
        EXPECT_NE(std::string(why.CStr()).find(c.Reason), std::string::npos) << why.CStr();
        EXPECT_TRUE(line.IsEmpty());
        EXPECT_EQ(StoredPublishSerial(Folder.Path(), "http://cdn.example/"), 10u);
        // Restores the baseline publication at serial 10, erased files included, so the next case
        // damages only one thing.
        Publish(kVersionFile, 10, 0, "publisher");
    }
    // The same publication again, and a newer one that does not expire yet, are taken.
    EXPECT_EQ(int(Fetch(line, why)), int(SealedFetch::Accepted)) << why.CStr();
    // Expires one second after kNow and is still taken, whereas a seal expiring exactly at kNow
    // was refused above.
    Publish(kVersionFile, 11, kNow + 1, "publisher");
    EXPECT_EQ(int(Fetch(line, why)), int(SealedFetch::Accepted)) << why.CStr();
    // A newer serial that is taken raises the stored one from 10 to 11.
    EXPECT_EQ(StoredPublishSerial(Folder.Path(), "http://cdn.example/"), 11u);
}

// A seal fetched alone (the font's: the sealed bytes are the unpacked font, not a served file).
TEST_F(SealedFileTest, ASealAloneIsTakenOnlyFromThePublisherForItsFileAndUnexpired)
{
    // Fetches a seal on its own; this fake server never calls accept and reports every served file
    // as complete.
    const auto fetchSeal = [this](const char* name, FileSeal& seal, xNarrowString& why) {
        SealedFetchIo io;
        io.Fetch = [this](const xNarrowString& url, const xString& folder, uint64_t,
                          const std::function<bool(const xString&)>&) {
            std::string file = url.CStr();
            file = file.substr(file.rfind('/') + 1);
            auto found = Served.find(file);
            if (found == Served.end())
                return FetchResult::Unreachable;
            WriteText(folder + X(file.c_str()), found->second);
            return FetchResult::Complete;
        };
        io.UnixNow = [] { return kNow; };
        return FetchFileSeal("http://cdn.example/", name, Folder.Path(), Pin, io, seal, why);
    };
    FileSeal seal;
    xNarrowString why;
    ASSERT_EQ(int(fetchSeal("ClientVersionSID.txt", seal, why)), int(SealedFetch::Accepted)) << why.CStr();
    // The seal hands back the digest it vouches for, which is that of the version file without its
    // terminating NUL.
    EXPECT_EQ(seal.Sha256, Sha256(kVersionFile, sizeof kVersionFile - 1));
    // The seal file is not left behind in the folder.
    EXPECT_FALSE(Exists(Folder / "ClientVersionSID.txt.seal"));

    // The file's own name is what the signed seal must name: a seal moved to another name is refused.
    Served["simhei.ttf.seal"] = Served["ClientVersionSID.txt.seal"];
    Served["simhei.ttf.seal.sig"] = Served["ClientVersionSID.txt.seal.sig"];
    // The copied seal still names ClientVersionSID.txt, so asking for simhei.ttf is refused with
    // that name in the reason.
    EXPECT_EQ(int(fetchSeal("simhei.ttf", seal, why)), int(SealedFetch::Refused));
    EXPECT_NE(std::string(why.CStr()).find("vouches for ClientVersionSID.txt"), std::string::npos) << why.CStr();

    struct Case
    {
        const char* What;
        std::function<void()> Serve;
        const char* Reason;
    } cases[] = {
        {"an expired seal", [&] { Publish(kVersionFile, 12, kNow, "publisher"); }, "expired"},
        {"another signer", [&] { Publish(kVersionFile, 12, 0, "other-publisher"); }, "another certificate"},
        {"no signature", [&] { Served.erase("ClientVersionSID.txt.seal.sig"); }, "not sealed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Each case starts from a fresh serial 10 publication before it damages it.
        Publish(kVersionFile, 10, 0, "publisher");
        c.Serve();
        EXPECT_EQ(int(fetchSeal("ClientVersionSID.txt", seal, why)), int(SealedFetch::Refused));
        EXPECT_NE(std::string(why.CStr()).find(c.Reason), std::string::npos) << why.CStr();
    }
}

// Formats a seal, parses it back field by field, then checks that truncated, duplicated or altered
// texts are refused.
TEST(FileSeal, ReadsWhatItWritesAndRefusesHalfSeals)
{
    FileSeal seal;
    seal.File = "LauncherVersion.txt";
    seal.Size = 7;
    seal.Sha256 = Sha256("1000002", 7);
    seal.Serial = 1765790000;
    seal.Expires = 1766394800;
    const std::string text = FormatFileSeal(seal).CStr();
    FileSeal read;
    xNarrowString error;
    ASSERT_TRUE(ParseFileSeal(reinterpret_cast<const uint8_t*>(text.data()), text.size(), read, error)) << error.CStr();
    EXPECT_STREQ(read.File.CStr(), "LauncherVersion.txt");
    EXPECT_EQ(read.Serial, seal.Serial);
    EXPECT_EQ(read.Expires, seal.Expires);
    EXPECT_EQ(read.Sha256, seal.Sha256);
    // The text cut just before the serial line, so the serial and every later field are missing.
    const std::string noSerial = text.substr(0, text.find("serial"));
    // Refused: empty text, no serial, a second serial line, the leading 15 characters swapped for
    // another header line, and an explicit expires of 0 or of 1x.
    for (const std::string& bad : {std::string(), noSerial, text + "serial 2\n", "korvane-seal 2\n" + text.substr(15),
                                   text.substr(0, text.find("expires")) + "expires 0\n", text.substr(0, text.find("expires")) + "expires 1x\n"})
        EXPECT_FALSE(ParseFileSeal(reinterpret_cast<const uint8_t*>(bad.data()), bad.size(), read, error)) << bad;
}
