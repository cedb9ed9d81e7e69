#pragma once
// The download's speed and time left as a player should see them: the speed over the last few
// seconds (so one slow or fast moment does not swing it), and a time left only once the speed
// has been measured for a while. Fed with the byte counter now and then; pure, no clock of its own.
#include <cstdint>

struct TransferEstimate
{
    bool HasSpeed = false;       // at least one interval was measured
    double BytesPerSecond = 0.0;
    bool HasTimeLeft = false;    // the speed settled and is not zero
    double SecondsLeft = 0.0;
};

class TransferRate
{
public:
    // Seconds of samples the speed averages over, and how long it must have been measured before
    // a time left is shown.
    static constexpr double kWindowSeconds = 5.0;
    static constexpr double kSettleSeconds = 3.0;

    // The counter at a moment (seconds of any monotonic clock). A counter that went back (a new
    // fetch began) or a clock that did starts the measurement over.
    void Sample(double seconds, uint64_t received);
    void Reset();
    TransferEstimate Estimate(uint64_t total) const;

private:
    struct Point
    {
        double Seconds = 0.0;
        uint64_t Received = 0;
    };
    static constexpr int kPoints = 64;
    Point Points_[kPoints];
    int First_ = 0;   // oldest kept point
    int Count_ = 0;
    double StartedAt_ = 0.0;  // the first point since the last start-over
};
