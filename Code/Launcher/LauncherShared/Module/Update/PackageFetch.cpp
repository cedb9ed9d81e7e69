#include "Launcher/LauncherShared/Module/Update/PackageFetch.h"
#include "Engine/Common/GuardedCall.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/StagedFile.h"
#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/Package/Checksum.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFiles.h"
#include "Launcher/LauncherShared/Module/Http/LauncherDownloadTransport.h"
#include "Launcher/LauncherShared/Module/Update/PackageResume.h"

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
    const PackageFetchProgress* Progress = nullptr;
    const std::atomic<bool>* Stop = nullptr;
    std::atomic<bool> Abort{false};  // a part failed: the others end too
    // The first part's answer decides whether the others are asked for: a server that ignores
    // Range (or a package republished since the kept bytes came) answers it with the whole
    // package.
    std::mutex Mutex;
    std::condition_variable Answered;
    int FirstAnswer = 0;  // 0 none yet, 206 ranges work, 200 one body, -1 no usable answer
    // The record of what the file holds, rewritten after every block written (under Mutex).
    ResumeRecord Record;
    xString RecordPath;
    bool Recording = false;          // a validator is known: the record is kept on disk
    bool ValidatorChanged = false;   // an answer named other bytes than the kept ones

    void SaveRecord()
    {
        if (Recording && !SaveResumeRecord(RecordPath, Record))
            KLOG_ERROR("Cannot write %s", Utf16ToUtf8(RecordPath).Begin());
    }
};

// Receives one part: written in large blocks at its place in the file and checksummed on the
// way, continuing after the bytes an earlier fetch kept. The first part takes the whole package
// when the server answers 200.
class PartSink : public HttpBodySink
{
public:
    PartSink(FetchShared& shared, size_t index, bool first, uint64_t packageSize, bool wantHash)
        : Shared_(shared), Index_(index), First_(first), PackageSize_(packageSize), WantHash_(wantHash)
    {
        const ResumePart& part = shared.Record.Parts[index];
        Start_ = part.Start;
        Kept_ = part.Kept;
        Crc_ = part.Crc;
        Length_ = part.End - part.Start - part.Kept;
    }

    // The bytes kept from an earlier fetch, for the stream hash (read back from the file).
    void HashKept(const uint8_t* data, size_t count) { Hash_.Update(data, count); }

    uint64_t From() const { return Start_ + Kept_; }
    uint64_t Wanted() const { return Length_; }

    void Validators(const std::string& etag, const std::string& lastModified) override
    {
        Answered_ = IfRangeValidator(etag, lastModified);
    }

    bool Accept(int status, const std::string& contentRange) override
    {
        uint64_t skip = 0;
        bool usable = RangeAnswerUsable(status, contentRange, From(), skip);
        std::lock_guard<std::mutex> guard(Shared_.Mutex);
        if (usable && status == 200) {
            // The whole package in one body: the first part takes all of it from its first byte,
            // whatever was kept; the others take nothing.
            usable = First_;
            if (usable)
                TakeWholeBody();
        } else if (usable && !Shared_.Record.Validator.empty() && !Answered_.empty() &&
                   Answered_ != Shared_.Record.Validator) {
            // Ranges of other bytes than the kept ones (a server that ignores If-Range).
            Shared_.ValidatorChanged = true;
            usable = false;
        } else if (usable && Shared_.Record.Validator.empty()) {
            Shared_.Record.Validator = Answered_;
            Shared_.Recording = !Answered_.empty();
        }
        if (First_ && Shared_.FirstAnswer == 0) {
            Shared_.FirstAnswer = usable ? status : -1;
            Shared_.Answered.notify_all();
        }
        Refused_ = !usable;
        return usable;
    }

