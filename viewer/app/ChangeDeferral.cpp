/*
 * Counts track bar changes and holds the latest value until the timer, or the eleventh change in a
 * row, hands it to apply_.
 */
#include "viewer/app/ChangeDeferral.h"

#include <utility>

namespace quadrel {

ChangeDeferral::ChangeDeferral(DeferralTimer& timer, Apply apply)
    : timer_(timer), apply_(std::move(apply))
{
}

void ChangeDeferral::Change(int32_t value)
{
    value_ = value;
    ++pending_;
    if (pending_ > kMaxPending) {
        timer_.Stop();
        ApplyPending();
        return;
    }
    timer_.Restart(kDelayMs);
}

void ChangeDeferral::TimerFired()
{
    if (pending_ > 0) {
        ApplyPending();
    }
}

void ChangeDeferral::ApplyPending()
{
    // Cleared before the call, so a Change made from within apply_ starts a new count.
    pending_ = 0;
    if (apply_) {
        apply_(value_);
    }
}

}  // namespace quadrel
