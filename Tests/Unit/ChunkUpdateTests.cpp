// Updates from content-defined chunks over a fake resource server: each shape of patch fetches
// only what changed, a server that ignores Range or sends a wrong chunk, a run stopped anywhere
// and run again, a damaged file healed by its damaged chunks.
#include "Engine/Common/FileSystem.h"
#include "Launcher/LauncherShared/Module/Package/ContentChunker.h"
#include "Launcher/LauncherShared/Module/Update/ChunkPlan.h"
#include "Launcher/LauncherShared/Module/Update/PackageDownload.h"
#include "Support/BuildTreePath.h"
#include "Support/PackageFixture.h"
#include "Support/TestFiles.h"
#include "Tools/Publishing/ChunkFileWriter.h"
#include "Tools/Publishing/DetachedSigner.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace fixture;

namespace {

std::string SigningFile(const char* name)
{
    // Reads the named file from the signing folder that KORVANE_TEST_SIGNING_DIR gives inside the
    // build tree.
    return ReadText(BuildTreePath((std::string(KORVANE_TEST_SIGNING_DIR "/") + name).c_str()));
}

using Files = std::map<std::string, std::string>;  // name -> content

// A resource server in memory that serves one signed version and records what it sends.
struct ChunkServer
{
    // Maps each file name to its body, as Publish fills it for one version.
    std::map<std::string, std::string> Published;
    std::vector<std::pair<uint64_t, uint64_t>> Ranges;  // of the chunk file
    // Counts how often each name was fetched whole. The tests expect the package never to be.
    std::map<std::string, int> WholeFetches;
    // Counts only bytes of the chunk file, whether sent as ranges or as a whole .chk fetch.
    // Manifest, index and signature fetches are not counted.
    uint64_t SentBytes = 0;
    bool IgnoresRange = false;  // ranged requests get the whole body
    int WrongRanges = 0;        // this many ranged answers carry one flipped byte
    int StopAfterRanges = -1;   // the run is stopped once this many ranges were sent
    std::atomic<bool>* Stop = nullptr;
    // How a request for several ranges is answered.
    enum class Several
    {
        Multipart,        // 206 multipart/byteranges, as nginx does
        WholeFile,        // 200 with the whole file
        FirstRangeOnly,   // 206 of the first range
        NotSatisfiable,   // 416
        PartClaimsMore,   // multipart whose first part names the whole file
    } SeveralAnswer = Several::Multipart;
    // Counts multi-range requests, to compare with the engine's own RequestsMade.
    uint32_t Requests = 0;
    std::mutex Mutex;  // the engine's requests run in parallel

    // "Range: bytes=a-b,c-d\r\n" -> (start, length) pairs.
    static std::vector<std::pair<uint64_t, uint64_t>> AskedRanges(std::string header)
    {
        // Skips the text up to and including the = sign, then reads each inclusive a-b pair. For
        // example, "bytes=10-19,40-49\r\n" gives (10,10) and (40,10).
        std::vector<std::pair<uint64_t, uint64_t>> asked;
        header = header.substr(header.find('=') + 1);
        size_t at = 0;
        while (at < header.size() && header[at] != '\r') {
            size_t dash = header.find('-', at), end = header.find_first_of(",\r", dash);
            const uint64_t first = std::stoull(header.substr(at, dash - at));
            asked.emplace_back(first, std::stoull(header.substr(dash + 1, end - dash - 1)) - first + 1);
            // A comma moves on to the next pair, and the CR ends the loop.
            at = header[end] == ',' ? end + 1 : end;
        }
        return asked;
    }

