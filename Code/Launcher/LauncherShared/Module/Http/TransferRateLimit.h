#pragma once
// One speed cap for every download of the process together: a token bucket shared by all
// connections. Each body piece takes its bytes from the bucket; a piece that overdraws it waits
// (asleep, never spinning) until the refill has paid the debt back, which holds the connection's
// reads back and so the server's sending too.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

// The bucket's arithmetic alone, on a clock the caller gives (seconds), for tests.
class TokenBucket
{
public:
    // 0 bytes a second: no cap. Changing the rate keeps what was earned or owed so far.
    void SetRate(uint64_t bytesPerSecond, double now);
    uint64_t Rate() const { return Rate_; }
    // Takes `bytes` at `now`; returns how many seconds the taker must wait before its bytes are
    // paid for (0 when the bucket held enough, and always 0 without a cap).
    double Take(uint64_t bytes, double now);
    // Seconds from `now` until the debt is paid (0 when none, or no cap).
    double WaitLeft(double now);
    // The largest amount the bucket saves up while nobody takes (a short burst).
    static uint64_t Capacity(uint64_t bytesPerSecond);

private:
    void Refill(double now);
    uint64_t Rate_ = 0;
    double Tokens_ = 0.0;  // negative: bytes taken ahead of the rate
    double Last_ = 0.0;
};

// The process's cap. Take blocks the calling transfer thread; it wakes at once when the rate
// changes and gives up (false) when `cancelled` says so, checked at least every 100 ms.
class TransferRateLimit
{
public:
    void SetRate(uint64_t bytesPerSecond);
    uint64_t Rate();
    bool Take(uint64_t bytes, const std::function<bool()>& cancelled);

private:
    std::mutex Mutex_;
    std::condition_variable Changed_;
    TokenBucket Bucket_;
    std::atomic<uint64_t> Rate_{0};
};

TransferRateLimit& DownloadRateLimit();
