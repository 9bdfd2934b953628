#pragma once
// Fixtures shared by the renderer tests: volume headers built in code, view
// transforms built through the view-matrix contract, a seeded byte source, and a
// Cartesian renderer that exposes its 3D images.

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/maths/ViewMatrix.h"
#include "engine/render/CartesianRenderer50.h"
#include "quadrel/msg3d.h"

namespace quadrel::render_test {

using Header = std::vector<uint8_t>;

// A zero header of SCAN_INFO_BLOCK_BYTES bytes.
Header MakeHeader();
void WriteDouble(Header& header, size_t offset, double value);

// Cartesian grey header: grid 0, geometry 0, data code 50, slice size at +11104 and the z
// extent at +264 (so the voxel count is sliceSize x zExtent).
Header MakeCartesianHeader(int32_t sliceSize, double zExtent);

// Acquisition-grid header: grid 1, the geometry and data codes, line count L, samples
// per line S, frame count F, frame stride, the two radii R0 and R1, sampling 41
// (mapped) or 40, and distinct values at the other fields the renderer copies
// (+11136 = 6.5, +11144 = 123456, +11152 = 7).
struct AcquisitionLayout {
    int32_t geometry = 1;
    int32_t dataCode = DATA_CODE_GREY;
    int32_t lines = 0;
    int32_t samples = 0;
    int32_t frames = 0;
    int32_t frameStride = 0;
    double radius0 = 0.0;
    double radius1 = 0.0;
    bool mapped = false;
};
Header MakeAcquisitionHeader(const AcquisitionLayout& layout);

// The 3D view transform: view (column, row, step) about the view centre of a width x
// height view (the contract's centre offsets), rotated by the three angles (degrees, x
// then y then z), scaled to `scale` voxels per view unit and moved to volume position
// `centre`.
ViewMatrix MakeViewTransform(const std::array<double, 3>& anglesDegrees, double scale,
                             const std::array<double, 3>& centre, int32_t width, int32_t height);

// Seeded bytes and integers from std::mt19937 with a mapping of our own.
class SeededSource {
public:
    explicit SeededSource(uint32_t seed) : engine_(seed) {}

    // Uniform in [low, high] (high - low below 2^32).
    int32_t Int(int32_t low, int32_t high);
    // Uniform in [low, high) with 2^-24 steps.
    double Real(double low, double high);
    uint8_t Byte() { return static_cast<uint8_t>(engine_() >> 24); }

private:
    std::mt19937 engine_;
};

// A render box for a width x height view whose rays cross the volume within
// `reach` steps of the view centre's step: any box (inverted and off-image ones
// included), a part of the view, or the whole view and depth.
RenderBox RandomViewBox(SeededSource& source, int32_t width, int32_t height, int32_t reach);

// A Cartesian renderer whose 3D images a test can fill and read directly.
class ExposedCartesianRenderer : public CartesianRenderer50 {
public:
    using CartesianRenderer50::CartesianRenderer50;

    [[nodiscard]] uint8_t* Primary() const { return Image(ImageSlot::ViewPrimary); }
    [[nodiscard]] uint8_t* Companion() const { return Image(ImageSlot::ViewCompanion); }
};

}  // namespace quadrel::render_test