    // Answers one request for several ranges in the way the chosen mode says. It reports Complete
    // only if the sink saw every asked range whole.
    FetchResult AnswerRanges(const std::string& body, RangeAnswerSink& sink)
    {
        std::vector<std::pair<uint64_t, uint64_t>> asked = AskedRanges(sink.RangeHeader());
        std::string contentType = "application/octet-stream", contentRange, answer;
        int status = 206;
        uint64_t data = 0;  // bytes of the file the answer carries
        {
            // Counting, raising the stop flag and spending the wrong-byte budget are all shared by
            // parallel requests, so they happen under the lock.
            std::lock_guard<std::mutex> guard(Mutex);
            ++Requests;
            Ranges.insert(Ranges.end(), asked.begin(), asked.end());
            // Once the total number of ranges reaches StopAfterRanges, the engine's stop flag
            // rises, but this request is still answered.
            if (StopAfterRanges >= 0 && int(Ranges.size()) >= StopAfterRanges)
                *Stop = true;
            auto slice = [&](const std::pair<uint64_t, uint64_t>& range) {
                std::string bytes = body.substr(size_t(range.first), size_t(range.second));
                // Each slice spends one of WrongRanges by flipping one bit of its middle byte.
                if (WrongRanges > 0) {
                    --WrongRanges;
                    bytes[bytes.size() / 2] ^= 0x40;
                }
                return bytes;
            };
            auto named = [&](uint64_t first, uint64_t length) {
                // Builds Content-Range as "bytes first-last/total" with last inclusive. For
                // example, 100 bytes at 0 of a 1000-byte body give "bytes 0-99/1000".
                return "bytes " + std::to_string(first) + "-" + std::to_string(first + length - 1) + "/" +
                       std::to_string(body.size());
            };
            // A request for a single range is always answered 206 with that range. The chosen mode
            // governs only requests for more than one.
            const Several several = asked.size() > 1 ? SeveralAnswer : Several::FirstRangeOnly;
            // Ignoring Range overrides every mode and sends the whole body with status 200.
            if (IgnoresRange || several == Several::WholeFile) {
                status = 200;
                answer = body;
            } else if (several == Several::NotSatisfiable) {
                // A 416 answer carries no body, so data stays 0.
                status = 416;
            } else if (several == Several::FirstRangeOnly) {
                contentRange = named(asked[0].first, asked[0].second);
                answer = slice(asked[0]);
                data = answer.size();
            } else {
                contentType = "multipart/byteranges; boundary=00000000001";
                for (size_t i = 0; i < asked.size(); ++i) {
                    // Under PartClaimsMore, the first part's header names the whole file while the
                    // part still carries only the asked bytes.
                    const bool claimsMore = i == 0 && several == Several::PartClaimsMore;
                    answer += "\r\n--00000000001\r\nContent-Type: application/octet-stream\r\nContent-Range: " +
                              (claimsMore ? named(0, body.size()) : named(asked[i].first, asked[i].second)) + "\r\n\r\n";
                    answer += slice(asked[i]);
                    data += asked[i].second;
                }
                answer += "\r\n--00000000001--\r\n";
            }
        }
        // The answer is fed to the sink outside the lock, and SentBytes is then updated under the
        // lock again.
        FeedRangeAnswer(sink, status, contentType, contentRange, answer);
        std::lock_guard<std::mutex> guard(Mutex);
        // A 200 counts the body bytes the sink took, capped at the body's size. A 206 counts the
        // file bytes the answer carried.
        SentBytes += status == 200 ? std::min<uint64_t>(sink.BodyBytes(), body.size()) : data;
        return sink.AllWhole() ? FetchResult::Complete : FetchResult::Incomplete;
    }

    // A whole file; with `received`, counted in four pieces as they come (MidwayCount: the
    // count's growth when half the file was sent).
    FetchResult ServeWhole(const xNarrowString& url, const xString& folder,
                           const std::function<bool(const xString&)>& accept, std::atomic<uint64_t>* received)
    {
        std::string name = Name(url);
        ++WholeFetches[name];
        auto found = Published.find(name);
        if (found == Published.end())
            return FetchResult::NotFound;
        const std::string& body = found->second;
        // Only the chunk file counts toward SentBytes.
        if (name.find(".chk") != std::string::npos)
            SentBytes += body.size();
        // With a counter, the body is added in four quarter pieces. MidwayCount takes the count
        // just before the third piece, so for a 1000-byte body it is 500.
        if (received) {
            const uint64_t before = received->load();
            for (int piece = 0; piece < 4; ++piece) {
                if (piece == 2)
                    MidwayCount = received->load() - before;
                *received += body.size() * (piece + 1) / 4 - body.size() * piece / 4;
            }
        }
        // The body is written under a .td name and moved to the real name only after accept
        // passes. A rejected temporary is deleted.
        const xString temporary = folder + X(name + ".td");
        WriteText(temporary, body);
        if (!accept(temporary)) {
            GetFileSystem().DeleteFile(temporary);
            return FetchResult::Rejected;
        }
        MoveReplacing(folder + X(name), temporary);
        return FetchResult::Complete;
    }
    uint64_t MidwayCount = 0;

