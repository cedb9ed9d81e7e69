#include "Launcher/LauncherShared/Module/Update/ChunkUpdate.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/RetryPause.h"
#include "Engine/Common/WorkerGroup.h"
#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFiles.h"
#include "Launcher/LauncherShared/Module/Package/EntryNames.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86.h"
#include "Launcher/LauncherShared/Module/Update/ChunkPlan.h"
#include "Launcher/LauncherShared/Module/Update/ChunkSources.h"
#include "Launcher/LauncherShared/Module/Update/ChunkStaging.h"
#include "Launcher/LauncherShared/Module/Update/EntryWriter.h"
#include "Launcher/LauncherShared/Module/Update/SignedIndex.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace {

bool Stopped(ChunkUpdateRun& run)
{
    run.Status.Failure = DownloadFailure::Stopped;
    KLOG("Package check stopped");
    return false;
}

uint32_t Workers(const PackageIo& io, size_t items)
{
    return io.Workers == 0 ? DefaultWorkerCount(items) : io.Workers;
}

// The chunk's bytes from its packed form in the chunk file; true only when they have its SHA-256.
bool UnpackChunk(const IndexedChunk& chunk, const uint8_t* packed, ByteVector& out)
{
    if (!chunk.IsPacked()) {
        out.Resize(chunk.Size);
        std::memcpy(out.Data(), packed, chunk.Size);
    } else {
        uint64_t size = 0;
        // The header is checked first, so a hostile stream cannot make the decoder reserve more.
        if (chunk.Packed < kLzma86HeaderSize || CheckLzma86Header(packed) ||
            !Lzma86GetUnpackSize(packed, chunk.Packed, size) || size != chunk.Size ||
            !Lzma86Unpack(packed, chunk.Packed, out))
            return false;
    }
    return ChunkBytesMatch(chunk, out.Data(), out.Size());
}

// `length` bytes of a file from `offset` into `out`.
bool ReadSpan(const xString& path, uint64_t offset, uint32_t length, ByteVector& out)
{
    out.Resize(length);
    size_t filled = 0;
    return ReadFileInPieces(path, kAnyFileSize, offset, length, kStreamChunkSize,
                            [&](const uint8_t* data, size_t size) {
                                std::memcpy(out.Data() + filled, data, size);
                                filled += size;
                                return true;
                            }) &&
           filled == length;
}

// A chunk's bytes from where the disk has them, checked.
bool ReadLocalChunk(const ChunkStaging& staging, const LocalChunk& source, const IndexedChunk& chunk, ByteVector& out)
{
    if (source.From == LocalChunk::Staged)
        return staging.Take(chunk, out);
    return ReadSpan(source.Path, source.Offset, chunk.Size, out) && ChunkBytesMatch(chunk, out.Data(), out.Size());
}

class ChunkUpdater
{
public:
    ChunkUpdater(ChunkUpdateRun& run, const VersionIndex& index, const PackageEntryList& entries,
                 const PackageEntryList& stale)
        : Run_(run), Index_(index), Entries_(entries), Stale_(stale), Staging_(run.Job.LauncherFolder),
          Local_(WantedChunks())
    {
    }

    bool Update()
    {
        if (uint32_t removed = Staging_.RemoveUnfinished())
            KLOG("Removed %u unfinished staged chunks of an earlier run", removed);
        FindLocalChunks();
        if (Run_.Stop.load())
            return Stopped(Run_);
        if (!KeepCrossFileChunks())
            return false;
        PlanFetch();
        if (!Missing_.empty() && !FetchMissing())
            return false;
        Run_.Status.EndTime = Run_.Io.Now();
        Run_.Status.State = DownloadState::Verifying;
        Assemble();
        if (Run_.Stop.load())
            return Stopped(Run_);
        if (Failed_.load() == 0) {
            // Every file is in place: the staged chunks have served, and those an earlier update
            // left for a version no longer wanted never will.
            Staging_.RemoveAll();
            Run_.Status.ChunkUpdateDone = true;
        }
        return true;
    }

private:
    std::set<Sha256Digest> WantedChunks()
    {
        std::set<Sha256Digest> wanted;
        for (const PackageEntry& entry : Stale_) {
            const VersionIndexEntry* indexed = Index_.Find(Utf16ToUtf8(entry.Name));
            Indexed_.push_back(indexed);
            for (const IndexedChunk& chunk : indexed->Chunks) {
                wanted.insert(chunk.Sha256);
                Chunks_.emplace(chunk.Sha256, chunk);
            }
        }
        return wanted;
    }

