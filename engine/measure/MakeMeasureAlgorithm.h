#pragma once
// The algorithm of each measurement type: one row per type 1 to 7.

#include <cstdint>
#include <memory>

#include "engine/measure/MeasureAlgorithm.h"

namespace quadrel {

// A new algorithm of the type, or null for a type outside 1 to 7.
[[nodiscard]] std::unique_ptr<MeasureAlgorithm> MakeMeasureAlgorithm(int32_t type);

}  // namespace quadrel