    PackageIo Io()
    {
        PackageIo io;
        io.FetchManifest = [this](const xNarrowString& url, const xString& folder, uint64_t,
                                  const std::function<bool(const xString&)>& accept) {
            return ServeWhole(url, folder, accept, nullptr);
        };
        io.FetchFile = [this](const xNarrowString& url, const xString& folder, uint64_t,
                              const std::function<bool(const xString&)>& accept, std::atomic<uint64_t>& received) {
            return ServeWhole(url, folder, accept, &received);
        };
        // Whole-package fetches are counted and answered Unreachable. The tests expect none of
        // them.
        io.FetchPackage = [this](const xNarrowString& url, const xString&, const FileDigest&, const PackageFetchProgress&,
                                 const std::atomic<bool>&, const char*&) {
            ++WholeFetches[Name(url)];
            return FetchResult::Unreachable;
        };
        // A single-range fetch copies the asked bytes and spends one wrong-byte flip. With
        // IgnoresRange it counts the whole body as sent.
        io.FetchRange = [this](const xNarrowString& url, uint64_t start, uint64_t length, ByteVector& out,
                               std::atomic<uint64_t>* received) {
            const std::string& body = Published[Name(url)];
            Ranges.emplace_back(start, length);
            out.Resize(size_t(length));
            for (uint64_t i = 0; i < length; ++i)
                out[size_t(i)] = uint8_t(body[size_t(start + i)]);
            if (WrongRanges > 0) {
                --WrongRanges;
                out[size_t(length / 2)] ^= 0x40;
            }
            const uint64_t sent = IgnoresRange ? body.size() : length;
            SentBytes += sent;
            *received += sent;
            // The stop flag rises after the answer is built, so the range that triggers it is
            // still delivered.
            if (StopAfterRanges >= 0 && int(Ranges.size()) >= StopAfterRanges)
                *Stop = true;
            return FetchResult::Complete;
        };
        io.FetchRanges = [this](const xNarrowString& url, RangeAnswerSink& sink) {
            return AnswerRanges(Published[Name(url)], sink);
        };
        // Free space is unlimited, the clock stands still, and pauses return at once unless
        // stopped. Two workers let requests run in parallel.
        io.FreeSpace = [](const xString&) { return UINT64_MAX; };
        io.Now = [] { return 1.0; };
        io.Pause = [](uint32_t, const std::atomic<bool>& stop) { return !stop.load(); };
        io.Workers = 2;
        return io;
    }

    static std::string Name(const xNarrowString& url)
    {
        std::string text = url.Begin();
        // The name is the part of the URL after its last slash.
        return text.substr(text.rfind('/') + 1);
    }
};

class ChunkUpdateTest : public testing::Test
{
protected:
    TempFolder Launcher{"chunks"};
    PackageJob Job;
    ChunkServer Server;
    DownloadStatusRecord Status;
    std::atomic<bool> Stop{false};
    EntryEncoding Encoding{true, 0};  // stored chunks: the fixtures are random bytes anyway

    void SetUp() override
    {
        Job.ResourceBaseUrl = "http://res.example/";
        Job.PackageBaseName = "Startup2";
        Job.PackageName = "Startup2.pkg";
        Job.ManifestName = "Startup2.crc";
        Job.Version = "2";
        Job.LauncherFolder = Launcher.Path();
        Job.ClientFolder = Launcher / "Publish/";
        Job.PublisherPinned = true;
        // Job.Publisher is parsed from the first 64 characters of publisher.sha256, and the setup
        // stops if parsing fails.
        ASSERT_TRUE(ParseSha256(xNarrowString(SigningFile("publisher.sha256").substr(0, 64).c_str()), Job.Publisher));
        CreateFolders(Job.ClientFolder);
        Server.Stop = &Stop;
        SigningIdentity identity{Bytes(SigningFile("publisher.crt")), Bytes(SigningFile("publisher.key"))};
        ByteVector signature;
        xNarrowString error;
        // A probe signature makes a build that cannot sign skip every test of this fixture instead
        // of failing inside Publish.
        if (!SignDetached(reinterpret_cast<const uint8_t*>("probe"), 5, identity, signature, error))
            GTEST_SKIP() << "this build's publishing library does not sign the index";
    }

