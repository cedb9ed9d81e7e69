#include "Launcher/UI/Widgets/TransferRate.h"

namespace {

// Points closer together than this are merged: the counter moves in pieces, and the window must
// keep enough history between them.
constexpr double kMinimumSpacing = 0.1;

}  // namespace

void TransferRate::Reset()
{
    First_ = 0;
    Count_ = 0;
    StartedAt_ = 0.0;
}

void TransferRate::Sample(double seconds, uint64_t received)
{
    if (Count_ > 0) {
        Point& last = Points_[(First_ + Count_ - 1) % kPoints];
        if (received < last.Received || seconds < last.Seconds) {
            Reset();
        } else if (Count_ > 1 && last.Seconds - Points_[(First_ + Count_ - 2) % kPoints].Seconds < kMinimumSpacing) {
            // The newest point is still too close to the one before: it moves on instead.
            last = Point{seconds, received};
            return;
        }
    }
    if (Count_ == 0)
        StartedAt_ = seconds;
    if (Count_ == kPoints) {
        First_ = (First_ + 1) % kPoints;
        --Count_;
    }
    Points_[(First_ + Count_) % kPoints] = Point{seconds, received};
    ++Count_;
    // Keep one point at or before the window's start, so the average spans the whole window.
    while (Count_ > 2 && seconds - Points_[(First_ + 1) % kPoints].Seconds >= kWindowSeconds) {
        First_ = (First_ + 1) % kPoints;
        --Count_;
    }
}

TransferEstimate TransferRate::Estimate(uint64_t total) const
{
    TransferEstimate estimate;
    if (Count_ < 2)
        return estimate;
    const Point& oldest = Points_[First_];
    const Point& newest = Points_[(First_ + Count_ - 1) % kPoints];
    const double span = newest.Seconds - oldest.Seconds;
    if (!(span > 0.0))
        return estimate;
    estimate.HasSpeed = true;
    estimate.BytesPerSecond = double(newest.Received - oldest.Received) / span;
    const bool settled = newest.Seconds - StartedAt_ >= kSettleSeconds;
    if (settled && estimate.BytesPerSecond > 0.0) {
        estimate.HasTimeLeft = true;
        const uint64_t left = total > newest.Received ? total - newest.Received : 0;
        estimate.SecondsLeft = double(left) / estimate.BytesPerSecond;
    }
    return estimate;
}
