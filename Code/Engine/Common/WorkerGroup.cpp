/*
 * Runs work on std::thread workers that the group always joins before it ends, and carries the
 * first exception a worker throws back to the thread that calls Join. Start wraps each body in a
 * catch that stores the first escaped exception under Mutex_. JoinAll calls the wake function,
 * then joins and clears the threads. Join then swaps the stored exception out and rethrows it.
 * RunOnWorkers builds on this by sharing one atomic index between helper threads and the calling
 * thread.
 */
#include "Engine/Common/WorkerGroup.h"

#include <atomic>

WorkerGroup::WorkerGroup(std::function<void()> wake) : Wake_(std::move(wake)) {}

WorkerGroup::~WorkerGroup()
{
    JoinAll();
}

uint32_t WorkerGroup::Start(uint32_t count, const std::function<void()>& body)
{
    uint32_t started = 0;
    for (; started < count; ++started) {
        try {
            // body is captured by value, so each thread keeps its own copy after Start returns.
            Threads_.emplace_back([this, body] {
                try {
                    body();
                } catch (...) {
                    std::lock_guard<std::mutex> lock(Mutex_);
                    if (!Failure_)
                        Failure_ = std::current_exception();
                }
            });
        } catch (...) {
            // Creating a std::thread throws when the system cannot start one; the loop then stops
            // and reports how many did start.
            break;
        }
    }
    return started;
}

void WorkerGroup::Join()
{
    JoinAll();
    std::exception_ptr failure;
    {
        std::lock_guard<std::mutex> lock(Mutex_);
        std::swap(failure, Failure_);
    }
    if (failure)
        std::rethrow_exception(failure);
}

void WorkerGroup::JoinAll()
{
    if (Threads_.empty())
        return;
    if (Wake_)
        Wake_();
    for (std::thread& thread : Threads_)
        thread.join();
    // Clearing the list makes a later JoinAll, such as the destructor's after Join, return at
    // once.
    Threads_.clear();
}

void RunOnWorkers(size_t count, uint32_t workers, const std::function<void(size_t index)>& body)
{
    std::atomic<size_t> next{0};
    auto work = [&]() {
        try {
            // next++ is atomic, so each index is handed out once. For example, count 5 with
            // workers 2 gives one helper plus the caller, sharing 0 to 4.
            for (size_t i = next++; i < count; i = next++)
                body(i);
        } catch (...) {
            next = count;  // the other threads take no further index
            throw;
        }
    };
    WorkerGroup helpers;
    // Never more threads than indices. With count 0 or 1 no helper starts, and the caller's loop
    // takes at most one index.
    const size_t threads = workers < count ? workers : count;
    if (threads > 1)
        helpers.Start(uint32_t(threads - 1), work);
    // If the caller's own call throws, helpers' destructor joins the helper while the exception
    // passes, and any helper exception is dropped.
    work();
    helpers.Join();
}