    xString ClientPath(const xString& name) const { return Run_.Job.ClientFolder + name; }

    // Staged chunks, current files (by the index, unread), stale files' old bytes and, while some
    // chunk is still missing, files the manifest does not list (a file renamed or moved).
    void FindLocalChunks()
    {
        for (const auto& wanted : Chunks_)
            if (Staging_.Has(wanted.second))
                Local_.Offer(wanted.first, LocalChunk{LocalChunk::Staged, xString(), 0, -1});
        std::set<std::string> staleNames, listed;
        for (const PackageEntry& entry : Stale_)
            staleNames.insert(Utf16ToUtf8(FoldedEntryName(entry.Name)).CStr());
        for (const PackageEntry& entry : Entries_) {
            const std::string folded = Utf16ToUtf8(FoldedEntryName(entry.Name)).CStr();
            listed.insert(folded);
            const VersionIndexEntry* indexed = Index_.Find(Utf16ToUtf8(entry.Name));
            if (staleNames.count(folded) || !indexed)
                continue;
            uint64_t offset = 0;
            for (const IndexedChunk& chunk : indexed->Chunks) {
                Local_.Offer(chunk.Sha256, LocalChunk{LocalChunk::Steady, ClientPath(entry.Name), offset, -1});
                offset += chunk.Size;
            }
        }
        RunOnWorkers(Stale_.Size(), Workers(Run_.Io, Stale_.Size()), [&](size_t i) {
            if (!Run_.Stop.load())
                Local_.CutFile(ClientPath(Stale_[i].Name), LocalChunk::InStaleFile, int32_t(i), Run_.Stop);
        });
        if (Local_.Missing() == 0 || Run_.Stop.load())
            return;
        xStringList found;
        FindEntriesRecursive(found, Run_.Job.ClientFolder + u"*", true, false);
        std::vector<xString> unlisted;
        for (const xString& path : found) {
            if (!path.StartsWith(Run_.Job.ClientFolder))
                continue;
            const xString name = path.Substring(Run_.Job.ClientFolder.Length());
            if (!listed.count(Utf16ToUtf8(FoldedEntryName(name)).CStr()) &&
                !name.EndsWith(EntryWriter::TemporarySuffix()) && name != kClientFolderLockName)
                unlisted.push_back(path);
        }
        RunOnWorkers(unlisted.size(), Workers(Run_.Io, unlisted.size()), [&](size_t i) {
            if (!Run_.Stop.load())
                Local_.CutFile(unlisted[i], LocalChunk::Steady, -1, Run_.Stop);
        });
    }

    // A chunk found only inside another stale file is staged first: that file may be replaced
    // before this one is assembled.
    bool KeepCrossFileChunks()
    {
        ByteVector bytes;
        for (size_t i = 0; i < Stale_.Size(); ++i) {
            for (const IndexedChunk& chunk : Indexed_[i]->Chunks) {
                LocalChunk source;
                if (!Local_.Find(chunk.Sha256, source) || source.From != LocalChunk::InStaleFile ||
                    source.StaleEntry == int32_t(i))
                    continue;
                if (!ReadLocalChunk(Staging_, source, chunk, bytes)) {
                    Local_.Forget(chunk.Sha256);
                    continue;
                }
                if (!Staging_.Put(chunk, bytes.Data()))
                    return DiskFailed();
                Local_.Offer(chunk.Sha256, LocalChunk{LocalChunk::Staged, xString(), 0, -1});
            }
        }
        return true;
    }

    bool DiskFailed()
    {
        KLOG_ERROR("Cannot stage chunks in %s%s", Utf16ToUtf8(Run_.Job.LauncherFolder).Begin(),
                   Utf16ToUtf8(xString(kChunkStagingFolder)).Begin());
        Run_.Status.LastDiskProblem = "the launcher folder refused a staged chunk";
        Run_.Status.Failure = DownloadFailure::DiskWriteFailed;
        return false;
    }

