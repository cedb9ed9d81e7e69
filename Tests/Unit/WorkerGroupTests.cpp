// Worker threads owned by a group: joined on every path, exceptions brought back to the owner.
// Before the group existed, an exception in RunOnWorkers or BuildPackage met joinable threads and
// ended the process.
#include "Engine/Common/RetryPause.h"
#include "Engine/Common/WorkerGroup.h"
#include "Tools/Publishing/PackageBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

// Only the thread whose increment sees 0 throws, so one failure sits alongside three normal runs.
TEST(WorkerGroup, JoinWaitsForEveryThreadAndRethrowsTheFirstFailure)
{
    std::atomic<int> finished{0};
    WorkerGroup group;
    // Start reports how many threads it started, here all 4.
    ASSERT_EQ(group.Start(4, [&finished] {
                  if (finished++ == 0)
                      throw std::runtime_error("worker failed");
              }),
              4u);
    // Join rethrows only after all four have finished, which the count of 4 on the next line
    // confirms.
    EXPECT_THROW(group.Join(), std::runtime_error);
    EXPECT_EQ(finished.load(), 4);
    group.Join();  // nothing left to join or rethrow
}

// The group's destruction while the exception unwinds must run the wake callback before joining.
// Without it the spinning workers never see leave and the join never returns.
TEST(WorkerGroup, WakeLetsWaitingWorkersLeaveWhenTheOwnerEndsEarly)
{
    std::atomic<bool> leave{false};
    std::atomic<int> left{0};
    try {
        WorkerGroup group([&leave] { leave = true; });
        group.Start(3, [&] {
            while (!leave.load())
                std::this_thread::yield();
            ++left;
        });
        throw std::runtime_error("owner failed");
    } catch (const std::runtime_error&) {
    }
    // All three workers left and were joined before control reached the catch.
    EXPECT_EQ(left.load(), 3);
}

TEST(RunOnWorkers, EveryIndexOnceOnAnyNumberOfThreads)
{
    // Zero workers is included: every index must still be handed out exactly once.
    for (uint32_t workers : {0u, 1u, 3u, 16u}) {
        std::vector<std::atomic<int>> seen(1000);
        RunOnWorkers(seen.size(), workers, [&seen](size_t i) { ++seen[i]; });
        for (size_t i = 0; i < seen.size(); ++i)
            ASSERT_EQ(seen[i].load(), 1) << "index " << i << ", " << workers << " workers";
    }
    // An empty range must never call the function, whatever the thread count.
    RunOnWorkers(0, 4, [](size_t) { ADD_FAILURE() << "no index to hand out"; });
}

// Repeated 20 times because the thread that draws index 0 differs from run to run, and both paths
// must rethrow to the caller.
TEST(RunOnWorkers, AFailingCallReachesTheCaller)
{
    // Index 0 goes to whichever thread asks first: the caller's or a helper's.
    for (int round = 0; round < 20; ++round) {
        EXPECT_THROW(RunOnWorkers(1000, 4,
                                  [](size_t i) {
                                      if (i == 0)
                                          throw std::runtime_error("entry failed");
                                  }),
                     std::runtime_error);
    }
}

class ThrowingSink : public PackageSink
{
public:
    bool Write(const uint8_t*, size_t) override { throw std::runtime_error("disk gone"); }
};

// BuildPackage runs 4 jobs against a sink whose every write throws. The exception must come back
// to the caller rather than end the process.
TEST(RunOnWorkers, BuildPackageBringsAFailingWriteBackWithItsThreadsJoined)
{
    AlignedVector<MemoryFile> files;
    for (int i = 0; i < 20; ++i) {
        MemoryFile file;
        file.Name = xNarrowString::Printf("Data/%02d.dat", i);
        file.Bytes.Resize(1000);
        for (size_t k = 0; k < file.Bytes.Size(); ++k)
            file.Bytes[k] = uint8_t(i + k % 7);
        files.PushBack(std::move(file));
    }
    AlignedVector<PackageSource> sources;
    for (const MemoryFile& file : files) {
        const ByteVector* bytes = &file.Bytes;
        // Each source keeps a pointer into files, so files must outlive the BuildPackage call.
        sources.PushBack(PackageSource{file.Name, file.Bytes.Size(), [bytes](ByteVector& out, xNarrowString&) {
                                           out = *bytes;
                                           return true;
                                       }});
    }
    PackageOptions options;
    options.Jobs = 4;
    ThrowingSink sink;
    PackageManifest manifest;
    xNarrowString error;
    EXPECT_THROW(BuildPackage(sources, options, sink, manifest, error), std::runtime_error);
}

TEST(RetryPause, AStopEndsTheWait)
{
    std::atomic<bool> stop{false};
    // A 20 ms wait with no stop returns true; once stop is set, the call returns false.
    EXPECT_TRUE(SleepUnlessStopped(20, stop));
    stop = true;
    EXPECT_FALSE(SleepUnlessStopped(60000, stop));  // returns at once, not after a minute
}

}  // namespace
