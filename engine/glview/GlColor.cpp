/*
 * Scales integer colour components to floats by one multiplication without clamping, so 128
 * becomes about 0.502.
 */
#include "engine/glview/GlColor.h"

namespace quadrel {

namespace {
constexpr float kByteToUnit = 0.003921569f;
}

void GlColor::SetRgb(int32_t r, int32_t g, int32_t b)
{
    red = static_cast<float>(r) * kByteToUnit;
    green = static_cast<float>(g) * kByteToUnit;
    blue = static_cast<float>(b) * kByteToUnit;
}

}  // namespace quadrel
