#pragma once
// Threads that share one piece of work, owned by one object: every thread is joined when the
// group ends, also when an exception leaves the scope that made it, and an exception that escapes
// a thread's body comes back to the owner instead of ending the process.
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerGroup
{
public:
    // `wake` (optional) runs before the threads are joined, so that workers waiting for more
    // work leave their loops.
    explicit WorkerGroup(std::function<void()> wake = std::function<void()>());
    ~WorkerGroup();  // wakes and joins; an exception of a worker is dropped here
    WorkerGroup(const WorkerGroup&) = delete;
    WorkerGroup& operator=(const WorkerGroup&) = delete;

    // Starts up to `count` threads running `body`; returns how many started (a thread the system
    // cannot give only makes the work slower).
    uint32_t Start(uint32_t count, const std::function<void()>& body);
    // Wakes and joins every thread, then rethrows the first exception that escaped a body.
    void Join();

private:
    void JoinAll();

    std::function<void()> Wake_;
    std::vector<std::thread> Threads_;
    std::mutex Mutex_;
    std::exception_ptr Failure_;
};

// Calls body(i) for every i below count on up to `workers` threads (the calling thread is one of
// them); every index is taken once, so results stored by index do not depend on timing. When a
// call throws, no further index is handed out and the first exception reaches the caller once
// every thread has returned.
void RunOnWorkers(size_t count, uint32_t workers, const std::function<void(size_t index)>& body);