    // Publishes `files` as version 2: package, manifest, chunk file, signed index.
    void Publish(const Files& files, bool withChunks = true)
    {
        std::vector<SourceFile> sources;
        for (const auto& file : files)
            sources.push_back({file.first, file.second, false, false});
        BuiltPackage built = BuildPackage(sources);
        std::string chunkFile;
        // The chunk file is gathered in memory through the writer's sink, which always reports
        // success.
        ChunkFileWriter writer([&chunkFile](const uint8_t* data, size_t size) {
            chunkFile.append(reinterpret_cast<const char*>(data), size);
            return true;
        }, Encoding);
        VersionIndex index;
        index.Version = "2";
        // The index records the size and SHA-256 of the manifest and the package, and for each
        // entry its size, hash and the chunks that AddFile filled in.
        index.Manifest = {built.Manifest.Size(), Sha256(built.Manifest.Data(), built.Manifest.Size())};
        index.Package = {built.Package.size(), Sha256(built.Package.data(), built.Package.size())};
        for (const auto& file : files) {
            VersionIndexEntry entry{file.first.c_str(), {file.second.size(), Sha256(file.second.data(), file.second.size())}, {}};
            xNarrowString error;
            ASSERT_TRUE(writer.AddFile(file.first.c_str(), reinterpret_cast<const uint8_t*>(file.second.data()), file.second.size(),
                                       entry.Chunks, error));
            index.Entries.PushBack(std::move(entry));
        }
        // With withChunks false, the index claims no chunk file and every entry's chunk list is
        // emptied.
        index.HasChunkFile = withChunks;
        index.ChunkFile = writer.Written();
        for (VersionIndexEntry& entry : index.Entries)
            if (!withChunks)
                entry.Chunks.clear();
        // The index text is signed exactly as it will be served, so the served .idx and .sig
        // belong together.
        const std::string text = FormatVersionIndex(index).CStr();
        SigningIdentity identity{Bytes(SigningFile("publisher.crt")), Bytes(SigningFile("publisher.key"))};
        ByteVector signature;
        xNarrowString error;
        ASSERT_TRUE(SignDetached(reinterpret_cast<const uint8_t*>(text.data()), text.size(), identity, signature, error))
            << error.CStr();
        // All five files of version 2 replace whatever was published before.
        Server.Published = {{"Startup2.pkg", built.Package},
                            {"Startup2.crc", std::string(built.Manifest.begin(), built.Manifest.end())},
                            {"Startup2.chk", chunkFile},
                            {"Startup2.idx", text},
                            {"Startup2.idx.sig", std::string(signature.begin(), signature.end())}};
    }

    void Install(const Files& files)
    {
        for (const auto& file : files)
            ASSERT_TRUE(WriteText(Job.ClientFolder + X(file.first), file.second));
    }

    void Run()
    {
        // Each run starts from reset counters, in state Selected, with the stop flag cleared, so
        // later runs in one test do not see earlier runs' counts.
        Status.ResetForRun();
        Status.State = DownloadState::Selected;
        Stop = false;
        RunPackageJob(Job, Server.Io(), Status, Stop);
    }

    void ExpectClient(const Files& files)
    {
        for (const auto& file : files)
            EXPECT_TRUE(ReadText(Job.ClientFolder + X(file.first)) == file.second) << file.first;
    }

