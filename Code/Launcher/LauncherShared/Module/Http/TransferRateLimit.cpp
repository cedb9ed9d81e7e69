#include "Launcher/LauncherShared/Module/Http/TransferRateLimit.h"

#include <algorithm>
#include <chrono>

namespace {

// Longest sleep between two looks at a transfer's cancellation.
constexpr double kLongestSleep = 0.1;

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

uint64_t TokenBucket::Capacity(uint64_t bytesPerSecond)
{
    // A tenth of a second of the rate, and at least one typical read, so that slow caps do not
    // make every read wait while fast ones stay smooth.
    return std::max<uint64_t>(bytesPerSecond / 10, 16 * 1024);
}

void TokenBucket::Refill(double now)
{
    if (Rate_ == 0) {
        Tokens_ = 0.0;
    } else if (now > Last_) {
        Tokens_ = std::min(Tokens_ + (now - Last_) * double(Rate_), double(Capacity(Rate_)));
    }
    Last_ = std::max(Last_, now);
}

void TokenBucket::SetRate(uint64_t bytesPerSecond, double now)
{
    Refill(now);
    Rate_ = bytesPerSecond;
    if (Rate_ == 0)
        Tokens_ = 0.0;
    else
        Tokens_ = std::min(Tokens_, double(Capacity(Rate_)));
}

double TokenBucket::Take(uint64_t bytes, double now)
{
    Refill(now);
    if (Rate_ == 0)
        return 0.0;
    Tokens_ -= double(bytes);
    return WaitLeft(now);
}

double TokenBucket::WaitLeft(double now)
{
    Refill(now);
    if (Rate_ == 0 || Tokens_ >= 0.0)
        return 0.0;
    return -Tokens_ / double(Rate_);
}

void TransferRateLimit::SetRate(uint64_t bytesPerSecond)
{
    {
        std::lock_guard<std::mutex> lock(Mutex_);
        Bucket_.SetRate(bytesPerSecond, SteadySeconds());
        Rate_ = bytesPerSecond;
    }
    Changed_.notify_all();
}

uint64_t TransferRateLimit::Rate()
{
    return Rate_.load();
}

bool TransferRateLimit::Take(uint64_t bytes, const std::function<bool()>& cancelled)
{
    if (Rate_.load() == 0)
        return true;
    std::unique_lock<std::mutex> lock(Mutex_);
    double wait = Bucket_.Take(bytes, SteadySeconds());
    while (wait > 0.0) {
        lock.unlock();
        if (cancelled && cancelled())
            return false;
        lock.lock();
        Changed_.wait_for(lock, std::chrono::duration<double>(std::min(wait, kLongestSleep)));
        wait = Bucket_.WaitLeft(SteadySeconds());
    }
    return true;
}

TransferRateLimit& DownloadRateLimit()
{
    static TransferRateLimit* limit = new TransferRateLimit;  // never destroyed: threads may still read
    return *limit;
}
