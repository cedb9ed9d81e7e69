// Threads, events, locks and the job pool.
#include "Engine/Common/xJobs.h"
#include "Engine/Common/xPlatformTime.h"
#include "Engine/Common/xThread.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace
{
// Counts its own deletion, so the tests can see when a Thread deletes the objects passed to Own.
class CountingObject : public ThreadOwnedObject
{
public:
    explicit CountingObject(std::atomic<int>& deleted) : Deleted_(deleted) {}
    ~CountingObject() override { ++Deleted_; }

private:
    std::atomic<int>& Deleted_;
};

// Init returns the given result, and Run records its thread and then blocks until Stop sets
// Release. Exit marks that it was called.
class RecordingRunnable : public Runnable
{
public:
    explicit RecordingRunnable(bool initResult) : InitResult(initResult) {}
    bool Init() override { return InitResult; }
    uint32_t Run() override
    {
        // CurrentThread is read on the worker, so RanOn shows which Thread ran it; on the test's
        // own thread it is nullptr.
        RanOn = CurrentThread();
        Release.Wait(WaitForever);
        return 7;
    }
    void Stop() override { Release.Set(); }
    void Exit() override { Exited = true; }

    bool InitResult;
    Event Release;
    std::atomic<Thread*> RanOn{nullptr};
    std::atomic<bool> Exited{false};
};

// Records every call that reaches SetSystemThreadPriority while the test points it here.
std::vector<std::pair<Thread*, int32_t>> PriorityCalls;
void CountPriorityCall(Thread& thread, int32_t priority)
{
    PriorityCalls.emplace_back(&thread, priority);
}
}  // namespace

TEST(EventTest, WaitTimesOutThenTakesTheSignalOnce)
{
    Event event;
    EXPECT_FALSE(event.GetFlag());
    // Wait(0) polls without blocking, and Wait(20) gives up after about 20 ms with no signal.
    EXPECT_FALSE(event.Wait(0));
    EXPECT_FALSE(event.Wait(20));
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    // A successful wait consumes the signal, so the next poll fails.
    EXPECT_FALSE(event.Wait(0));  // auto-reset
    event.Set();
    // Reset clears a signal that no wait has taken yet.
    event.Reset();
    EXPECT_FALSE(event.Wait(10));
}

TEST(EventTest, WakesAWaitingThread)
{
    Event event;
    std::atomic<bool> woke{false};
    class Waiter : public Runnable
    {
    public:
        Waiter(Event& e, std::atomic<bool>& w) : E(e), W(w) {}
        uint32_t Run() override
        {
            W = E.Wait(WaitForever);
            return 0;
        }
        Event& E;
        std::atomic<bool>& W;
    } waiter(event, woke);
    Thread thread;
    ASSERT_TRUE(thread.Start(&waiter, u"等待", 0, ThreadPriorityNormal));
    // Set may come before the worker starts waiting. A set signal stays until a wait takes it, so
    // the wait still succeeds.
    event.Set();
    thread.Join();
    EXPECT_TRUE(woke);
}

TEST(CriticalSectionTest, TryEnterFailsWhileAnotherThreadHoldsIt)
{
    CriticalSection lock;
    lock.Enter();
    // Entered twice on this thread, so it takes two Leave calls before another TryEnter succeeds.
    lock.Enter();  // re-entrant on the owning thread
    class Prober : public Runnable
    {
    public:
        explicit Prober(CriticalSection& l) : L(l) {}
        uint32_t Run() override
        {
            // Runs on another thread, so TryEnter fails while the test holds the lock. Free starts
            // true, so a prober that never ran fails the check.
            Free = L.TryEnter();
            if (Free)
                L.Leave();
            return 0;
        }
        CriticalSection& L;
        std::atomic<bool> Free{true};
    } prober(lock);
    Thread thread;
    ASSERT_TRUE(thread.Start(&prober, nullptr, 0, ThreadPriorityNormal));
    thread.Join();
    EXPECT_FALSE(prober.Free);
    lock.Leave();
    lock.Leave();
    EXPECT_TRUE(lock.TryEnter());
    lock.Leave();
}

