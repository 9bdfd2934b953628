#pragma once
// The engine's 256-entry grey-value ramp in x1024 fixed point (1024 = 1.0),
// rebuilt from the document's value window and factor and handed to the
// renderer's opacity table. All entries are 0 until the first Build.

#include <array>
#include <cstdint>

namespace quadrel {

class GrayMap {
public:
    // Entries 0 below low, a ramp from max(low, 0) to high that starts at 4 (1/255) and
    // climbs by factor/255 per entry, held at 1024 once it gets there, then a tail of the
    // last ramp entry but at least 102 (0.1) up to entry 255. The ramp and the tail stay within
    // the 256 entries whatever low and high are. The two middle values are unused (the
    // engine passes 0.0 and 1.0).
    void Build(int32_t low, int32_t high, double, double, double factor);
    // Copies the 256 entries; a null out is ignored.
    void CopyTo(int32_t* out) const;
    [[nodiscard]] const std::array<int32_t, 256>& Entries() const;

private:
    std::array<int32_t, 256> entries_{};
};

}  // namespace quadrel
