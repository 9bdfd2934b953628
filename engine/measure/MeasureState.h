#pragma once
// What the scene, the manager and the contour model share about a
// measurement: the set record (state 161 to 164 and the two values) and the
// three result flags.

#include <array>
#include <cstdint>

#include "quadrel/msg3d.h"

namespace quadrel {

// [0] the 3D model has been built; [1] the first contour set holds a valid result;
// [2] the second contour set does.
using ResultFlags = std::array<uint8_t, 3>;
inline constexpr size_t kModelBuiltFlag = 0;
inline constexpr size_t kFirstResultFlag = 1;
inline constexpr size_t kSecondResultFlag = 2;

// Whether a state measures the first (161, 163) or the second (162, 163) set.
[[nodiscard]] constexpr bool MeasuresFirstSet(int32_t state)
{
    return state == SCENE_STATE_FIRST || state == SCENE_STATE_BOTH;
}
[[nodiscard]] constexpr bool MeasuresSecondSet(int32_t state)
{
    return state == SCENE_STATE_SECOND || state == SCENE_STATE_BOTH;
}
[[nodiscard]] constexpr bool IsMeasureState(int32_t state)
{
    return state >= SCENE_STATE_FIRST && state <= SCENE_STATE_NONE;
}

}  // namespace quadrel