    void PlanFetch()
    {
        uint64_t reused = 0, needed = 0;
        std::vector<IndexedChunk> missing;
        for (const VersionIndexEntry* indexed : Indexed_)
            for (const IndexedChunk& chunk : indexed->Chunks) {
                LocalChunk source;
                if (Local_.Find(chunk.Sha256, source))
                    reused += chunk.Size;
                else
                    missing.push_back(chunk);
                needed += chunk.Size;
            }
        Missing_ = DistinctByOffset(missing);
        const std::vector<ChunkRequest> requests = CoalesceChunks(Missing_);
        Whole_ = ReadWholeChunkFile(requests, Index_.ChunkFile.Size);
        const uint64_t bytes = Whole_ ? Index_.ChunkFile.Size : RequestCost(requests, 0);
        const uint32_t count = Whole_ ? 1 : uint32_t(GroupRequests(requests, RangesPerRequest()).size());
        DownloadStatusRecord& status = Run_.Status;
        status.ReusedBytes = reused;
        status.PlannedFetchBytes = bytes;
        status.PlannedRequests = count;
        status.TotalBytes = int64_t(bytes);
        status.ReceivedBytes = 0;
        KLOG("Chunk plan for %u stale files (%llu bytes): %llu bytes reused from disk, %llu bytes to fetch in %u "
             "requests%s",
             unsigned(Stale_.Size()), static_cast<unsigned long long>(needed), static_cast<unsigned long long>(reused),
             static_cast<unsigned long long>(bytes), count, Whole_ ? " (one read of the whole chunk file)" : "");
    }

    xNarrowString ChunkFileName() const { return Run_.Job.PackageBaseName + kChunkFileSuffix; }

    // Checks and stages the chunks of `request` from its fetched bytes.
    bool StageFrom(const ChunkRequest& request, const ByteVector& bytes)
    {
        for (const IndexedChunk& chunk : request.Chunks)
            if (!StageChunk(chunk, bytes.Data() + (chunk.Offset - request.Start)))
                return false;
        return true;
    }

    // Stages one chunk from its packed bytes; a chunk that does not match its hash is noted and
    // left out. False only when the disk failed.
    bool StageChunk(const IndexedChunk& chunk, const uint8_t* packed)
    {
        ByteVector chunkBytes;
        if (!UnpackChunk(chunk, packed, chunkBytes)) {
            std::lock_guard<std::mutex> guard(WrongMutex_);
            Wrong_.insert(chunk.Sha256);
            KLOG_ERROR("Chunk %s of %s came with other bytes than the signed index's", FormatSha256(chunk.Sha256).CStr(),
                       ChunkFileName().CStr());
            return true;
        }
        return Staging_.Put(chunk, chunkBytes.Data()) || DiskFailed();
    }

    // One read of the whole chunk file into the launcher folder (checked against the index's
    // SHA-256 before it is kept), then the wanted chunks from it.
    FetchResult FetchWhole(const std::vector<IndexedChunk>& pending)
    {
        const xString path = Run_.Job.LauncherFolder + Utf8ToUtf16(ChunkFileName());
        const uint64_t free = Run_.Io.FreeSpace ? Run_.Io.FreeSpace(Run_.Job.LauncherFolder) : UINT64_MAX;
        if (free < Index_.ChunkFile.Size)
            return FetchResult::NoSpace;
        ++Run_.Status.RequestsMade;
        const xNarrowString url = Run_.Job.ResourceBaseUrl + ChunkFileName();
        const auto accept = [this](const xString& temporaryPath) {
            return FileMatchesIndexed(temporaryPath, Index_.ChunkFile);
        };
        FetchResult result;
        if (Run_.Io.FetchFile) {
            result = Run_.Io.FetchFile(url, Run_.Job.LauncherFolder, Index_.ChunkFile.Size, accept, Run_.Status.ReceivedBytes);
        } else {
            result = Run_.Io.FetchManifest(url, Run_.Job.LauncherFolder, Index_.ChunkFile.Size, accept);
            if (result == FetchResult::Complete)
                Run_.Status.ReceivedBytes += Index_.ChunkFile.Size;
        }
        if (result != FetchResult::Complete)
            return result;
        ByteVector bytes;
        for (const IndexedChunk& chunk : pending) {
            ChunkRequest request;
            request.Start = chunk.Offset;
            request.Length = chunk.Packed;
            request.Chunks.push_back(chunk);
            if (!ReadSpan(path, chunk.Offset, chunk.Packed, bytes) || !StageFrom(request, bytes)) {
                DeleteFileChecked(path, false, false);
                return Run_.Status.HasFailed() ? FetchResult::WriteFailed : FetchResult::Incomplete;
            }
        }
        DeleteFileChecked(path, false, false);
        return FetchResult::Complete;
    }