    // Nothing left behind: no temporary file, no staged chunk.
    void ExpectClean()
    {
        // A .ktmp file in the client folder, or a .chunk file in the launcher's Chunks folder,
        // would mean a run left work behind.
        for (const std::string& name : ListFolder(Job.ClientFolder))
            EXPECT_EQ(name.find(".ktmp"), std::string::npos) << name;
        for (const std::string& name : ListFolder(Job.LauncherFolder + u"Chunks/"))
            EXPECT_EQ(name.find(".chunk"), std::string::npos) << name;
    }
};

std::string Random(size_t size, uint32_t seed)
{
    return RandomBytes(size, seed);
}

}  // namespace

TEST_F(ChunkUpdateTest, EachPatchShapeFetchesOnlyWhatChanged)
{
    // The data is 3 MiB, 2 MiB and 200 KiB of seeded random bytes, the same on every run.
    const std::string a = Random(3u << 20, 1), b = Random(2u << 20, 2), fresh = Random(200u << 10, 3);
    const uint64_t slack = 2ull * kChunkSizes.Max;  // the chunks an edit cuts into, at their largest
    struct Shape
    {
        const char* Name;
        Files Before, After;
        // MostFetched bounds the bytes the server may send. It is the new bytes plus slack per
        // edit point, 0 where every chunk already exists locally, and the whole file where nothing
        // can be reused.
        uint64_t MostFetched;
    } shapes[] = {
        {"overwrite in place", {{"a.dat", a}}, {{"a.dat", a.substr(0, 1u << 20) + fresh + a.substr((1u << 20) + fresh.size())}},
         fresh.size() + slack},
        {"insertion", {{"a.dat", a}}, {{"a.dat", a.substr(0, 1u << 20) + fresh + a.substr(1u << 20)}}, fresh.size() + slack},
        {"deletion", {{"a.dat", a}}, {{"a.dat", a.substr(0, 1u << 20) + a.substr(2u << 20)}}, slack},
        {"renamed and moved", {{"a.dat", a}, {"b.dat", b}}, {{"Moved/資料.dat", a}, {"b.dat", b}}, 0},
        {"split in two", {{"a.dat", a}}, {{"a1.dat", a.substr(0, 1500000)}, {"a2.dat", a.substr(1500000)}}, slack},
        {"a chunk shared by two files", {{"a.dat", a}, {"b.dat", b}}, {{"a.dat", a + fresh}, {"b.dat", fresh + b}}, 2 * slack + fresh.size()},
        {"shrinks to nothing", {{"a.dat", a}, {"b.dat", b}}, {{"a.dat", ""}, {"b.dat", b}}, 0},
        {"new file", {{"b.dat", b}}, {{"a.dat", a}, {"b.dat", b}}, a.size()},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.Name);
        // Each shape starts from an empty client folder that holds only its Before files.
        RemoveTree(Job.ClientFolder);
        CreateFolders(Job.ClientFolder);
        Server.SentBytes = 0;
        Install(shape.Before);
        Publish(shape.After);
        Run();
        EXPECT_EQ(Status.State.load(), DownloadState::Done);
        ExpectClient(shape.After);
        ExpectClean();
        EXPECT_LE(Server.SentBytes, shape.MostFetched);
        // Progress must agree with the server, so received and total bytes both equal the bytes
        // sent, and no whole package is fetched.
        EXPECT_EQ(Status.ReceivedBytes.load(), Server.SentBytes);
        EXPECT_EQ(uint64_t(Status.TotalBytes.load()), Server.SentBytes);
        EXPECT_EQ(Server.WholeFetches["Startup2.pkg"], 0);
        // An update that needs no bytes must plan no request at all.
        if (Server.SentBytes == 0) {
            EXPECT_EQ(Status.PlannedRequests.load(), 0u);
        }
    }
}