    bool Receive(const uint8_t* data, size_t count) override
    {
        if (Refused_ || Failed_ || Cancelled())
            return false;
        size_t take = size_t(std::min<uint64_t>(count, Length_ - Taken_));
        Taken_ += take;
        // Counted as it arrives, not as it is written in large blocks: the display follows every read.
        if (Shared_.Progress->Fetched)
            Shared_.Progress->Fetched->fetch_add(take);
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

    bool Cancelled() override { return Shared_.Abort.load() || Shared_.Stop->load(); }

    bool Flush()
    {
        if (Failed_)
            return false;
        if (Buffer_.empty())
            return true;
        if (!Shared_.File->WriteAt(From() + Written_, Buffer_.data(), int64_t(Buffer_.size()))) {
            Failed_ = true;
            return false;
        }
        Crc_ = Crc32c(Buffer_.data(), Buffer_.size(), Crc_);
        if (WantHash_)
            Hash_.Update(Buffer_.data(), Buffer_.size());
        Written_ += Buffer_.size();
        Buffer_.clear();
        std::lock_guard<std::mutex> guard(Shared_.Mutex);
        ResumePart& part = Shared_.Record.Parts[Whole_ ? 0 : Index_];
        part.Kept = Kept_ + Written_;
        part.Crc = Crc_;
        Shared_.SaveRecord();
        return true;
    }

    // The first part's answer, told once (none came).
    void TellNoAnswer()
    {
        std::lock_guard<std::mutex> guard(Shared_.Mutex);
        if (Shared_.FirstAnswer == 0)
            Shared_.FirstAnswer = -1;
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
    bool Whole() const { return Whole_; }

private:
    // Called under the shared lock: the record becomes one part of the whole package, nothing
    // kept, with the new answer's validator.
    void TakeWholeBody()
    {
        Whole_ = true;
        Start_ = 0;
        Kept_ = 0;
        Crc_ = 0;
        Hash_ = XxHash32Stream();
        Length_ = PackageSize_;
        Shared_.Record.Parts.Resize(0);
        Shared_.Record.Parts.PushBack(ResumePart{0, PackageSize_, 0, 0});
        Shared_.Record.Validator = Answered_;
        Shared_.Recording = !Answered_.empty();
        if (Shared_.Progress->Kept)
            Shared_.Progress->Kept(0);  // the kept bytes no longer count
    }

    FetchShared& Shared_;
    size_t Index_;
    bool First_;
    uint64_t PackageSize_;
    bool WantHash_;
    uint64_t Start_ = 0;
    uint64_t Kept_ = 0;
    uint64_t Length_ = 0;  // bytes asked for: the part's bytes after the kept ones
    std::string Answered_;
    std::vector<uint8_t> Buffer_;
    uint64_t Taken_ = 0;
    uint64_t Written_ = 0;
    uint32_t Crc_ = 0;
    XxHash32Stream Hash_;
    bool Whole_ = false;
    bool Refused_ = false;
    bool Failed_ = false;
};

FetchResult FetchPart(const xNarrowString& url, PartSink& sink, bool first, const std::string& validator)
{
    std::string path;
    std::unique_ptr<HttpConnection> connection =
        OpenDownloadConnection(std::string(url.Begin(), url.End()), path);
    if (!connection) {
        if (first)
            sink.TellNoAnswer();
        return FetchResult::Unreachable;
    }
    // Kept bytes are continued only when the server still has the same package: otherwise
    // If-Range makes it answer 200 with the whole new one.
    std::string headers = RangeHeaderText(sink.From(), sink.Wanted());
    if (!validator.empty())
        headers += "If-Range: " + validator + "\r\n";
    HttpBodyEnd end = connection->Get(path, headers, sink);
    if (first)
        sink.TellNoAnswer();  // no usable answer came, unless one was told already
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

// Checks the bytes the record says the file holds, part by part, against the record's CRC-32C;
// a part whose bytes do not match (or cannot be read) starts again from its first byte.
void CheckKeptBytes(const xString& temporary, ResumeRecord& record, const std::atomic<bool>& stop)
{
    for (ResumePart& part : record.Parts) {
        if (part.Kept == 0)
            continue;
        uint32_t crc = 0;
        bool read = ReadFileInPieces(temporary, kAnyFileSize, part.Start, part.Kept, kWriteBlock,
                                     [&](const uint8_t* data, size_t size) {
                                         crc = Crc32c(data, size, crc);
                                         return !stop.load();
                                     });
        if (!read || crc != part.Crc) {
            KLOG("The kept bytes %llu to %llu of %s do not match their record; fetching them again",
                 static_cast<unsigned long long>(part.Start), static_cast<unsigned long long>(part.Start + part.Kept),
                 Utf16ToUtf8(temporary).Begin());
            part.Kept = 0;
            part.Crc = 0;
        }
    }
}

// Opens the temporary file: the one an earlier fetch of this same package left, when its record
// fits and its bytes check out, else a new one. `record` then says what the file holds.
bool OpenTemporary(StagedFile& file, const xString& destination, const xString& temporary, const xString& recordPath,
                   const FileDigest& digest, uint32_t connections, const std::atomic<bool>& stop, ResumeRecord& record)
{
    if (LoadResumeRecord(recordPath, record) && RecordFitsPackage(record, digest) &&
        file.Continue(destination, temporary, ShareRead)) {
        CheckKeptBytes(temporary, record, stop);
        if (record.KeptBytes() > 0) {
            KLOG("Continuing %s: %llu of %llu bytes are kept from an earlier download",
                 Utf16ToUtf8(GetLastPathComponent(destination)).Begin(),
                 static_cast<unsigned long long>(record.KeptBytes()), static_cast<unsigned long long>(digest.Size));
            return true;
        }
    }
    DeleteFileChecked(recordPath, false, false);
    record = ResumeRecord();
    record.Package = digest;
    // xxHash32 cannot be joined from parts: a package checked by it comes in one stream.
    AlignedVector<PackagePart> parts = PlanPackageParts(digest.Size, digest.HasHash ? 1 : connections);
    for (const PackagePart& part : parts)
        record.Parts.PushBack(ResumePart{part.Start, part.End, 0, 0});
    return file.Create(destination, temporary, ShareRead);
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

xString PackageResumeRecordPath(const xString& destination)
{
    return destination + kResumeRecordSuffix;
}

FetchResult FetchPackage(const xNarrowString& url, const xString& destination, const FileDigest& digest,
                         const PackageFetchProgress& progress, const std::atomic<bool>& stop, uint32_t connections,
                         const char*& diskProblem)
{
    const xString folder = GetPathDirectory(destination);
    const xNarrowString name = Utf16ToUtf8(GetLastPathComponent(destination));
    const xString temporary = destination + u".td";
    const xString recordPath = PackageResumeRecordPath(destination);

    FetchShared shared;
    shared.RecordPath = recordPath;
    StagedFile file(StagedFile::Leftover::Keep);  // kept for a later fetch unless discarded below
    if (digest.Size == 0 || !OpenTemporary(file, destination, temporary, recordPath, digest, connections, stop,
                                           shared.Record)) {
        if (digest.Size != 0 || !file.Create(destination, temporary, ShareRead)) {
            KLOG_ERROR("Cannot create %s", Utf16ToUtf8(temporary).Begin());
            diskProblem = "cannot create the package's temporary file";
            return FetchResult::WriteFailed;
        }
        shared.Record.Package = digest;
        shared.Record.Parts.PushBack(ResumePart{0, 0, 0, 0});
    }
    const uint64_t kept = shared.Record.KeptBytes();
    shared.Recording = !shared.Record.Validator.empty();
    if (progress.Kept)
        progress.Kept(kept);
    uint64_t free = FreeDiskBytes(folder);
    if (free < digest.Size - kept) {
        KLOG_ERROR("Not enough free disk space for %s in %s: %llu bytes needed, %llu free", name.Begin(),
                   Utf16ToUtf8(folder).Begin(), static_cast<unsigned long long>(digest.Size - kept),
                   static_cast<unsigned long long>(free));
        if (kept == 0) {
            file.Discard();  // nothing worth keeping: the space is the player's
            DeleteFileChecked(recordPath, false, false);
        } else {
            file.Abandon();
        }
        return FetchResult::NoSpace;
    }
    KLOG("downloading %s (%llu bytes)", url.Begin(), static_cast<unsigned long long>(digest.Size - kept));

    shared.File = file.File();
    shared.Progress = &progress;
    shared.Stop = &stop;
    const size_t count = shared.Record.Parts.Size();
    // The first part still to fetch decides, by its answer, whether the others are asked for.
    size_t first = count;
    for (size_t i = 0; i < count && first == count; ++i)
        if (shared.Record.Parts[i].Kept < shared.Record.Parts[i].End - shared.Record.Parts[i].Start)
            first = i;
    std::vector<std::unique_ptr<PartSink>> sinks;
    for (size_t i = 0; i < count; ++i)
        sinks.push_back(std::make_unique<PartSink>(shared, i, i == first, digest.Size, digest.HasHash));
    if (digest.HasHash && kept > 0) {
        // The stream hash goes on from the kept bytes, read back (they were checked just now).
        ReadFileInPieces(temporary, kAnyFileSize, 0, shared.Record.Parts[0].Kept, kWriteBlock,
                         [&](const uint8_t* data, size_t size) {
                             sinks[0]->HashKept(data, size);
                             return true;
                         });
    }
    std::vector<FetchResult> results(count, FetchResult::Complete);
    const std::string validator = shared.Record.Validator;

    FetchResult result = FetchResult::Complete;
    int answer = 206;
    if (first < count) {
        // A part that fails unexpectedly counts as cut short; the first one still answers, so
        // nobody waits for it.
        std::thread decider([&] {
            results[first] = GuardedCall(
                "The first part's download", unsigned(first),
                [&] { return FetchPart(url, *sinks[first], true, validator); },
                [&] {
                    sinks[first]->TellNoAnswer();
                    return FetchResult::Incomplete;
                });
            if (results[first] != FetchResult::Complete)
                shared.Abort = true;
        });
        std::string known;
        {
            std::unique_lock<std::mutex> lock(shared.Mutex);
            shared.Answered.wait(lock, [&] { return shared.FirstAnswer != 0; });
            answer = shared.FirstAnswer;
            known = shared.Record.Validator;  // a new download learnt it from the first answer
        }
        std::vector<std::thread> others;
        for (size_t i = first + 1; i < count && answer == 206; ++i)
            if (sinks[i]->Wanted() > 0)
                others.emplace_back([&, i] {
                    results[i] = GuardedCall(
                        "A part's download", unsigned(i), [&] { return FetchPart(url, *sinks[i], false, known); },
                        [] { return FetchResult::Incomplete; });
                    if (results[i] != FetchResult::Complete)
                        shared.Abort = true;
                });
        decider.join();
        for (std::thread& other : others)
            other.join();
        for (size_t i = 0; i < count; ++i)
            if (answer == 206 || i == first)
                result = Worse(result, results[i]);
        if (result == FetchResult::Complete && answer != 206 && !sinks[first]->Whole())
            result = FetchResult::Incomplete;  // ranges refused and no whole body either
    }
    if (result == FetchResult::WriteFailed) {
        diskProblem = DiskProblemText(file.File()->LastError());
        KLOG_ERROR("Cannot write %s: %s", Utf16ToUtf8(temporary).Begin(), diskProblem);
    }
    file.File()->Close();

    if (result == FetchResult::Complete) {
        bool whole = first < count && sinks[first]->Whole();
        uint32_t crc = whole ? sinks[first]->Crc() : sinks[0]->Crc();
        if (!whole)
            for (size_t i = 1; i < count; ++i)
                crc = Crc32cCombine(crc, sinks[i]->Crc(),
                                    shared.Record.Parts[i].End - shared.Record.Parts[i].Start);
        uint32_t hash = whole ? sinks[first]->Hash() : sinks[0]->Hash();
        bool matches = digest.HasHash ? hash == digest.Hash : crc == digest.Crc;
        if (!matches) {
            KLOG_ERROR("%s arrived whole but does not match the manifest's checksum", name.Begin());
            result = FetchResult::Rejected;
        }
    }
    if (shared.ValidatorChanged)
        KLOG_ERROR("%s changed on the server since its kept bytes came; it is fetched anew", name.Begin());
    // What cannot be continued goes: refused bytes, a full disk, a package of other bytes, or an
    // answer that named no validator to continue it by.
    if (result == FetchResult::Rejected || result == FetchResult::WriteFailed || shared.ValidatorChanged ||
        (result != FetchResult::Complete && !shared.Recording)) {
        file.Discard();
        DeleteFileChecked(recordPath, false, false);
        return result;
    }
    if (result != FetchResult::Complete) {
        KLOG("%s: %llu of %llu bytes are kept for the next download", name.Begin(),
             static_cast<unsigned long long>(shared.Record.KeptBytes()), static_cast<unsigned long long>(digest.Size));
        file.Abandon();
        return result;
    }
    if (!file.Commit()) {
        KLOG_ERROR("Cannot move %s into place", Utf16ToUtf8(destination).Begin());
        diskProblem = "cannot move the package into place";
        DeleteFileChecked(recordPath, false, false);
        return FetchResult::WriteFailed;
    }
    DeleteFileChecked(recordPath, false, false);
    return FetchResult::Complete;
}