    // One request for the ranges of `group` (several in one where the server takes that); the
    // chunks of every range that came whole are staged. Ranges a multi-range answer did not bring
    // because the server does not answer such requests as asked go to `left`.
    FetchResult FetchGroup(const std::vector<ChunkRequest>& requests, const std::vector<size_t>& group,
                           std::vector<size_t>& left)
    {
        const xNarrowString url = Run_.Job.ResourceBaseUrl + ChunkFileName();
        ++Run_.Status.RequestsMade;
        if (!Run_.Io.FetchRanges) {
            const ChunkRequest& request = requests[group.front()];
            ByteVector bytes;
            std::atomic<uint64_t> received{0};
            FetchResult result = Run_.Io.FetchRange(url, request.Start, request.Length, bytes, &received);
            Run_.Status.ReceivedBytes += received.load();
            if (received.load() > request.Length)
                IgnoresRange();
            if (result == FetchResult::Complete && bytes.Size() == request.Length)
                return StageFrom(request, bytes) ? FetchResult::Complete : FetchResult::WriteFailed;
            return result == FetchResult::Complete ? FetchResult::Incomplete : result;
        }
        std::vector<ByteSpan> spans;
        for (size_t index : group)
            spans.push_back({requests[index].Start, requests[index].Length});
        RangeAnswerSink sink(std::move(spans), &Run_.Status.ReceivedBytes);
        // Each chunk is staged as soon as its bytes are in, so a run killed inside a long
        // multipart answer keeps what it already received; a whole range's bytes are let go.
        std::vector<size_t> staged(group.size(), 0);  // chunks of each range staged so far
        bool diskFailed = false;
        sink.OnFilled([&](size_t i, uint64_t leading) {
            const ChunkRequest& request = requests[group[i]];
            for (size_t& next = staged[i]; next < request.Chunks.size(); ++next) {
                const IndexedChunk& chunk = request.Chunks[next];
                if (chunk.Offset + chunk.Packed - request.Start > leading)
                    break;
                if (!StageChunk(chunk, sink.Bytes(i).Data() + (chunk.Offset - request.Start))) {
                    diskFailed = true;
                    return false;
                }
            }
            if (leading == request.Length)
                sink.Bytes(i) = ByteVector();
            return true;
        });
        FetchResult result = Run_.Io.FetchRanges(url, sink);
        if (diskFailed)
            return FetchResult::WriteFailed;
        const bool several = group.size() > 1;
        if (sink.Kind() == RangeAnswerKind::WholeFile && !several)
            IgnoresRange();
        const bool notAsAsked = several && (sink.Kind() != RangeAnswerKind::Multipart || sink.Malformed());
        if (notAsAsked && MultiRange_.exchange(false)) {
            Probed_ = false;  // the first single range goes alone too (a server may ignore Range)
            KLOG("The server does not answer several ranges of %s in one request; one range per request from now on",
                 ChunkFileName().CStr());
        }
        for (size_t i = 0; i < group.size(); ++i)
            if (staged[i] < requests[group[i]].Chunks.size() && notAsAsked)
                left.push_back(group[i]);
        if (notAsAsked)
            return FetchResult::Complete;  // what is left is asked for again at once
        return result;
    }

    void IgnoresRange()
    {
        // The whole body came for a range: every further request would bring it again.
        if (!Whole_.exchange(true))
            KLOG("The server ignores Range for %s; the rest is read from the whole file", ChunkFileName().CStr());
    }

    // Fetches the groups, a few requests at a time; the worst way one ended.
    FetchResult FetchGroups(const std::vector<ChunkRequest>& requests, const std::vector<std::vector<size_t>>& groups,
                            std::vector<size_t>& left)
    {
        std::mutex mutex;
        FetchResult worst = FetchResult::Complete;
        RunOnWorkers(groups.size(), uint32_t(std::min<size_t>(kParallelRequests, groups.size())), [&](size_t g) {
            if (Run_.Stop.load() || Whole_.load())
                return;
            std::vector<size_t> notBrought;
            const FetchResult result = FetchGroup(requests, groups[g], notBrought);
            std::lock_guard<std::mutex> guard(mutex);
            left.insert(left.end(), notBrought.begin(), notBrought.end());
            if (result == FetchResult::WriteFailed || worst == FetchResult::Complete)
                worst = result;
        });
        return worst;
    }