TEST_F(ChunkUpdateTest, PackedChunksUnpackAndTheOldIndexKeepsTodaysRule)
{
    // Chunks are packed in this test, unlike the stored chunks the fixture uses by default.
    Encoding = EntryEncoding{false, 1};
    const std::string text = SampleBytes(1u << 20, 5);
    Install({{"t.txt", text}});
    Files after{{"t.txt", text.substr(0, 300000) + "patched" + text.substr(300000)}};
    Publish(after);
    Run();
    EXPECT_EQ(Status.State.load(), DownloadState::Done);
    // ChunkUpdateDone shows that the chunk path carried the run.
    EXPECT_TRUE(Status.ChunkUpdateDone.load());
    ExpectClient(after);
    // The changed chunks came packed: fewer bytes than they unpack to.
    EXPECT_LT(Server.SentBytes, after.at("t.txt").size() - Status.ReusedBytes.load());

    // An index without chunk records (an earlier publisher): the file's range of the package.
    Install({{"t.txt", text}});
    after["big.dat"] = Random(3u << 20, 6);  // the stale file is under half the package
    Install({{"big.dat", after["big.dat"]}});
    // t.txt was reinstalled in its old form, so it is stale again. Publishing without chunk
    // records leaves the engine no chunks to fetch.
    Publish(after, false);
    Run();
    EXPECT_EQ(Status.State.load(), DownloadState::Done) << int(Status.Failure.load()) << " " << Status.FilesFailed.load();
    // The stale file came from a partial package download rather than from chunks.
    EXPECT_FALSE(Status.ChunkUpdateDone.load());
    EXPECT_TRUE(Status.PartialDownloadDone.load());
    ExpectClient(after);
}

