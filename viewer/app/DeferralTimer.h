#pragma once
// A single-shot timer that calls ChangeDeferral::TimerFired when it expires;
// QtDeferralTimer runs it on the event loop, tests fire it by hand.

#include <cstdint>

namespace quadrel {

class DeferralTimer {
public:
    virtual ~DeferralTimer() = default;
    // Starts the timer anew, dropping a run in progress.
    virtual void Restart(int32_t milliseconds) = 0;
    virtual void Stop() = 0;
};

}  // namespace quadrel
