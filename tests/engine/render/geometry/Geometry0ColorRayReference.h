#pragma once
// A plain scalar reference of the two-channel 3D view of the geometry-0 family
// (modes 20-22 and 25-29, data codes 51 and 52), written pixel by pixel and sample
// by sample from the ray rules: its own mode table, compositing, early end, signed
// sides and half encoding. It shares no code with the ray engine beyond the table
// builders (curves, depth and opacity tables) and the preview fill.

#include <array>
#include <cstdint>
#include <functional>

#include "engine/maths/ViewMatrix.h"
#include "tests/engine/render/geometry/Geometry0Reference.h"

namespace quadrel::geometry_test {

struct ReferenceColorInputs {
    const uint8_t* grey = nullptr;
    const uint8_t* color = nullptr;
    const uint8_t* signedColor = nullptr;
    ViewMatrix matrix{};
    int32_t x0 = 0, y0 = 0, z0 = 0, x1 = -1, y1 = -1, z1 = -1;
    int32_t width = 0;
    int32_t height = 0;
    // The renderer's opacity table (code 51, modes 20-22).
    const int32_t* opacity = nullptr;
    int32_t lowThreshold = 2;
    int32_t userStart = 0;
    double userExponent = 1.0;
    // Builds a 256-entry opacity table from a start and an exponent, signed or
    // plain (the renderer's builders).
    std::function<void(int32_t start, double exponent, bool signedTable, int32_t* out)> buildTable;
};

// Renders `mode` of data code 51 or 52 into images (primary, companion, colour
// primary, colour companion; the colour pair only in modes 25-29), including the
// preview fill.
void ReferenceColorView(const ReferenceMappingInputs& mapping, const ReferenceColorInputs& in,
                        int dataCode, int mode, bool preview,
                        const std::array<uint8_t*, 4>& images);

}  // namespace quadrel::geometry_test