TEST(ThreadTest, RunsStopsAndDeletesOwnedObjects)
{
    std::atomic<int> deleted{0};
    RecordingRunnable runnable(true);
    Thread thread;
    // Both owned objects are deleted by the time Stop(true) returns.
    thread.Own(new CountingObject(deleted));
    thread.Own(new CountingObject(deleted));
    ASSERT_TRUE(thread.Start(&runnable, nullptr, 64 * 1024, ThreadPriorityNormal));
    // With no name given, Start uses OrrThread.
    EXPECT_TRUE(thread.Name() == xString(u"OrrThread"));
    EXPECT_NE(thread.ThreadId(), 0u);
    EXPECT_EQ(CurrentThread(), nullptr);
    // Stop(true) must reach the runnable's Stop, since only that sets Release and lets Run return.
    // It then waits until Exit has run.
    EXPECT_TRUE(thread.Stop(true));
    EXPECT_EQ(runnable.RanOn.load(), &thread);
    EXPECT_TRUE(runnable.Exited);
    EXPECT_EQ(deleted, 2);
    thread.Join();  // after Stop: returns at once
}

TEST(ThreadTest, FailingInitMakesStartReturnFalse)
{
    std::atomic<int> deleted{0};
    RecordingRunnable runnable(false);
    Thread thread;
    thread.Own(new CountingObject(deleted));
    const double before = GetSeconds();
    // When Init fails, Start returns false, Run never runs and the owned object is still deleted.
    EXPECT_FALSE(thread.Start(&runnable, u"背景下載執行緒", 0, ThreadPriorityNormal));
    // The 30-second bound only checks that Start did not hang.
    EXPECT_LT(GetSeconds() - before, 30.0);  // returned rather than waiting for good
    EXPECT_EQ(runnable.RanOn.load(), nullptr);
    EXPECT_EQ(deleted, 1);  // the thread ended and took what it owned with it
}

TEST(ThreadTest, SetPriorityCallsTheSystemOnlyOnChange)
{
    RecordingRunnable runnable(true);
    Thread thread;
    const ThreadPrioritySetter original = SetSystemThreadPriority;
    // The pointer is restored before the assertions, so a failed one cannot leave the recorder
    // installed.
    SetSystemThreadPriority = CountPriorityCall;
    PriorityCalls.clear();
    ASSERT_TRUE(thread.Start(&runnable, u"Priority", 0, ThreadPriorityLow));
    thread.SetPriority(ThreadPriorityLow);
    thread.SetPriority(ThreadPriorityLow);
    thread.SetPriority(ThreadPriorityNormal);
    SetSystemThreadPriority = original;
    // Low then Normal: repeated requests for the priority already in effect reach the system once.
    ASSERT_EQ(PriorityCalls.size(), 2u);
    EXPECT_EQ(PriorityCalls[0].second, ThreadPriorityLow);
    EXPECT_EQ(PriorityCalls[1].second, ThreadPriorityNormal);
    thread.Stop(true);
}

TEST(ThreadTest, DestructorLogsTheQuittingThread)
{
    fixture::LogCapture log;
    {
        RecordingRunnable runnable(true);
        Thread thread;
        ASSERT_TRUE(thread.Start(&runnable, nullptr, 0, ThreadPriorityNormal));
        thread.Stop(true);
    }
    // The match includes the exact spacing of the line written when a started Thread is destroyed.
    EXPECT_TRUE(log.Logged("Log:      Thread OrrThread quits")) << ::testing::PrintToString(log.Lines());
}

