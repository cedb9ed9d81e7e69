#pragma once
// The background job system: named pools, each with one worker thread that runs queued jobs and
// hands them to the manager's finished list.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"
#include "Engine/Common/xThread.h"

#include <atomic>
#include <cstdint>

class Job
{
public:
    virtual ~Job() = default;
    virtual void ReservedHook() {}
    virtual void OnFinished() {}      // the last call the job system makes on a job
    virtual void Run() {}             // on the worker thread
};

class JobManager;
class JobPool;

// The pool's worker: Init succeeds, Run never returns, Stop and Exit do nothing.
class JobWorker : public Runnable
{
public:
    explicit JobWorker(JobPool& pool) : Pool_(pool) {}
    uint32_t Run() override;
    Job* CurrentJob() const { return Current_.load(); }

private:
    JobPool& Pool_;
    std::atomic<Job*> Current_{nullptr};
};

struct JobQueueEntry
{
    Job* Work;
    int32_t Priority;
    uint32_t Sequence;
};

class JobPool
{
public:
    JobPool(JobManager& manager, const xString& name);
    JobPool(const JobPool&) = delete;
    JobPool& operator=(const JobPool&) = delete;

    // Starts the one worker; false when its thread could not be started (jobs then never run).
    bool StartWorker();
    // Appends the job and orders the queue so the worker takes the oldest of the most urgent.
    void Post(Job* job, int32_t priority);
    // The next job to run, or null; removed from the queue.
    Job* TakeNext();

    const xString& Name() const { return Name_; }
    JobManager& Manager() { return Manager_; }
    Event& WakeEvent() { return WakeEvent_; }
    size_t QueuedCount();

private:
    JobManager& Manager_;
    xString Name_;
    JobWorker Worker_;
    Event WakeEvent_;
    Thread WorkerThread_;
    AlignedVector<JobQueueEntry> Queue_;
    CriticalSection QueueLock_{4000};
    uint32_t NextSequence_ = 0;
};

class JobManager
{
public:
    static constexpr int PoolSlots = 4;
    static constexpr int BackgroundDownloadSlot = 1;

    JobManager() = default;
    JobManager(const JobManager&) = delete;
    JobManager& operator=(const JobManager&) = delete;

    JobPool* Pool(int slot) const { return slot >= 0 && slot < PoolSlots ? Pools_[slot] : nullptr; }
    JobPool* BackgroundDownloadPool() const { return Pools_[BackgroundDownloadSlot]; }
    void SetPool(int slot, JobPool* pool) { Pools_[slot] = pool; }

    void AddFinished(Job* job);
    // Calls OnFinished on every finished job in the order they finished and empties the list.
    void ProcessFinished();
    size_t FinishedCount();

private:
    JobPool* Pools_[PoolSlots] = {};
    AlignedVector<Job*> Finished_;
    CriticalSection FinishedLock_{4000};
};

// Creates the manager with the pool "BkgDownload" in slot 1, starts its worker, and stores the
// manager in the engine context when one exists. The system lives until the process ends.
JobManager* CreateJobSystem();
// Queues a job at priority 0 and wakes the pool's worker.
void PostJob(JobPool* pool, Job* job);
// The finished jobs' hand-back: OnFinished on each, then the list is empty.
void ProcessFinishedJobs(JobManager* manager);
