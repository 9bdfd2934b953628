#pragma once
// The axis letter of the automatic outlines from the set-up's orientation pair:
// 'X' (scan along the middle row) for the first code 131074, else 'Y'.

#include "engine/measure/MeasureSetup.h"

namespace quadrel {

inline constexpr int32_t kRowOrientationCode = 131074;

[[nodiscard]] inline char MeasureAxis(const OrientationPair& orientation)
{
    return orientation.First == kRowOrientationCode ? 'X' : 'Y';
}

}  // namespace quadrel