// However the server answers a request for several ranges, the update ends exact and reads no
// byte twice: several ranges in one request where it answers multipart/byteranges, one range per
// request (a few at once) where it does not, the whole chunk file once where it ignores Range.
TEST_F(ChunkUpdateTest, EachWayOfAnsweringRangesEndsExact)
{
    // The file is 4 MiB with four 5000-byte changes about 1.2 MB apart, so several distant chunk
    // ranges are wanted.
    const std::string a = Random(4u << 20, 7);
    std::string changed = a;
    for (size_t at : {size_t(300000), size_t(1500000), size_t(2700000), size_t(3900000)})
        changed.replace(at, 5000, Random(5000, uint32_t(at)));
    const Files after{{"a.dat", changed}};
    Publish(after);
    using Several = ChunkServer::Several;
    struct Case
    {
        const char* Name;
        Several Answer;
        bool IgnoresRange;
    } const cases[] = {
        {"multipart/byteranges", Several::Multipart, false},
        {"200 whole to several ranges", Several::WholeFile, false},
        {"206 of the first range only", Several::FirstRangeOnly, false},
        {"416 to several ranges", Several::NotSatisfiable, false},
        {"a part names more than was asked", Several::PartClaimsMore, false},
        {"Range ignored", Several::Multipart, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case reinstalls the old file and clears the server's counters, while the published
        // version stays the same.
        Install({{"a.dat", a}});
        Server.Ranges.clear();
        Server.WholeFetches.clear();
        Server.Requests = 0;
        Server.SeveralAnswer = c.Answer;
        Server.IgnoresRange = c.IgnoresRange;
        Run();
        EXPECT_EQ(Status.State.load(), DownloadState::Done);
        ExpectClient(after);
        ExpectClean();
        // Distinct starts count the wanted ranges, because a refused request for several ranges
        // may be asked again range by range.
        std::set<uint64_t> starts;
        for (const auto& range : Server.Ranges)
            starts.insert(range.first);
        const uint32_t ranges = uint32_t(starts.size());
        ASSERT_GE(ranges, 4u);
        const uint32_t made = Status.RequestsMade.load();
        if (c.IgnoresRange) {
            // A multi-range request and one range refused or read through, then the file once.
            EXPECT_EQ(Server.WholeFetches["Startup2.chk"], 1);
            EXPECT_LE(made, 3u);
            const uint64_t chunkFile = Server.Published["Startup2.chk"].size();
            EXPECT_GE(Server.MidwayCount, chunkFile / 2) << "the progress moves while the chunk file comes";
            EXPECT_LE(Status.ReceivedBytes.load(), chunkFile + (1u << 20)) << "counted once";
            continue;
        }
        EXPECT_EQ(Server.WholeFetches["Startup2.chk"], 0);
        // Without IgnoresRange, every request the engine counts reached the server.
        EXPECT_EQ(Server.Requests, made);
        EXPECT_EQ(Status.ReceivedBytes.load(), Status.PlannedFetchBytes.load()) << "no byte fetched twice";
        if (c.Answer == Several::Multipart) {
            EXPECT_EQ(made, 1u);
            EXPECT_EQ(Status.PlannedRequests.load(), 1u);
        } else {
            // Under FirstRangeOnly, the first request yields its first range and the rest go one
            // by one, which makes exactly ranges requests. A whole-file answer, a 416 or a part
            // that claims too much costs one failed first request plus one request per range.
            EXPECT_EQ(made, (c.Answer == Several::FirstRangeOnly ? 0u : 1u) + ranges);
        }
    }
}

TEST_F(ChunkUpdateTest, WrongChunkIsNeverUsed)
{
    const std::string a = Random(2u << 20, 10);
    Install({{"a.dat", a}});
    Files after{{"a.dat", a.substr(0, 1u << 20) + Random(300u << 10, 11) + a.substr(1u << 20)}};
    Publish(after);
    // Once wrong: fetched again and in place.
    Server.WrongRanges = 1;
    Run();
    EXPECT_EQ(Status.State.load(), DownloadState::Done);
    ExpectClient(after);
    // Always wrong: the old file stays, the run says the server's bytes are not the publisher's.
    Install({{"a.dat", a}});
    // A thousand flips outlast every retry the run makes, so no fetched chunk ever matches.
    Server.WrongRanges = 1000;
    Run();
    EXPECT_EQ(Status.Failure.load(), DownloadFailure::NotVerified);
    // The failed run left the old file in place.
    ExpectClient({{"a.dat", a}});
    ExpectClean();
}

TEST_F(ChunkUpdateTest, StoppedAnywhereTheNextRunEndsExactWithoutFetchingAChunkTwice)
{
    const std::string a = Random(4u << 20, 12), b = Random(1u << 20, 13);
    Files before{{"a.dat", a}, {"b.dat", b}};
    // Changes far apart, so the plan has several requests.
    std::string changed = a;
    for (size_t at : {size_t(300000), size_t(1500000), size_t(2700000), size_t(3900000)})
        changed.replace(at, 5000, Random(5000, uint32_t(at)));
    Files after{{"a.dat", changed}, {"b.dat", Random(50000, 14) + b}};
    Publish(after);
    Install(before);
    Run();
    // The full first run measures how many ranges and bytes the update needs. Each later pair of
    // runs stops after stopAfter ranges and then resumes.
    const size_t requests = Server.Ranges.size();
    const uint64_t planned = Server.SentBytes;
    ASSERT_GE(requests, 3u);
    for (size_t stopAfter = 1; stopAfter < requests; ++stopAfter) {
        SCOPED_TRACE(stopAfter);
        // Only the client files are reset, and the launcher folder keeps whatever the stopped run
        // left.
        Install(before);
        Server.Ranges.clear();
        Server.SentBytes = 0;
        Server.StopAfterRanges = int(stopAfter);
        Run();
        EXPECT_EQ(Status.Failure.load(), DownloadFailure::Stopped);
        Server.StopAfterRanges = -1;
        Run();
        EXPECT_EQ(Status.State.load(), DownloadState::Done);
        ExpectClient(after);
        ExpectClean();
        // Both runs together fetched no byte of the chunk file twice.
        std::set<uint64_t> seen;
        uint64_t total = 0;
        // Each range is marked at its start and at every 4096 bytes after it. A mark seen twice
        // across both runs fails the test.
        for (const auto& range : Server.Ranges)
            for (uint64_t at = range.first; at < range.first + range.second; at += 4096) {
                EXPECT_TRUE(seen.insert(at).second) << at;
                ++total;
            }
        // Together, the stopped run and its resumption send no more than the one full run.
        EXPECT_LE(Server.SentBytes, planned);
    }
}

TEST_F(ChunkUpdateTest, DamagedFileIsHealedByItsDamagedChunks)
{
    const std::string a = Random(4u << 20, 15);
    Files files{{"a.dat", a}};
    Publish(files);
    std::string damaged = a;
    // One flipped bit in a 4 MiB file spoils a single chunk.
    damaged[2000000] ^= 1;
    Install({{"a.dat", damaged}});
    Run();
    EXPECT_EQ(Status.State.load(), DownloadState::Done);
    ExpectClient(files);
    EXPECT_LE(Server.SentBytes, uint64_t(kChunkSizes.Max));
    // At most one chunk of the largest size is fetched, and the reused bytes plus the fetched
    // bytes make exactly the file.
    EXPECT_EQ(Status.ReusedBytes.load() + Server.SentBytes, a.size());
}

TEST(ChunkPlanTest, NeighboursShareARequestAndFarChunksDoNot)
{
    // The test chunks are unpacked, with Packed equal to Size, and are told apart by their first
    // hash byte.
    auto chunk = [](uint64_t offset, uint32_t size, uint8_t tag) {
        IndexedChunk c;
        c.Offset = offset;
        c.Packed = c.Size = size;
        c.Sha256[0] = tag;
        return c;
    };
    const std::vector<IndexedChunk> wanted =
        DistinctByOffset({chunk(1000, 100, 3), chunk(0, 100, 1), chunk(150, 100, 2), chunk(1000, 100, 3)});
    // The repeated chunk at offset 1000 is dropped, which leaves three.
    ASSERT_EQ(wanted.size(), 3u);
    // With a gap limit of 500, the chunks at 0 and 150 join into one request of 250 bytes, while
    // the 750-byte gap to 1000 starts a new one. A limit of 1000 joins all three, and a 200-byte
    // length cap keeps each chunk alone.
    const std::vector<ChunkRequest> requests = CoalesceChunks(wanted, 500, 1u << 20);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Start, 0u);
    EXPECT_EQ(requests[0].Length, 250u);  // the gap of 50 is read through
    EXPECT_EQ(requests[1].Start, 1000u);
    EXPECT_EQ(CoalesceChunks(wanted, 1000, 1u << 20).size(), 1u);
    EXPECT_EQ(CoalesceChunks(wanted, 1000, 200).size(), 3u);  // the length cap
    // One read of a 400-byte file beats two requests of 350 bytes with 500 each for overhead.
    EXPECT_TRUE(ReadWholeChunkFile(requests, 400, 500));
    // For a 100000-byte chunk file, the two requests cost far less than reading it whole.
    EXPECT_FALSE(ReadWholeChunkFile(requests, 100000, 500));
}

