#pragma once
// A plain scalar reference of the 3D views of the geometry 1-4 families, written
// pixel by pixel and sample by sample from the ray rules on the scalar probe
// mapping reference: grey modes 0-17 and the two-channel modes 20-22 and 25-29 of
// data codes 51 and 52, with its own curves, opacity ramps and preview fill.

#include <array>
#include <cstdint>

#include <array>
#include "tests/reference/geometry/ProbeReference.h"

namespace quadrel::geometry_test {

// 14: geometries 1 and 4; 23: geometries 2 and 3.
enum class ProbeFamily { G14, G23 };

struct ProbeRayInputs {
    ProbeFamily family = ProbeFamily::G14;
    const uint8_t* grey = nullptr;
    const uint8_t* extra = nullptr;
    const uint8_t* color = nullptr;
    const uint8_t* signedColor = nullptr;
    // Voxels of one volume (bound of the preview quick tests).
    int64_t volumeBytes = 0;
    ReferenceMatrix matrix{};
    int32_t x0 = 0, y0 = 0, z0 = 0, x1 = -1, y1 = -1, z1 = -1;
    int32_t width = 0;
    int32_t height = 0;
    // The grey opacity ramp the renderer was given.
    std::array<int32_t, 256> opacity{};
    double opacityFloor = 0.0;
    int32_t sampleThreshold = 2;
    // Two-channel modes: the colour opacity range and exponent the renderer was
    // given, from which each mode builds its grey and colour opacity ramps.
    int32_t colorRangeStart = 0;
    int32_t colorRangeEnd = 255;
    double colorExponent = 1.0;
};

// Grey mode `mode` (0..17) into primary and companion (width x height each).
void ReferenceProbeGreyView(const ProbeReferenceInputs& mapping, const ProbeRayInputs& in,
                            int mode, bool preview, uint8_t* primary, uint8_t* companion);

// Two-channel mode `mode` (20-22, 25-29) of data code 51 or 52 into images
// (primary, companion, colour, colour companion; the colour pair only for 25-29).
void ReferenceProbeColorView(const ProbeReferenceInputs& mapping, const ProbeRayInputs& in,
                             int dataCode, int mode, bool preview,
                             const std::array<uint8_t*, 4>& images);

}  // namespace quadrel::geometry_test
