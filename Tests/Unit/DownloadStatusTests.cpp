// The download record read as one snapshot: a reader never sees half of a change that a writer
// makes to fields that belong together; and the failure reasons a player is told.
#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"
#include "Launcher/LauncherShared/Module/Update/DownloadStatus.h"
#include "Launcher/LauncherShared/Module/Update/FailureReason.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// A writer thread keeps changing the record while this thread takes snapshots, checking that
// fields written together always agree.
TEST(DownloadStatus, SnapshotIsNeverTornAcrossAChange)
{
    DownloadStatusRecord status;
    std::atomic<bool> done{false};
    // Every change keeps total = 2 x received and pairs the phase with the run's number parity.
    std::thread writer([&] {
        for (int64_t run = 1; run <= 20000; ++run) {
            // Fields are assigned only while this change object is alive. Its scope is one loop
            // pass, so each pass is one change.
            DownloadStatusChange change(status);
            status.State = run % 2 ? DownloadState::Downloading : DownloadState::Verifying;
            status.ReceivedBytes = uint64_t(run);
            status.TotalBytes = run * 2;
            status.CheckTotalBytes = uint64_t(run) * 3;
        }
        done = true;
    });
    uint32_t reads = 0;
    // Reads continue until the writer finishes, and happen at least once even if it finishes
    // first.
    while (!done.load() || reads == 0) {
        const DownloadSnapshot s = status.Snapshot();
        ++reads;
        // Zero received bytes is the record before the first change, where the writer's relations
        // do not hold yet, so it is skipped.
        if (s.ReceivedBytes == 0)
            continue;
        // For run n, total is 2n and check total 3n. Odd n means Downloading and even n Verifying,
        // so a snapshot mixing two changes breaks at least one of these.
        ASSERT_EQ(s.TotalBytes, int64_t(s.ReceivedBytes) * 2);
        ASSERT_EQ(s.CheckTotalBytes, s.ReceivedBytes * 3);
        ASSERT_EQ(s.State, s.ReceivedBytes % 2 ? DownloadState::Downloading : DownloadState::Verifying);
    }
    writer.join();
    // After join, the last change must be visible: run 20000 is even, so the state is Verifying.
    const DownloadSnapshot last = status.Snapshot();
    EXPECT_EQ(last.ReceivedBytes, 20000u);
    EXPECT_EQ(last.State, DownloadState::Verifying);
}

TEST(DownloadStatus, ResetForRunClearsTheCheckProgress)
{
    DownloadStatusRecord status;
    status.CheckedBytes = 5;
    status.CheckTotalBytes = 10;
    status.LastFetchProblem = int32_t(FetchResult::Unreachable);
    status.ResetForRun();
    const DownloadSnapshot s = status.Snapshot();
    EXPECT_EQ(s.CheckedBytes, 0u);
    EXPECT_EQ(s.CheckTotalBytes, 0u);
    EXPECT_EQ(s.LastFetchProblem, 0);
    // ResetForRun makes its own change, and an even ChangeCount afterwards shows it was closed
    // again.
    EXPECT_EQ(status.ChangeCount.load() % 2, 0u) << "the reset's change is closed";
}

TEST(FailureReason, FromTheRunsFailureAndItsLastFetch)
{
    // LastFetchProblem holds a FetchResult as an int32_t. Cases passing 0 stand for no fetch
    // result recorded.
    const auto fetch = [](FetchResult result) { return int32_t(result); };
    const struct
    {
        const char* Name;
        DownloadFailure Failure;
        int32_t LastFetch;
        const char* DiskProblem;
        FailureReason Reason;
    } cases[] = {
        {"no failure", DownloadFailure::NoFailure, fetch(FetchResult::Unreachable), "", FailureReason::None},
        {"dead server, package", DownloadFailure::PackageGaveUp, fetch(FetchResult::Unreachable), "", FailureReason::ServerUnreachable},
        {"stalled server, ranges", DownloadFailure::RangesGaveUp, fetch(FetchResult::TooSlow), "", FailureReason::ServerUnreachable},
        {"error answers", DownloadFailure::PackageGaveUp, fetch(FetchResult::Refused), "", FailureReason::ServerUnreachable},
        {"no manifest anywhere", DownloadFailure::ManifestMissing, fetch(FetchResult::NotFound), "", FailureReason::GameDataMissing},
        {"package not published", DownloadFailure::PackageGaveUp, fetch(FetchResult::NotFound), "", FailureReason::GameDataMissing},
        {"no manifest, nothing said", DownloadFailure::ManifestMissing, 0, "", FailureReason::ServerUnreachable},
        {"package never matched", DownloadFailure::PackageGaveUp, 0, "", FailureReason::NotVerified},
        {"bytes refused", DownloadFailure::FilesNotWritten, fetch(FetchResult::Rejected), "", FailureReason::NotVerified},
        {"not the publisher's", DownloadFailure::NotVerified, 0, "", FailureReason::NotVerified},
        {"manifest undecodable", DownloadFailure::ManifestUndecodable, 0, "", FailureReason::NotVerified},
        {"no room before", DownloadFailure::NoDiskSpace, 0, "", FailureReason::DiskFull},
        {"disk full while writing", DownloadFailure::DiskWriteFailed, fetch(FetchResult::NoSpace), "", FailureReason::DiskFull},
        {"read-only disk", DownloadFailure::DiskWriteFailed, fetch(FetchResult::WriteFailed), "read-only", FailureReason::FolderNotWritable},
        {"no client folder", DownloadFailure::NoClientFolder, 0, "", FailureReason::FolderNotWritable},
        {"files refused by the disk", DownloadFailure::FilesNotWritten, fetch(FetchResult::Unreachable), "access denied",
         FailureReason::FolderNotWritable},
        {"stopped", DownloadFailure::Stopped, 0, "", FailureReason::Stopped},
        {"unsafe entries", DownloadFailure::EntriesRefused, 0, "", FailureReason::GameDataFaulty},
    };
    // The reason depends on all three inputs. ManifestMissing becomes GameDataMissing after
    // NotFound, but ServerUnreachable with 0. FilesNotWritten becomes NotVerified after Rejected,
    // but FolderNotWritable when a disk problem text is given. NoFailure yields None whatever the
    // last fetch was.
    for (const auto& c : cases)
        EXPECT_EQ(ReasonForFailure(c.Failure, c.LastFetch, c.DiskProblem), c.Reason) << c.Name;
}