TEST(ThreadNames, TruncateUtf8KeepsWholeCharacters)
{
    struct Case
    {
        const char* Text;
        uint32_t Limit;
        const char* Expected;
    };
    // The limit is in bytes. A character that would not fit whole is dropped entirely, so "a" plus
    // a three-byte character with limit 2 keeps only "a".
    const Case cases[] = {
        {"BkgDownload", 15, "BkgDownload"},
        {"0123456789abcdefgh", 15, "0123456789abcde"},
        // Five three-byte characters fit 15 bytes; the sixth would be cut in half.
        {"\xE8\x83\x8C\xE6\x99\xAF\xE4\xB8\x8B\xE8\xBC\x89\xE5\x9F\xB7\xE8\xA1\x8C", 15,
         "\xE8\x83\x8C\xE6\x99\xAF\xE4\xB8\x8B\xE8\xBC\x89\xE5\x9F\xB7"},
        {"a\xE8\x83\x8C", 2, "a"},
        {"", 15, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(TruncateUtf8(xNarrowString(c.Text), c.Limit).Begin(), c.Expected) << c.Text;
}

namespace
{
// Jobs record the order they ran and finished in.
struct JobLog
{
    // Lock guards Ran because jobs run on the pool's worker. Finished is filled by OnFinished,
    // which the test sees happen only during ProcessFinishedJobs.
    CriticalSection Lock;
    std::vector<int> Ran;
    std::vector<int> Finished;
};

class RecordingJob : public Job
{
public:
    RecordingJob(JobLog& log, int id, Event* gate = nullptr) : Log(log), Id(id), Gate(gate) {}
    void Run() override
    {
        // The gate holds the job, and with it the worker, until the test sets it.
        if (Gate)
            Gate->Wait(WaitForever);
        ScopedLock lock(Log.Lock);
        Log.Ran.push_back(Id);
    }
    void OnFinished() override { Log.Finished.push_back(Id); }

    JobLog& Log;
    int Id;
    Event* Gate;
};

// Polls every 5 ms, up to 2000 times (about 10 seconds), for the finished count to reach the
// target.
bool WaitFor(JobManager& manager, size_t finished)
{
    for (int i = 0; i < 2000 && manager.FinishedCount() < finished; ++i)
        SleepMilliseconds(5);
    return manager.FinishedCount() >= finished;
}
}  // namespace

TEST(JobSystem, EqualPriorityJobsRunInPostingOrderAndAreHandedBack)
{
    InitializeClock();
    JobManager* manager = CreateJobSystem();
    ASSERT_NE(manager, nullptr);
    // A new job system holds a pool only in slot 1.
    for (int slot = 0; slot < JobManager::PoolSlots; ++slot)
        EXPECT_EQ(manager->Pool(slot) != nullptr, slot == 1) << slot;
    JobPool* pool = manager->BackgroundDownloadPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_TRUE(pool->Name() == xString(u"BkgDownload"));

    // The first job holds the worker until the others are queued together.
    JobLog log;
    Event gate;
    RecordingJob blocker(log, 0, &gate);
    RecordingJob first(log, 1), second(log, 2), third(log, 3), fourth(log, 4);
    PostJob(pool, &blocker);
    // Once the queue is empty the worker has taken the blocker and is held at the gate, so the
    // next four posts queue together.
    while (pool->QueuedCount() != 0)
        SleepMilliseconds(1);
    PostJob(pool, &first);
    PostJob(pool, &second);
    PostJob(pool, &third);
    PostJob(pool, &fourth);
    EXPECT_EQ(pool->QueuedCount(), 4u);
    gate.Set();
    // Five finished means all five ran. OnFinished runs only in ProcessFinishedJobs, which calls
    // it in order and resets FinishedCount to 0.
    ASSERT_TRUE(WaitFor(*manager, 5));
    {
        ScopedLock lock(log.Lock);
        EXPECT_EQ(log.Ran, (std::vector<int>{0, 1, 2, 3, 4}));
    }
    EXPECT_TRUE(log.Finished.empty());
    ProcessFinishedJobs(manager);
    EXPECT_EQ(log.Finished, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(manager->FinishedCount(), 0u);

    // The worker went idle and wakes again for the next post.
    RecordingJob later(log, 5);
    // The worker is idle now, so this post has to wake it.
    PostJob(pool, &later);
    ASSERT_TRUE(WaitFor(*manager, 1));
    ProcessFinishedJobs(manager);
    EXPECT_EQ(log.Finished.back(), 5);
}

TEST(JobSystem, LowerPriorityNumbersRunFirst)
{
    // The test drains this pool itself with TakeNext.
    JobManager manager;
    JobPool pool(manager, xString(u"Queue only"));
    JobLog log;
    RecordingJob a(log, 1), b(log, 2), c(log, 3), d(log, 4);
    pool.Post(&a, 2);
    pool.Post(&b, 0);
    pool.Post(&c, 2);
    pool.Post(&d, 0);
    // Priority 0 leaves before 2, and within one priority jobs leave in posting order: b, d, then
    // a and c.
    const Job* expected[] = {&b, &d, &a, &c};
    for (const Job* job : expected)
        EXPECT_EQ(pool.TakeNext(), job);
    EXPECT_EQ(pool.TakeNext(), nullptr);
}
