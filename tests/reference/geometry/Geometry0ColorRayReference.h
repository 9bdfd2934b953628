#pragma once
// A plain scalar reference of the two-channel 3D view of the geometry-0 family
// (modes 20-22 and 25-29, data codes 51 and 52), written pixel by pixel and sample
// by sample from the ray rules: its own mode table, compositing, early end, signed
// sides and half encoding, with its own curves, depth and opacity tables and
// preview fill.

#include <array>
#include <cstdint>

#include <array>
#include "tests/reference/geometry/Geometry0Reference.h"

namespace quadrel::geometry_test {

struct ReferenceColorInputs {
    const uint8_t* grey = nullptr;
    const uint8_t* color = nullptr;
    const uint8_t* signedColor = nullptr;
    ReferenceMatrix matrix{};
    int32_t x0 = 0, y0 = 0, z0 = 0, x1 = -1, y1 = -1, z1 = -1;
    int32_t width = 0;
    int32_t height = 0;
    // The grey opacity ramp the renderer was given (code 51, modes 20-22).
    std::array<int32_t, 256> opacity{};
    int32_t lowThreshold = 2;
    int32_t userStart = 0;
    double userExponent = 1.0;
    // The end of the colour opacity range the renderer was given.
    int32_t colorRangeEnd = 255;
};

// Renders `mode` of data code 51 or 52 into images (primary, companion, colour
// primary, colour companion; the colour pair only in modes 25-29), including the
// preview fill.
void ReferenceColorView(const ReferenceMappingInputs& mapping, const ReferenceColorInputs& in,
                        int dataCode, int mode, bool preview,
                        const std::array<uint8_t*, 4>& images);

}  // namespace quadrel::geometry_test
