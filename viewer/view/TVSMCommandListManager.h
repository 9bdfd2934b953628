#pragma once
// The view's 22 command value slots. Slot i has the command id i, two values
// and a changed flag. Commands 2, 3 and 4 accumulate their values; the others
// replace them while the list is enabled and clear their slot while it is not.

#include <array>
#include <cstdint>

namespace quadrel {

class TVSMCommandListManager {
public:
    static constexpr int32_t kSlotCount = 22;

    struct Slot {
        int32_t id = 0;
        int32_t a = 0;
        int32_t b = 0;
        bool changed = false;
    };

    TVSMCommandListManager();

    // A command id outside 0..21 is ignored. Accumulated values wrap around
    // on overflow.
    void ApplyCommand(int32_t id, int32_t a, int32_t b);
    void SetEnabled(bool enabled);
    // Zeroes the values and changed flags of every slot.
    void Reset();

    [[nodiscard]] bool Enabled() const { return enabled_; }
    // The slot of a command id, or null outside 0..21.
    [[nodiscard]] const Slot* Find(int32_t id) const;

private:
    std::array<Slot, kSlotCount> slots_{};
    bool enabled_ = false;
};

}  // namespace quadrel
