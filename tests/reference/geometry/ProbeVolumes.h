#pragma once
// Acquisition volumes of the geometry 1-4 tests, generated in code: an
// acquisition with an odd line count whose middle line lies at pi/2 (geometries
// 1, 2, 4) or at lateral position 0 (geometry 3), frames centred on angle 0 (1, 4)
// or one unit apart (2, 3), transforms that look at its middle, and the
// reference's view of each acquisition.

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/reference/geometry/Geometry0Volumes.h"
#include "tests/reference/geometry/ProbeReference.h"

namespace quadrel::geometry_test {

struct ProbeVolume {
    int32_t geometry = 1;
    int32_t lines = 31;
    int32_t frames = 21;
    int32_t samples = 48;
    // Radians between lines (1, 2, 4) and between frames (1, 4).
    double lineStep = 0.02;
    double frameStep = 0.02;
    double frameRadius = 4.0;
    double lineRadius = 6.0;
    int32_t dims = 64;
    // 40 direct sampling, 41 through sample maps.
    double sampling = 40.0;

    [[nodiscard]] int32_t FrameStride() const { return lines * samples; }
    [[nodiscard]] size_t VoxelBytes() const;
    [[nodiscard]] std::vector<double> LineTable() const;
    [[nodiscard]] std::vector<double> FrameTable() const;
    [[nodiscard]] std::vector<uint8_t> Header(int32_t dataCode) const;
    // Z of the middle of the sample range along the middle line.
    [[nodiscard]] double MiddleDepth() const;
};

[[nodiscard]] ProbeVolume StandardProbeVolume(int32_t geometry);

// The reference inputs of `volume`, its lookups built from the volume's tables.
[[nodiscard]] ProbeReferenceInputs ProbeInputsOf(const ProbeVolume& volume);

// A seeded rotation and scale about the volume's middle that keeps a square view
// of `side` pixels mostly inside the acquisition.
[[nodiscard]] ReferenceMatrix RandomProbeTransform(std::mt19937& random, int32_t side,
                                              const ProbeVolume& volume);

// `count` seeded bytes below `modulo`.
[[nodiscard]] std::vector<uint8_t> RandomBytes(size_t count, std::mt19937& random,
                                               uint32_t modulo = 256);

// Column k of a transform's first three rows in single precision.
[[nodiscard]] ReferenceVec ReferenceColumn(const ReferenceMatrix& matrix, int k);

}  // namespace quadrel::geometry_test
