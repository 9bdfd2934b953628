#pragma once
// Defers a track bar's changes: each change is stored (the latest replaces the
// one pending) and restarts a 100 ms timer; the pending change is applied when
// the timer fires, or at once when more than 10 changes are pending. The timer
// is injected, so the rule runs without an event loop in tests.

#include <cstdint>
#include <functional>

#include "viewer/app/DeferralTimer.h"

namespace quadrel {

class ChangeDeferral {
public:
    static constexpr int32_t kDelayMs = 100;
    static constexpr int32_t kMaxPending = 10;

    using Apply = std::function<void(int32_t value)>;

    // The timer is not owned and must outlive this object.
    ChangeDeferral(DeferralTimer& timer, Apply apply);

    void Change(int32_t value);
    void TimerFired();

    [[nodiscard]] int32_t PendingCount() const { return pending_; }

private:
    void ApplyPending();

    DeferralTimer& timer_;
    Apply apply_;
    int32_t value_ = 0;
    int32_t pending_ = 0;
};

}  // namespace quadrel
