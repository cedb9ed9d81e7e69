#include "Launcher/LauncherShared/Module/Update/PackageFetch.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/StagedFile.h"
#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/Package/Checksum.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFiles.h"
#include "Launcher/LauncherShared/Module/Http/LauncherDownloadTransport.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr size_t kWriteBlock = 1u << 20;

// State shared by the parts of one fetch.
struct FetchShared
{
    FileHandle* File = nullptr;
    std::atomic<uint64_t>* Progress = nullptr;
    const std::atomic<bool>* Stop = nullptr;
    std::atomic<bool> Abort{false};  // a part failed: the others end too
    // The first part's answer decides whether the others are asked for: a server that ignores
    // Range answers the first with the whole package.
    std::mutex Mutex;
    std::condition_variable Answered;
    int FirstAnswer = 0;  // 0 none yet, 206 ranges work, 200 one body, -1 no usable answer
};

// Receives one part: written in large blocks at its place in the file and checksummed on the
// way. The first part takes the whole package when the server answers 200.
class PartSink : public HttpBodySink
{
public:
    PartSink(FetchShared& shared, const PackagePart& part, bool first, uint64_t packageSize, bool wantHash)
        : Shared_(shared), Start_(part.Start), Length_(part.End - part.Start), First_(first), PackageSize_(packageSize),
          WantHash_(wantHash)
    {
    }

    bool Accept(int status, const std::string& contentRange) override
    {
        uint64_t skip = 0;
        bool usable = RangeAnswerUsable(status, contentRange, Start_, skip);
        if (usable && status == 200) {
            // The whole package in one body: the first part takes all of it, the others nothing.
            usable = First_;
            Length_ = PackageSize_;
        }
        if (First_)
            Tell(usable ? status : -1);
        Refused_ = !usable;
        return usable;
    }

    bool Receive(const uint8_t* data, size_t count) override
    {
        if (Refused_ || Failed_ || Shared_.Abort.load() || Shared_.Stop->load())
            return false;
        size_t take = size_t(std::min<uint64_t>(count, Length_ - Taken_));
        Taken_ += take;
        // Counted as it arrives, not as it is written in large blocks: the display follows every read.
        if (Shared_.Progress)
            Shared_.Progress->fetch_add(take);
        while (take > 0) {
            size_t room = kWriteBlock - Buffer_.size();
            size_t piece = take < room ? take : room;
            Buffer_.insert(Buffer_.end(), data, data + piece);
            data += piece;
            take -= piece;
            if (Buffer_.size() == kWriteBlock && !Flush())
                return false;
        }
        return Taken_ < Length_;
    }

    bool Flush()
    {
        if (Failed_)
            return false;
        if (Buffer_.empty())
            return true;
        if (!Shared_.File->WriteAt(Start_ + Written_, Buffer_.data(), int64_t(Buffer_.size()))) {
            Failed_ = true;
            return false;
        }
        Crc_ = Crc32c(Buffer_.data(), Buffer_.size(), Crc_);
        if (WantHash_)
            Hash_.Update(Buffer_.data(), Buffer_.size());
        Written_ += Buffer_.size();
        Buffer_.clear();
        return true;
    }

    // The first part's answer, told once.
    void Tell(int answer)
    {
        std::lock_guard<std::mutex> guard(Shared_.Mutex);
        if (Shared_.FirstAnswer == 0)
            Shared_.FirstAnswer = answer;
        Shared_.Answered.notify_all();
    }

    FetchResult Result(HttpBodyEnd end)
    {
        bool flushed = Flush();
        if (Failed_ || !flushed)
            return FetchResult::WriteFailed;
        if (Taken_ == Length_ && Written_ == Length_)
            return FetchResult::Complete;
        if (Shared_.Stop->load())
            return FetchResult::Stopped;
        if (Refused_)
            return FetchResult::Refused;
        return end == HttpBodyEnd::Complete || end == HttpBodyEnd::Stopped ? FetchResult::Incomplete
                                                                            : FetchResultOf(end);
    }

    uint32_t Crc() const { return Crc_; }
    uint32_t Hash() const { return Hash_.Finish(); }
    uint64_t Length() const { return Length_; }

private:
    FetchShared& Shared_;
    uint64_t Start_;
    uint64_t Length_;
    bool First_;
    uint64_t PackageSize_;
    bool WantHash_;
    std::vector<uint8_t> Buffer_;
    uint64_t Taken_ = 0;
    uint64_t Written_ = 0;
    uint32_t Crc_ = 0;
    XxHash32Stream Hash_;
    bool Refused_ = false;
    bool Failed_ = false;
};

FetchResult FetchPart(const xNarrowString& url, PartSink& sink, const PackagePart& part, bool first)
{
    std::string path;
    std::unique_ptr<HttpConnection> connection =
        OpenDownloadConnection(std::string(url.Begin(), url.End()), path);
    if (!connection) {
        if (first)
            sink.Tell(-1);
        return FetchResult::Unreachable;
    }
    HttpBodyEnd end = connection->Get(path, RangeHeaderText(part.Start, part.End - part.Start), sink);
    if (first)
        sink.Tell(-1);  // no usable answer came, unless one was told already
    return sink.Result(end);
}

