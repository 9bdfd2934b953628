/*
 * Keeps the values of the view's commands in an array indexed by command id. ApplyCommand writes a
 * slot and Find lets callers read it; a changed flag stays set until Reset, or until a replacing
 * command arrives while the list is disabled.
 */
#include "viewer/view/TVSMCommandListManager.h"

#include <cstddef>

namespace quadrel {

namespace {

// Two's-complement wrap-around, as the accumulating commands always had,
// without signed overflow.
int32_t WrappingAdd(int32_t left, int32_t right)
{
    // Unsigned addition is defined modulo 2^32, so 2147483647 + 1 gives -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(left) + static_cast<uint32_t>(right));
}

}  // namespace

TVSMCommandListManager::TVSMCommandListManager()
{
    Reset();
}

void TVSMCommandListManager::ApplyCommand(int32_t id, int32_t a, int32_t b)
{
    if (id < 0 || id >= kSlotCount) {
        return;
    }
    Slot& slot = slots_[static_cast<size_t>(id)];
    // These ids ignore enabled_: (3, 0) followed by (4, 1) leaves (7, 1) in the slot.
    if (id >= 2 && id <= 4) {
        slot.a = WrappingAdd(slot.a, a);
        slot.b = WrappingAdd(slot.b, b);
        slot.changed = true;
    } else if (enabled_) {
        slot.a = a;
        slot.b = b;
        slot.changed = true;
    } else {
        slot.a = 0;
        slot.b = 0;
        slot.changed = false;
    }
}

void TVSMCommandListManager::SetEnabled(bool enabled)
{
    // Slots already filled stay as they are; the switch takes effect at the next ApplyCommand.
    enabled_ = enabled;
}

void TVSMCommandListManager::Reset()
{
    // Also gives each slot its id, which would otherwise be 0 everywhere.
    for (size_t index = 0; index < slots_.size(); ++index) {
        slots_[index] = Slot{static_cast<int32_t>(index), 0, 0, false};
    }
}

const TVSMCommandListManager::Slot* TVSMCommandListManager::Find(int32_t id) const
{
    if (id < 0 || id >= kSlotCount) {
        return nullptr;
    }
    return &slots_[static_cast<size_t>(id)];
}

}  // namespace quadrel