    FetchResult FetchRanges(const std::vector<IndexedChunk>& pending)
    {
        std::vector<ChunkRequest> requests = CoalesceChunks(pending);
        FetchResult worst = FetchResult::Complete;
        while (!requests.empty() && !Run_.Stop.load() && !Whole_.load()) {
            std::vector<std::vector<size_t>> groups = GroupRequests(requests, RangesPerRequest());
            // The first request of the run goes alone: its answer tells how the server takes
            // ranges before several requests run into the same refusal.
            if (!Probed_.exchange(true))
                groups.resize(1);
            std::vector<size_t> taken, left;
            for (const std::vector<size_t>& group : groups)
                taken.insert(taken.end(), group.begin(), group.end());
            const FetchResult result = FetchGroups(requests, groups, left);
            if (result == FetchResult::WriteFailed || Run_.Status.HasFailed())
                return FetchResult::WriteFailed;
            if (worst == FetchResult::Complete)
                worst = result;
            // Next: what the answers did not bring as asked, and what was not yet asked for.
            std::vector<bool> again(requests.size(), true);
            for (size_t index : taken)
                again[index] = false;
            for (size_t index : left)
                again[index] = true;
            std::vector<ChunkRequest> next;
            for (size_t i = 0; i < requests.size(); ++i)
                if (again[i])
                    next.push_back(std::move(requests[i]));
            requests = std::move(next);
        }
        if (Run_.Stop.load())
            return FetchResult::Stopped;
        return worst;
    }

    size_t RangesPerRequest() const { return Run_.Io.FetchRanges && MultiRange_.load() ? kMaxRangesPerRequest : 1; }

    std::vector<IndexedChunk> StillMissing() const
    {
        std::vector<IndexedChunk> pending;
        for (const IndexedChunk& chunk : Missing_)
            if (!Staging_.Has(chunk))
                pending.push_back(chunk);
        return pending;
    }

    // Fetches the missing chunks until all are staged or the run's attempts are spent. False
    // only when the run cannot go on (stopped, disk).
    bool FetchMissing()
    {
        DownloadStatusRecord& status = Run_.Status;
        uint64_t staged = 0;
        for (const IndexedChunk& chunk : Missing_)
            staged += chunk.Size;
        const uint64_t free = Run_.Io.FreeSpace ? Run_.Io.FreeSpace(Run_.Job.LauncherFolder) : UINT64_MAX;
        if (free < staged) {
            KLOG_ERROR("Not enough free disk space in %s: %llu bytes needed for the chunks, %llu free",
                       Utf16ToUtf8(Run_.Job.LauncherFolder).Begin(), static_cast<unsigned long long>(staged),
                       static_cast<unsigned long long>(free));
            status.Failure = DownloadFailure::NoDiskSpace;
            return false;
        }
        std::vector<IndexedChunk> pending = Missing_;
        for (uint32_t attempt = 1;; ++attempt) {
            FetchResult result = Whole_ ? FetchWhole(pending) : FetchRanges(pending);
            if (result == FetchResult::Stopped || Run_.Stop.load())
                return Stopped(Run_);
            if (status.HasFailed())
                return false;
            if (result == FetchResult::NoSpace) {
                status.Failure = DownloadFailure::NoDiskSpace;
                return false;
            }
            pending = StillMissing();
            if (pending.empty())
                return true;
            status.LastFetchProblem = int32_t(result == FetchResult::Complete ? FetchResult::Rejected : result);
            if (attempt >= Run_.Io.RangeAttempts || !Run_.TakeRetry()) {
                KLOG_ERROR("%u chunks of %s did not arrive whole", unsigned(pending.size()), ChunkFileName().CStr());
                return true;  // the files that need them stay stale
            }
            const uint32_t pause = RetryPauseMilliseconds(attempt);
            KLOG("%u chunks did not arrive whole; fetching them again in %u ms", unsigned(pending.size()), pause);
            if (!Run_.Io.Pause(pause, Run_.Stop))
                return Stopped(Run_);
            const uint64_t again = Whole_ ? Index_.ChunkFile.Size : RequestCost(CoalesceChunks(pending), 0);
            status.TotalBytes = status.TotalBytes.load() + int64_t(again);
        }
    }

