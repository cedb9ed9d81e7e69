// Round trip through the real programs: korvane-publish packs a client folder into the folder
// nginx serves, korvane-sync installs it into an empty folder, and every installed file must equal
// its source byte for byte. Then the installed folder is damaged and repaired, and the publisher's
// verify command checks the served version over HTTP, before and after the package is corrupted.
#include "Engine/Common/FileSystem.h"
#include "Launcher/LauncherShared/Module/Package/Checksum.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86.h"
#include "Launcher/LauncherShared/Module/Package/ManifestReader.h"
#include "Support/CrcForgery.h"
#include "Support/PackageFixture.h"
#include "Support/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace fixture;

namespace {

// Runs one of the tools; returns its exit code and leaves what it printed in `output`.
int RunTool(const char* variable, const std::string& arguments, std::string& output)
{
    // The tool's path is read from the environment at each call. The round-trip test asserts both
    // tool variables are set before it relies on them; the other tests do not check.
    ProgramOutput run = RunProgram(Env(variable), arguments);
    // The tests search this text for the tools' messages. `output` is overwritten on every call,
    // so each check reads only the latest run.
    output = run.Both();
    return run.ExitCode;
}

int Publish(const std::string& arguments, std::string& output)
{
    // Tests expect exit code 0 from the publisher on success and 1 when it refuses or finds a
    // problem.
    return RunTool("KORVANE_PUBLISH_TOOL", arguments, output);
}

int Sync(const std::string& arguments, std::string& output)
{
    // Tests expect korvane-sync to exit 0 when the folder matches, 1 when the offline check finds
    // stale files, and 7 when signed material is refused.
    return RunTool("KORVANE_SYNC_TOOL", arguments, output);
}

// Converts a wide path to the narrow string that the command lines are built from; `Quoted` is
// applied by the callers.
std::string Utf8(const xString& path) { return N(path); }

// A folder below the served root and its address.
struct Site
{
    xString Folder;
    std::string Url;
};

Site MakeSite(const std::string& name)
{
    Site site;
    // The URL below ends with a slash, so file names such as "Startup2.1.crc" can be appended to
    // it directly, just as the folder path takes them.
    site.Folder = ToDirectoryPath(X(HostPath(Env("KORVANE_TEST_HTTP_ROOT") + "/roundtrip/" + name + "/").c_str()));
    site.Url = Env("KORVANE_TEST_HTTP_URL") + "/roundtrip/" + name + "/";
    // Deleting and recreating the folder means files left by an earlier run, such as a corrupted
    // package or a stale seal, cannot change this run's outcome.
    RemoveTree(site.Folder);
    CreateFolders(site.Folder);
    return site;
}

struct ClientFile
{
    std::string Name;
    std::string Content;
    // Tells ExpectEncodings which storage the publisher should have chosen for the file.
    enum Kind { Executable, Compressible, Stored, Empty } Expect;
};

std::vector<ClientFile> Client()
{
    std::string text;
    // Lines differ only in their counters, so the text compresses well. The loop stops once the
    // text reaches at least 400000 bytes.
    for (int i = 0; text.size() < 400000; ++i)
        text += "第" + std::to_string(i) + "行：地圖資料 map=" + std::to_string(i * 7919 % 1000) + "\n";
    // The order is relied on elsewhere: Damage and the tests index files[0], [2], [3], [4] and
    // [5], and "7 files" or "7 entries" in expected output is this list's size. The second
    // executable has no extension, so only its content can mark it as an executable.
    return {{"Bin/Win32/ReleaseStatic/遊戲.exe", PortableExecutable(200000, 1), ClientFile::Executable},
            {"Bin/啟動元件", PortableExecutable(60000, 2), ClientFile::Executable},  // found by its header
            {"Data/地圖/世界.dat", text, ClientFile::Compressible},
            {"Data/音效/背景音樂.bank", RandomBytes(150000, 3), ClientFile::Stored},
            {"空白.txt", "", ClientFile::Empty},
            {"Data/空的/empty.dat", "", ClientFile::Empty},
            {"設定.ini", "[遊戲]\nlanguage=zh-TW\n", ClientFile::Stored}};  // smaller than a stream header
}

void WriteSource(const xString& folder, const std::vector<ClientFile>& files)
{
    // An ASSERT failure inside a void helper returns only from the helper. The calling test keeps
    // running with whatever files were written.
    for (const ClientFile& file : files)
        ASSERT_TRUE(WriteText(folder + X(file.Name.c_str()), file.Content)) << file.Name;
}

void ExpectInstalled(const xString& client, const std::vector<ClientFile>& files)
{
    for (const ClientFile& file : files) {
        std::string installed;
        // A missing file stops the loop at once, so files after it are not checked in that call.
        ASSERT_TRUE(ReadBytes(client + X(file.Name.c_str()), installed)) << "missing: " << file.Name;
        // A plain equality test keeps large file contents out of the failure message; only the
        // sizes are printed.
        EXPECT_TRUE(installed == file.Content) << file.Name << ": " << installed.size() << " bytes installed, "
                                               << file.Content.size() << " published";
    }
}

// The manifest as the launcher reads it.
bool ReadManifest(const xString& path, ManifestHeader& header, PackageEntryList& entries)
{
    std::string packed = ReadText(path);
    PackageManifest manifest;
    xNarrowString error;
    // Reads the bytes the same way the launcher does, so these checks see the manifest as an
    // installing client would.
    const ManifestFileRead read = ReadManifestFile(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(),
                                                   ManifestReading::Launcher, manifest, error);
    // Header and entries are copied even when reading fails; callers assert on the return value
    // before using them.
    header = manifest.Header;
    entries = manifest.Entries;
    return read == ManifestFileRead::Read;
}

const PackageEntry* FindEntry(const PackageEntryList& entries, const std::string& name)
{
    // Entry names are wide strings and are converted to narrow for the comparison. The returned
    // pointer points into `entries` and is valid only while that list lives.
    for (const PackageEntry& entry : entries)
        if (N(entry.Name) == name)
            return &entry;
    return nullptr;
}

// What the publisher chose for each file: executables packed with the x86 filter (an Lzma86
// stream's first byte), text packed without it; random data, tiny and empty files stored.
void ExpectEncodings(const Site& site, const std::string& version, const std::vector<ClientFile>& files, bool xx)
{
    ManifestHeader header;
    PackageEntryList entries;
    ASSERT_TRUE(ReadManifest(site.Folder + X(("Startup" + version + ".crc").c_str()), header, entries));
    const std::string package = ReadText(site.Folder + X(("Startup" + version + ".pkg").c_str()));
    // The header's total size must cover the whole package file exactly.
    EXPECT_EQ(header.TotalSize, package.size());
    // With --xx the header and every entry carry a hash; without it, none do.
    EXPECT_EQ(header.HasHash, xx);
    ASSERT_EQ(entries.Size(), files.size());
    for (const ClientFile& file : files) {
        const PackageEntry* entry = FindEntry(entries, file.Name);
        ASSERT_NE(entry, nullptr) << file.Name;
        EXPECT_EQ(entry->FileSize, file.Content.size()) << file.Name;
        EXPECT_EQ(entry->HasHash, xx) << file.Name;
        // The bound is checked with a 64-bit sum before `package[entry->Start]` is read below, so
        // a bad offset fails here instead of reading out of range.
        ASSERT_LE(uint64_t(entry->Start) + entry->DataSize, package.size()) << file.Name;
        // Only executables and compressible text are expected to be compressed. Random data, tiny
        // and empty files must be stored as they are.
        const bool packed = file.Expect == ClientFile::Executable || file.Expect == ClientFile::Compressible;
        EXPECT_EQ(entry->Compressed != 0, packed) << file.Name;
        if (file.Expect == ClientFile::Empty) {
            EXPECT_EQ(entry->DataSize, 0u) << file.Name;
        }
        // The DataSize guard skips the filter-byte check for any packed entry that has no stream
        // bytes.
        if (packed && entry->DataSize > 0) {
            EXPECT_EQ(int(package[entry->Start]), file.Expect == ClientFile::Executable ? 1 : 0)
                << file.Name << ": filter byte of the packed stream";
        }
    }
}

void Damage(const xString& client, const std::vector<ClientFile>& files)
{
    // Changes five of the seven files and leaves files[1] and files[6] untouched. The offline
    // check below therefore expects "5 of 7 files do not match".
    GetFileSystem().DeleteFile(client + X(files[0].Name.c_str()));                         // missing
    // Keeps the first 1000 bytes of the roughly 400000-byte text file.
    WriteText(client + X(files[2].Name.c_str()), files[2].Content.substr(0, 1000));        // truncated
    std::string altered = files[3].Content;
    // Offset 70000 lies inside the 150000-byte random file, so its size stays the same and only
    // the content check can notice the change.
    altered[70000] ^= 0x01;
    WriteText(client + X(files[3].Name.c_str()), altered);                                 // same size, one bit
    WriteText(client + X(files[4].Name.c_str()), "no longer empty");                        // empty file filled
    GetFileSystem().DeleteFile(client + X(files[5].Name.c_str()));                         // empty file missing
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(RoundTrip, PublishedClientInstallsByteForByteAndIsRepaired)
{
    ASSERT_FALSE(Env("KORVANE_PUBLISH_TOOL").empty());
    ASSERT_FALSE(Env("KORVANE_SYNC_TOOL").empty());
    const std::vector<ClientFile> files = Client();
    TempFolder source("rt-source");
    WriteSource(source.Path(), files);

    // Each pass has its own version and served folder, so the publication with hashes and the one
    // without never overwrite each other.
    for (bool xx : {false, true}) {
        SCOPED_TRACE(xx ? "with --xx" : "without --xx");
        const std::string version = xx ? "2.1.xx" : "2.1.crc";
        const Site site = MakeSite(xx ? "xx" : "crc");
        std::string output;
        ASSERT_EQ(Publish("client --source " + Quoted(Utf8(source.Path())) + " --version " + version + " --out " +
                              Quoted(Utf8(site.Folder)) + (xx ? " --xx" : ""),
                          output),
                  0)
            << output;
        // Maps server id 501 to this version; the sync command below asks for sid 501, so it
        // resolves to the package just published.
        ASSERT_EQ(Publish("versions --out " + Quoted(Utf8(site.Folder)) + " --default 0.9 --server 501=" + version, output),
                  0)
            << output;
        ExpectEncodings(site, version, files, xx);

        TempFolder launcher("rt-launcher");
        const xString client = launcher.Path() + u"Publish/";
        const std::string sync = "--server " + site.Url + " --sid 501 --dir " + Quoted(Utf8(launcher.Path()));
        // For this list the expected line ends in "(7 files)".
        const std::string matches = "matches Startup" + version + ".crc (" + std::to_string(files.size()) + " files)";

        // An empty folder.
        EXPECT_EQ(Sync(sync, output), 0) << output;
        EXPECT_TRUE(Contains(output, "version " + version)) << output;
        EXPECT_TRUE(Contains(output, matches)) << output;
        ExpectInstalled(client, files);

        // An already-current folder: nothing is fetched, so the package does not come back.
        const xString storedPackage = launcher.Path() + X(("Startup" + version + ".pkg").c_str());
        // The downloaded package is deleted. If the second run fetched anything it would reappear,
        // so its absence shows the current folder needed no download.
        GetFileSystem().DeleteFile(storedPackage);
        EXPECT_EQ(Sync(sync, output), 0) << output;
        EXPECT_TRUE(Contains(output, matches)) << output;
        EXPECT_FALSE(Exists(storedPackage));
        ExpectInstalled(client, files);

        // A damaged folder: the offline check names what is stale and fails, a run repairs it.
        Damage(client, files);
        // --local checks the folder offline against the named version without contacting the
        // server, and exits 1 because files are stale.
        EXPECT_EQ(Sync("--local --force-version " + version + " --dir " + Quoted(Utf8(launcher.Path())), output), 1)
            << output;
        EXPECT_TRUE(Contains(output, "5 of 7 files do not match the manifest")) << output;
        EXPECT_TRUE(Contains(output, "stale: " + files[3].Name)) << output;
        // An online run against the same damaged folder must restore all five changed files.
        EXPECT_EQ(Sync(sync, output), 0) << output;
        EXPECT_TRUE(Contains(output, matches)) << output;
        ExpectInstalled(client, files);
    }
}

TEST(RoundTrip, VerifyChecksTheServedVersionAndNamesACorruptEntry)
{
    const std::vector<ClientFile> files = Client();
    TempFolder source("rt-verify");
    WriteSource(source.Path(), files);
    const Site site = MakeSite("verify");
    const std::string version = "3.0.v";
    std::string output;
    ASSERT_EQ(Publish("client --source " + Quoted(Utf8(source.Path())) + " --version " + version + " --xx --out " +
                          Quoted(Utf8(site.Folder)),
                      output),
              0)
        << output;
    const std::string verify = "verify --server " + site.Url + " --version " + version;
    EXPECT_EQ(Publish(verify, output), 0) << output;
    EXPECT_TRUE(Contains(output, "all 7 entries match the manifest")) << output;

    // One byte inside the packed map file changes; the package keeps its size.
    ManifestHeader header;
    PackageEntryList entries;
    ASSERT_TRUE(ReadManifest(site.Folder + X(("Startup" + version + ".crc").c_str()), header, entries));
    const PackageEntry* map = FindEntry(entries, files[2].Name);
    ASSERT_NE(map, nullptr);
    const xString packagePath = site.Folder + X(("Startup" + version + ".pkg").c_str());
    std::string package = ReadText(packagePath);
    package[map->Start + map->DataSize / 2] ^= 0x40;
    ASSERT_TRUE(WriteText(packagePath, package));

    EXPECT_EQ(Publish(verify, output), 1) << output;
    EXPECT_TRUE(Contains(output, "problem: ")) << output;
    EXPECT_TRUE(Contains(output, files[2].Name)) << output;
    // The first file is untouched, so it must not be named as a problem.
    EXPECT_FALSE(Contains(output, files[0].Name)) << output;
}

// The publisher signs with the test identity; korvane-sync pins it. A forged entry with the
// manifest's CRC-32C, another signer's seal and a replayed older seal are refused with exit 7.
TEST(RoundTrip, SignedPublicationOnlyInstallsThePublishersBytes)
{
    // The signing folder is a compile-time macro, unlike the tool and server paths, which come
    // from the environment.
    const std::string signing = KORVANE_TEST_SIGNING_DIR;
    const std::string identity = " --sign-cert " + Quoted(HostPath(signing + "/publisher.crt")) + " --sign-key " +
                                 Quoted(HostPath(signing + "/publisher.key"));
    const std::vector<ClientFile> files = Client();
    TempFolder source("rt-signed");
    WriteSource(source.Path(), files);
    const Site site = MakeSite("signed");
    const std::string version = "4.0.s";
    std::string output;
    int published = Publish("client --source " + Quoted(Utf8(source.Path())) + " --version " + version + " --out " +
                                Quoted(Utf8(site.Folder)) + identity,
                            output);
    // Skips instead of failing when the publisher reports that it cannot sign on this machine.
    if (published != 0 && Contains(output, "cannot sign"))
        GTEST_SKIP() << output;
    ASSERT_EQ(published, 0) << output;
    EXPECT_TRUE(Contains(output, "Startup" + version + ".idx: signed, 7 files")) << output;
    const std::string versions = "versions --out " + Quoted(Utf8(site.Folder)) + " --default " + version;
    // The version file is sealed with serial 20; the replay check later publishes serial 19.
    ASSERT_EQ(Publish(versions + identity + " --serial 20", output), 0) << output;

    TempFolder launcher("rt-signed-launcher");
    const xString client = launcher.Path() + u"Publish/";
    // The first 64 characters are the hex form of a SHA-256 digest, which korvane-sync takes as
    // the pinned publisher.
    const std::string pin = ReadText(X(HostPath(signing + "/publisher.sha256").c_str())).substr(0, 64);
    const std::string sync =
        "--server " + site.Url + " --sid 501 --dir " + Quoted(Utf8(launcher.Path())) + " --publisher " + pin;
    EXPECT_EQ(Sync(sync, output), 0) << output;
    ExpectInstalled(client, files);

    // The stored sound bank's bytes in the package become others with the same CRC-32C, and the
    // chunk file's bytes others of the same size.
    const xString chunkFilePath = site.Folder + X(("Startup" + version + ".chk").c_str());
    std::string chunkFile = ReadText(chunkFilePath);
    // XOR with a constant changes every byte but keeps the chunk file's length.
    for (char& c : chunkFile)
        c = char(c ^ 0x5A);
    ASSERT_TRUE(WriteText(chunkFilePath, chunkFile));
    const ClientFile& bank = files[3];
    const xString packagePath = site.Folder + X(("Startup" + version + ".pkg").c_str());
    std::string package = ReadText(packagePath);
    // The sound bank is stored, not packed, so its raw bytes appear in the package and can be
    // found by search.
    const size_t start = package.find(bank.Content);
    ASSERT_NE(start, std::string::npos);
    std::string forged = "forged" + bank.Content.substr(6);
    // The forged bytes start differently but are adjusted to the original CRC-32C. A CRC check
    // alone would accept them; only the signed material can reject them.
    ForgeCrc32c(forged, Crc32c(bank.Content.data(), bank.Content.size(), 0));
    // `forged.size()` bytes are replaced with bytes of the same length, so the package size and
    // all entry offsets stay the same.
    ASSERT_TRUE(WriteText(packagePath, package.replace(start, forged.size(), forged)));
    const xString installedBank = client + X(bank.Name.c_str());
    // The installed bank is overwritten so the run has to install it. If it still reads "damaged"
    // after the refusal, nothing forged was written.
    ASSERT_TRUE(WriteText(installedBank, "damaged"));
    GetFileSystem().DeleteFile(launcher.Path() + X(("Startup" + version + ".pkg").c_str()));  // fetched anew
    EXPECT_EQ(Sync(sync, output), 7) << output;
    EXPECT_TRUE(Contains(output, "could not be verified")) << output;
    EXPECT_TRUE(ReadText(installedBank) == "damaged");

    // Seals the pin refuses: another signer's, and the publisher's own older one.
    const std::string other = " --sign-cert " + Quoted(HostPath(signing + "/other-publisher.crt")) + " --sign-key " +
                              Quoted(HostPath(signing + "/other-publisher.key"));
    // Serial 30 comes from the wrong signer, and serial 19 from the right signer but below the 20
    // already seen. The pinned run refuses both.
    for (const std::string& seal : {other + " --serial 30", identity + " --serial 19"}) {
        ASSERT_EQ(Publish(versions + seal, output), 0) << output;
        EXPECT_EQ(Sync(sync, output), 7) << output;
        EXPECT_TRUE(Contains(output, "the version file was refused")) << output;
    }
    // Without a pin an unsealed version file and no index are enough, as before.
    ASSERT_TRUE(WriteText(packagePath, ReadText(packagePath).replace(start, forged.size(), bank.Content)));
    ASSERT_EQ(Publish(versions, output), 0) << output;
    GetFileSystem().DeleteFile(launcher.Path() + X(("Startup" + version + ".pkg").c_str()));
    EXPECT_EQ(Sync("--server " + site.Url + " --sid 501 --dir " + Quoted(Utf8(launcher.Path())), output), 0) << output;
    ExpectInstalled(client, files);
}

// verify with the pin says, file by file, what a pinning launcher would make of the sealed files:
// the version file, the launcher's version and the font each get one line, and a bad seal fails
// the check even when every package entry is right.
TEST(RoundTrip, VerifyWithThePinJudgesEverySealedFile)
{
    const std::string signing = KORVANE_TEST_SIGNING_DIR;
    // Builds the certificate and key arguments for a signer whose files are named after it in the
    // signing folder.
    const auto identityOf = [&signing](const std::string& signer) {
        return " --sign-cert " + Quoted(HostPath(signing + "/" + signer + ".crt")) + " --sign-key " +
               Quoted(HostPath(signing + "/" + signer + ".key"));
    };
    const std::string identity = identityOf("publisher");
    TempFolder source("rt-sealed");
    WriteSource(source.Path(), Client());
    TempFolder fonts("rt-sealed-fonts");
    ASSERT_TRUE(WriteText(fonts / "font.ttf", "字型 glyphs"));
    ASSERT_TRUE(WriteText(fonts / "other.ttf", "另一個字型"));
    const Site site = MakeSite("sealed");
    const std::string version = "5.0.s", root = Quoted(Utf8(site.Folder));
    std::string output;
    const int published = Publish("client --source " + Quoted(Utf8(source.Path())) + " --version " + version +
                                      " --out " + root + identity,
                                  output);
    if (published != 0 && Contains(output, "cannot sign"))
        GTEST_SKIP() << output;
    ASSERT_EQ(published, 0) << output;
    ASSERT_EQ(Publish("versions --out " + root + " --default " + version + identity, output), 0) << output;

    const std::string pin = ReadText(X(HostPath(signing + "/publisher.sha256").c_str())).substr(0, 64);
    const std::string verify = "verify --server " + site.Url + " --version " + version + " --publisher " + pin;
    // Verify still succeeds while the launcher version file and the font are missing; they are
    // only reported as not published.
    EXPECT_EQ(Publish(verify, output), 0) << output;
    EXPECT_TRUE(Contains(output, site.Url + "ClientVersionSID.txt: sealed by the publisher, serial ")) << output;
    EXPECT_TRUE(Contains(output, site.Url + "launcher/LauncherVersion.txt: not published")) << output;
    EXPECT_TRUE(Contains(output, site.Url + "simhei.fnt: not published")) << output;

    const std::string launcherFolder = Quoted(Utf8(site.Folder + u"launcher/"));
    const std::string fontSource = Quoted(Utf8(fonts / "font.ttf"));
    const std::string font = " --out " + Quoted(Utf8(site.Folder + u"simhei.fnt"));
    // Published into the launcher subfolder with a three-day expiry, which verify reports as
    // "expires in 3.0 days".
    ASSERT_EQ(Publish("versions --out " + launcherFolder + " --default " + version + " --launcher-version 1.0.0.2" +
                          identity + " --expires 3",
                      output),
              0)
        << output;
    ASSERT_EQ(Publish("font --source " + fontSource + font + identity, output), 0) << output;
    EXPECT_EQ(Publish(verify, output), 0) << output;
    EXPECT_TRUE(Contains(output, "launcher/LauncherVersion.txt: sealed by the publisher, serial ")) << output;
    EXPECT_TRUE(Contains(output, ", expires in 3.0 days")) << output;
    EXPECT_TRUE(Contains(output, "simhei.fnt: sealed by the publisher, serial ")) << output;

    // Each fault stays; each adds the line of its own file.
    struct Fault
    {
        const char* What;
        // Removed is a path relative to the served folder, deleted before verify runs.
        std::string Command;  // korvane-publish, or empty
        const char16_t* Removed;
        std::string Line;
    };
    // The faults are never undone, so each verify run sees every earlier fault too, but it checks
    // only the line of the newest one.
    const Fault faults[] = {
        {"another signer", "versions --out " + root + " --default " + version + identityOf("other-publisher"),
         nullptr, "problem: " + site.Url + "ClientVersionSID.txt: refused: the seal of ClientVersionSID.txt: signed by "
                                           "another certificate than the pinned publisher's (signer "},
        {"a seal without its signature", "", u"launcher/LauncherVersion.txt.seal.sig",
         "problem: " + site.Url + "launcher/LauncherVersion.txt: not sealed: " + site.Url +
             "launcher/LauncherVersion.txt.seal.sig: not available (HTTP status 404)"},
        {"another font under the seal", "font --source " + Quoted(Utf8(fonts / "other.ttf")) + font,
         nullptr, "problem: " + site.Url + "simhei.fnt: refused: the file is not the one the seal vouches for"},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.What);
        // A fault can publish something, delete a file, or do both.
        if (!fault.Command.empty()) {
            ASSERT_EQ(Publish(fault.Command, output), 0) << output;
        }
        if (fault.Removed) {
            ASSERT_TRUE(GetFileSystem().DeleteFile(site.Folder + fault.Removed));
        }
        EXPECT_EQ(Publish(verify, output), 1) << output;
        EXPECT_TRUE(Contains(output, fault.Line)) << output;
        // The package itself is never touched here, so verify fails only because of the sealed
        // files.
        EXPECT_TRUE(Contains(output, "all 7 entries match the manifest")) << output;
    }
}

TEST(RoundTrip, PublishRefusesNamesNoLauncherInstalls)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows cannot hold files of these names";
#else
    // Each would make a client that can never become complete on a player's machine.
    for (const char* name : {"CON", "Data/nul.txt", "Bin/LPT1.dat", "a.", "dir/name ", "q?.txt", "a<b>.txt"}) {
        SCOPED_TRACE(name);
        // Fresh source and output folders for every name keep an earlier name's files out of later
        // runs.
        TempFolder source("rt-names");
        ASSERT_TRUE(WriteText(source / "Data/good.dat", "fine"));
        ASSERT_TRUE(WriteText(source / name, "refused"));
        TempFolder out("rt-names-out");
        std::string output;
        EXPECT_EQ(Publish("client --source " + Quoted(Utf8(source.Path())) + " --version 1.0 --out " +
                              Quoted(Utf8(out.Path())),
                          output),
                  1)
            << output;
        EXPECT_TRUE(Contains(output, std::string("korvane-publish: error: ") + name + ": the launcher would refuse"))
            << output;
        // A refused name must stop the whole publication: neither the package nor the manifest may
        // be written.
        EXPECT_FALSE(Exists(out / "Startup1.0.pkg"));
        EXPECT_FALSE(Exists(out / "Startup1.0.crc"));
    }
#endif
}

TEST(RoundTrip, VerifyReportsAManifestNestedTooDeeply)
{
    // A million nested elements: three megabytes of text, a few kilobytes once packed. The XML
    // reader would descend once per level and run out of stack.
    std::string deep;
    for (int i = 0; i < 1000000; ++i)
        deep += "<a>";
    const Site site = MakeSite("deep");
    // Pack compresses the nested text, so the served manifest is small even though it unpacks to
    // three megabytes.
    ASSERT_TRUE(WriteBytes(site.Folder + u"Startup4.0.crc", Pack(deep)));
    // The package holds only a few bytes; the test expects the verify error to name the manifest
    // file.
    ASSERT_TRUE(WriteText(site.Folder + u"Startup4.0.pkg", "package"));
    std::string output;
    EXPECT_EQ(Publish("verify --server " + site.Url + " --version 4.0", output), 1) << output;
    EXPECT_TRUE(Contains(output, "Startup4.0.crc: the manifest is not well-formed XML: elements nested too deeply"))
        << output;
}

}  // namespace
