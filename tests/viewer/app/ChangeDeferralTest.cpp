// The track-bar deferral with a timer the test fires by hand.
#include <gtest/gtest.h>

#include <vector>

#include "viewer/app/ChangeDeferral.h"

namespace quadrel {
namespace {

// Stands in for a real timer without measuring time: it records what the deferral asked for, and
// the test plays the expiry by calling TimerFired itself.
class ManualTimer final : public DeferralTimer {
public:
    void Restart(int32_t milliseconds) override
    {
        running = true;
        lastDelay = milliseconds;
        ++restarts;
    }
    // Leaves lastDelay alone, so the delay can still be checked after the eleventh change has
    // stopped the timer.
    void Stop() override { running = false; }

    bool running = false;
    int32_t lastDelay = 0;
    int restarts = 0;
};

struct DeferralCase {
    const char* name;
    int changes;
    bool fire;
    // The values handed to the callback, in order. Changes are numbered from 1, so each value
    // tells which change got through.
    std::vector<int32_t> applied;
};

TEST(ChangeDeferralTest, AppliesTheLatestChangeOnTheTimerOrAfterTenPending)
{
    // In the last row, changes 1 to 10 wait, 11 is applied at once and clears the count, and 12
    // waits alone until the timer fires, giving {11, 12}.
    const DeferralCase cases[] = {
        {"one change, timer fires", 1, true, {1}},
        {"ten changes wait for the timer", 10, false, {}},
        {"ten changes apply once when it fires", 10, true, {10}},
        {"the eleventh applies at once", 11, false, {11}},
        {"nothing pending after the eleventh", 11, true, {11}},
        {"twelve: one at once, one on the timer", 12, true, {11, 12}},
    };
    for (const DeferralCase& each : cases) {
        SCOPED_TRACE(each.name);
        ManualTimer timer;
        std::vector<int32_t> applied;
        ChangeDeferral deferral(timer, [&applied](int32_t value) { applied.push_back(value); });
        for (int change = 1; change <= each.changes; ++change) {
            deferral.Change(change);
        }
        if (each.fire) {
            // Called even if the deferral has stopped the timer, as after eleven changes; a late
            // expiry must not apply 11 a second time.
            deferral.TimerFired();
        }
        EXPECT_EQ(applied, each.applied);
        EXPECT_EQ(timer.lastDelay, ChangeDeferral::kDelayMs);
    }
}

TEST(ChangeDeferralTest, EachChangeRestartsTheTimerUntilTheLimit)
{
    ManualTimer timer;
    int applied = 0;
    ChangeDeferral deferral(timer, [&applied](int32_t) { ++applied; });
    for (int change = 0; change < 10; ++change) {
        deferral.Change(change);
    }
    EXPECT_EQ(timer.restarts, 10);
    EXPECT_TRUE(timer.running);
    EXPECT_EQ(deferral.PendingCount(), 10);
    // The eleventh change, since the loop sent 0 to 9. It must apply once, stop the timer and
    // empty the count, or a later expiry would find old work.
    deferral.Change(10);
    EXPECT_FALSE(timer.running);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(deferral.PendingCount(), 0);
}

}  // namespace
}  // namespace quadrel