// Files handed out in package order but finished in any order are appended in package order; a
// file that is passed (it could not be read) holds up nobody.
TEST(ChunkFileWriterTest, FilesFinishedOutOfOrderAreAppendedInPackageOrder)
{
    std::string chunkFile;
    ChunkFileWriter writer([&chunkFile](const uint8_t* data, size_t size) {
        chunkFile.append(reinterpret_cast<const char*>(data), size);
        return true;
    }, EntryEncoding{true, 0}, {"c.dat", "a.dat", "b.dat"});
    const Files files = {{"a.dat", std::string(5000, 'a')}, {"c.dat", std::string(7000, 'c')}};
    std::map<std::string, std::vector<IndexedChunk>> chunks;
    auto add = [&](const char* name) {
        xNarrowString error;
        const std::string& bytes = files.at(name);
        EXPECT_TRUE(writer.AddFile(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), chunks[name],
                                   error));
    };
    // Both chunk lists are created before the thread starts, so neither add inserts into the map
    // while the other uses it.
    chunks["a.dat"];
    chunks["c.dat"];
    std::thread last([&] { add("c.dat"); });  // waits for a.dat and b.dat
    // Passing b.dat lets the files after it go on without it.
    writer.Pass("b.dat");
    add("a.dat");
    last.join();
    EXPECT_EQ(chunkFile, files.at("a.dat") + files.at("c.dat"));
    ASSERT_EQ(chunks["c.dat"].size(), 1u);
    // c.dat's single chunk sits right after a.dat's 5000 bytes.
    EXPECT_EQ(chunks["c.dat"][0].Offset, 5000u);
    xNarrowString error;
    // A name outside the writer's list is refused.
    EXPECT_FALSE(writer.AddFile("d.dat", nullptr, 0, chunks["a.dat"], error)) << "a file not in the order";
}
