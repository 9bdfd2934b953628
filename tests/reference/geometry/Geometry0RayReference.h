#pragma once
// A plain scalar reference of the grey 3D view of the geometry-0 family, written
// pixel by pixel and sample by sample from the ray rules, with its own curves,
// attenuation table and preview fill.

#include <array>
#include <cstdint>

#include <array>
#include "tests/reference/geometry/Geometry0Reference.h"

namespace quadrel::geometry_test {

struct ReferenceRayInputs {
    const uint8_t* grey = nullptr;
    const uint8_t* extra = nullptr;
    ReferenceMatrix matrix{};
    int32_t x0 = 0, y0 = 0, z0 = 0, x1 = -1, y1 = -1, z1 = -1;
    int32_t width = 0;
    int32_t height = 0;
    // The grey opacity ramp the renderer was given.
    std::array<int32_t, 256> opacity{};
    double opacityThreshold = 0.0;
};

// Renders grey mode `mode` (0..17) into primary and companion (width x height each).
void ReferenceRayView(const ReferenceMappingInputs& mapping, const ReferenceRayInputs& in,
                      int mode, bool preview, uint8_t* primary, uint8_t* companion);

}  // namespace quadrel::geometry_test
