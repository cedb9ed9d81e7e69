// The job pools and their worker.
#include "Engine/Common/xJobs.h"

#include "Engine/Common/xEngineContext.h"

#include <algorithm>

uint32_t JobWorker::Run()
{
    for (;;) {
        // The queue is drained completely before the worker waits. Current_ is set around Run, so
        // CurrentJob shows the job now running.
        for (Job* job = Pool_.TakeNext(); job; job = Pool_.TakeNext()) {
            Current_ = job;
            job->Run();
            Current_ = nullptr;
            // The finished job is only queued here; OnFinished runs later on whichever thread
            // calls ProcessFinished.
            Pool_.Manager().AddFinished(job);
        }
        // The event is auto-reset. A Set that arrived while jobs were running leaves it signalled,
        // so the wait returns at once and the queue is checked again.
        Pool_.WakeEvent().Wait(WaitForever);
    }
}

JobPool::JobPool(JobManager& manager, const xString& name)
    : Manager_(manager), Name_(name), Worker_(*this)
{
}

bool JobPool::StartWorker()
{
    return WorkerThread_.Start(&Worker_, Name_.Begin(), 0, ThreadPriorityNormal);
}

void JobPool::Post(Job* job, int32_t priority)
{
    {
        ScopedLock lock(QueueLock_);
        Queue_.PushBack(JobQueueEntry{job, priority, NextSequence_++});
        // For example, posting A (priority 0), B (priority 1) and C (priority 0) in that order
        // sorts to B, C, A, so A is taken first.
        if (Queue_.Size() > 1) {
            // Descending, so the last entry is the lowest priority number and, among equals, the
            // one posted first.
            std::sort(Queue_.begin(), Queue_.end(), [](const JobQueueEntry& a, const JobQueueEntry& b) {
                if (a.Priority != b.Priority)
                    return a.Priority > b.Priority;
                return a.Sequence > b.Sequence;
            });
        }
    }
    // Every post wakes the worker; a worker already busy finds the event set on its next idle.
    WakeEvent_.Set();
}

Job* JobPool::TakeNext()
{
    ScopedLock lock(QueueLock_);
    if (Queue_.IsEmpty())
        return nullptr;
    // The back entry holds the lowest priority number, so smaller numbers run first.
    Job* job = Queue_.Back().Work;
    Queue_.PopBack();
    return job;
}

size_t JobPool::QueuedCount()
{
    ScopedLock lock(QueueLock_);
    return Queue_.Size();
}

void JobManager::AddFinished(Job* job)
{
    ScopedLock lock(FinishedLock_);
    Finished_.PushBack(job);
}

void JobManager::ProcessFinished()
{
    ScopedLock lock(FinishedLock_);
    // OnFinished runs with FinishedLock_ held, so a worker finishing a job meanwhile waits in
    // AddFinished.
    for (Job* job : Finished_)
        job->OnFinished();
    Finished_.Clear();
}

size_t JobManager::FinishedCount()
{
    ScopedLock lock(FinishedLock_);
    return Finished_.Size();
}

JobManager* CreateJobSystem()
{
    JobManager* manager = new JobManager;
    // Neither the manager nor the pool is ever deleted.
    JobPool* pool = new JobPool(*manager, xString(u"BkgDownload"));
    manager->SetPool(JobManager::BackgroundDownloadSlot, pool);
    pool->StartWorker();
    if (GEngineContext)
        GEngineContext->JobManager = manager;
    return manager;
}

void PostJob(JobPool* pool, Job* job)
{
    if (pool && job)
        pool->Post(job, 0);
}

void ProcessFinishedJobs(JobManager* manager)
{
    if (manager)
        manager->ProcessFinished();
}
