#pragma once
// One deadline for a blocking call whose own time-outs cannot bound it (an HTTP client whose
// receive time-out counts each byte of a trickle on its own): the work runs on a thread of its
// own, and a caller whose deadline passes goes on without waiting for it. The abandoned work
// keeps everything it uses (it owns its copies) and ends whenever its call returns; its result
// is dropped.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

// Runs work() and stores its result in `result`; false when it had not returned after `seconds`.
template <typename Result, typename Work>
bool CallWithDeadline(Work work, uint32_t seconds, Result& result)
{
    struct Shared
    {
        std::mutex Lock;
        std::condition_variable Done;
        bool Finished = false;
        Result Value{};
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, work = std::move(work)]() mutable {
        Result value = work();
        std::lock_guard<std::mutex> lock(shared->Lock);
        shared->Value = std::move(value);
        shared->Finished = true;
        shared->Done.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lock(shared->Lock);
    if (!shared->Done.wait_for(lock, std::chrono::seconds(seconds), [&shared] { return shared->Finished; }))
        return false;
    result = std::move(shared->Value);
    return true;
}