    void FileFailed(const PackageEntry& entry, const EntryWriter& writer, bool chunkMissing, bool chunkWrong)
    {
        ++Failed_;
        ++Run_.Status.FilesFailed;
        if (chunkWrong) {
            // Its chunks came whole, every time with bytes the signed index does not vouch for.
            ++Run_.NotAsSigned;
            KLOG_ERROR("Cannot write %s: its chunks came with other bytes than the signed index's",
                       Utf16ToUtf8(entry.Name).Begin());
            return;
        }
        if (chunkMissing) {
            ++Run_.Status.FetchesGaveUp;
            KLOG_ERROR("Cannot write %s: its chunks did not arrive whole", Utf16ToUtf8(entry.Name).Begin());
            return;
        }
        if (writer.FailedStrongHash())
            ++Run_.NotAsSigned;
        if (writer.FailedLocally())
            Run_.Status.LastDiskProblem = writer.Problem();
        KLOG_ERROR("Cannot write %s: %s", Utf16ToUtf8(entry.Name).Begin(), writer.Problem());
    }

    // Each stale file from its chunks, beside the old one; the writer checks it whole (size,
    // the manifest's checksum, the signed SHA-256) before it renames it into place.
    void Assemble()
    {
        MakeDirectory(Run_.Job.ClientFolder, false);
        RunOnWorkers(Stale_.Size(), Workers(Run_.Io, Stale_.Size()), [&](size_t i) {
            if (Run_.Stop.load())
                return;
            PackageEntry whole = Stale_[i];
            whole.Compressed = 0;
            whole.DataSize = whole.FileSize;
            EntryWriter writer(Run_.Job.ClientFolder, whole);
            bool chunkMissing = false, chunkWrong = false;
            bool written = writer.Open();
            ByteVector bytes;
            for (const IndexedChunk& chunk : Indexed_[i]->Chunks) {
                if (!written || Run_.Stop.load())
                    break;
                LocalChunk source;
                if (!Local_.Find(chunk.Sha256, source)) {
                    source.From = LocalChunk::Staged;  // fetched by this run
                }
                if (!ReadLocalChunk(Staging_, source, chunk, bytes)) {
                    chunkMissing = true;
                    std::lock_guard<std::mutex> guard(WrongMutex_);
                    chunkWrong = Wrong_.count(chunk.Sha256) != 0;
                    written = false;
                    break;
                }
                written = writer.Feed(bytes.Data(), bytes.Size());
            }
            if (Run_.Stop.load())
                return;
            if (!written || !writer.Commit())
                FileFailed(Stale_[i], writer, chunkMissing, chunkWrong);
        });
    }

    ChunkUpdateRun& Run_;
    const VersionIndex& Index_;
    const PackageEntryList& Entries_;
    const PackageEntryList& Stale_;
    ChunkStaging Staging_;
    std::vector<const VersionIndexEntry*> Indexed_;  // of each stale entry
    std::map<Sha256Digest, IndexedChunk> Chunks_;    // every wanted chunk
    LocalChunks Local_;
    std::vector<IndexedChunk> Missing_;  // distinct, by offset
    std::atomic<bool> Whole_{false};     // the chunk file is read whole
    std::atomic<bool> MultiRange_{true};  // until the server shows it does not answer them as asked
    std::atomic<bool> Probed_{false};     // the run's first ranged request went out
    std::atomic<uint32_t> Failed_{0};
    std::mutex WrongMutex_;
    std::set<Sha256Digest> Wrong_;  // chunks that came whole with other bytes
};

}  // namespace

bool CanUpdateFromChunks(const VersionIndex& index, const PackageEntryList& stale)
{
    if (!index.HasChunkFile)
        return false;
    for (const PackageEntry& entry : stale) {
        const VersionIndexEntry* indexed = index.Find(Utf16ToUtf8(entry.Name));
        if (!indexed || indexed->Bytes.Size != entry.FileSize || (entry.FileSize != 0 && indexed->Chunks.empty()))
            return false;
    }
    return true;
}

bool ChunkUpdate(ChunkUpdateRun& run, const VersionIndex& index, const PackageEntryList& entries,
                 const PackageEntryList& stale)
{
    ChunkUpdater updater(run, index, entries, stale);
    return updater.Update();
}