// The result that says most about a failed fetch: local failures first, then the server's.
FetchResult Worse(FetchResult a, FetchResult b)
{
    static const FetchResult order[] = {FetchResult::WriteFailed, FetchResult::Stopped,    FetchResult::TooSlow,
                                        FetchResult::NotFound,    FetchResult::Refused,    FetchResult::Incomplete,
                                        FetchResult::Unreachable};
    for (FetchResult result : order)
        if (a == result || b == result)
            return result;
    return a == FetchResult::Complete ? b : a;
}

}  // namespace

AlignedVector<PackagePart> PlanPackageParts(uint64_t size, uint32_t connections)
{
    uint64_t count = connections == 0 ? 1 : connections;
    if (size / kMinimumPackagePart < count)
        count = size / kMinimumPackagePart == 0 ? 1 : size / kMinimumPackagePart;
    AlignedVector<PackagePart> parts;
    for (uint64_t i = 0; i < count; ++i)
        parts.PushBack(PackagePart{size * i / count, size * (i + 1) / count});
    return parts;
}

FetchResult FetchPackage(const xNarrowString& url, const xString& destination, const FileDigest& digest,
                         std::atomic<uint64_t>* progress, const std::atomic<bool>& stop, uint32_t connections,
                         const char*& diskProblem)
{
    const xString folder = GetPathDirectory(destination);
    const xNarrowString name = Utf16ToUtf8(GetLastPathComponent(destination));
    uint64_t free = FreeDiskBytes(folder);
    if (free < digest.Size) {
        KLOG_ERROR("Not enough free disk space for %s in %s: %llu bytes needed, %llu free", name.Begin(),
                   Utf16ToUtf8(folder).Begin(), static_cast<unsigned long long>(digest.Size),
                   static_cast<unsigned long long>(free));
        return FetchResult::NoSpace;
    }
    const xString temporary = destination + u".td";
    StagedFile file;  // deleted unless the whole package arrived and matches
    if (!file.Create(destination, temporary, ShareRead)) {
        KLOG_ERROR("Cannot create %s", Utf16ToUtf8(temporary).Begin());
        diskProblem = "cannot create the package's temporary file";
        return FetchResult::WriteFailed;
    }
    KLOG("downloading %s (%llu bytes)", url.Begin(), static_cast<unsigned long long>(digest.Size));

    FetchShared shared;
    shared.File = file.File();
    shared.Progress = progress;
    shared.Stop = &stop;
    // xxHash32 cannot be joined from parts: a package checked by it comes in one stream.
    AlignedVector<PackagePart> parts = PlanPackageParts(digest.Size, digest.HasHash ? 1 : connections);
    std::vector<std::unique_ptr<PartSink>> sinks;
    for (size_t i = 0; i < parts.Size(); ++i)
        sinks.push_back(std::make_unique<PartSink>(shared, parts[i], i == 0, digest.Size, digest.HasHash));
    std::vector<FetchResult> results(parts.Size(), FetchResult::Complete);

    FetchResult result = FetchResult::Complete;
    if (digest.Size > 0) {
        std::thread first([&] {
            results[0] = FetchPart(url, *sinks[0], parts[0], true);
            if (results[0] != FetchResult::Complete)
                shared.Abort = true;
        });
        int answer = 0;
        {
            std::unique_lock<std::mutex> lock(shared.Mutex);
            shared.Answered.wait(lock, [&] { return shared.FirstAnswer != 0; });
            answer = shared.FirstAnswer;
        }
        std::vector<std::thread> others;
        for (size_t i = 1; i < parts.Size() && answer == 206; ++i)
            others.emplace_back([&, i] {
                results[i] = FetchPart(url, *sinks[i], parts[i], false);
                if (results[i] != FetchResult::Complete)
                    shared.Abort = true;
            });
        first.join();
        for (std::thread& other : others)
            other.join();
        size_t used = answer == 206 ? parts.Size() : 1;
        for (size_t i = 0; i < used; ++i)
            result = Worse(result, results[i]);
        if (result == FetchResult::Complete && used == 1 && sinks[0]->Length() != digest.Size)
            result = FetchResult::Incomplete;  // ranges refused and no whole body either
    }
    if (result == FetchResult::WriteFailed) {
        diskProblem = DiskProblemText(file.File()->LastError());
        KLOG_ERROR("Cannot write %s: %s", Utf16ToUtf8(temporary).Begin(), diskProblem);
    }
    file.File()->Close();

    if (result == FetchResult::Complete) {
        uint32_t crc = sinks[0]->Crc();
        if (sinks[0]->Length() != digest.Size)
            for (size_t i = 1; i < parts.Size(); ++i)
                crc = Crc32cCombine(crc, sinks[i]->Crc(), parts[i].End - parts[i].Start);
        bool matches = digest.HasHash ? sinks[0]->Hash() == digest.Hash : crc == digest.Crc;
        if (!matches) {
            KLOG_ERROR("%s arrived whole but does not match the manifest's checksum", name.Begin());
            result = FetchResult::Rejected;
        }
    }
    if (result != FetchResult::Complete)
        return result;
    if (!file.Commit()) {
        KLOG_ERROR("Cannot move %s into place", Utf16ToUtf8(destination).Begin());
        diskProblem = "cannot move the package into place";
        return FetchResult::WriteFailed;
    }
    return FetchResult::Complete;
}
