#pragma once
// Acquisition volumes of the geometry-0 tests, generated in code: a volume header
// builder, a small geometry-0 acquisition (and its descending copy), voxel
// buffers per channel and transforms with dyadic entries, with the reference's
// view of each acquisition.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "tests/reference/geometry/Geometry0Reference.h"

namespace quadrel::geometry_test {

// A 16,384-byte volume header, little-endian doubles at their byte offsets. Starts
// as an acquisition header: grid 1, geometry 0, sampling 40, data code 50.
class HeaderBuilder {
public:
    HeaderBuilder();

    HeaderBuilder& Set(size_t offset, double value);
    HeaderBuilder& Grid(double flag) { return Set(8, flag); }
    HeaderBuilder& Geometry(double code) { return Set(16, code); }
    HeaderBuilder& Sampling(double kind) { return Set(24, kind); }
    HeaderBuilder& DataCode(double code) { return Set(32, code); }
    HeaderBuilder& Dims(double nx, double ny, double nz);
    HeaderBuilder& Counts(double frames, double lines, double samples);
    HeaderBuilder& FrameStride(double stride) { return Set(11104, stride); }
    HeaderBuilder& RadialOffsets(double first, double second);

    [[nodiscard]] const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// A geometry-0 acquisition: `lines` lines at unit spacing centred on 0, `frames`
// frames `frameStep` radians apart around `middleAngle`, `samples` samples per
// line starting at radius radialOffset1 + radialOffset2, model dimensions `dims`.
struct Geometry0Volume {
    int32_t lines = 32;
    int32_t frames = 21;
    int32_t samples = 64;
    double frameStep = 0.02;
    double middleAngle = 1.0;
    double radialOffset1 = 2.0;
    double radialOffset2 = 8.0;
    int32_t dims = 64;
    bool descending = false;
    // 40 direct sampling, 41 through sample maps.
    double sampling = 40.0;

    [[nodiscard]] int32_t FrameStride() const { return lines * samples; }
    // Bytes of a voxel buffer: (frames - 1) x stride + lines x samples.
    [[nodiscard]] size_t VoxelBytes() const;
    [[nodiscard]] std::vector<double> LineTable() const;
    [[nodiscard]] std::vector<double> FrameTable() const;
    [[nodiscard]] std::vector<uint8_t> Header(int32_t dataCode) const;
};

// The standard fixture volume and its copy with descending line positions.
[[nodiscard]] Geometry0Volume StandardVolume();
[[nodiscard]] Geometry0Volume DescendingVolume();

// The mapping inputs of `volume` for the reference, its lookups built from the
// volume's tables.
[[nodiscard]] ReferenceMappingInputs ReferenceInputsOf(const Geometry0Volume& volume);

// Voxel buffers of a volume.
[[nodiscard]] std::vector<uint8_t> ConstantVoxels(const Geometry0Volume& volume, uint8_t value);
// Every voxel of frame f holds value(f).
[[nodiscard]] std::vector<uint8_t> VoxelsPerFrame(const Geometry0Volume& volume,
                                                  const std::function<uint8_t(int32_t)>& value);
[[nodiscard]] std::vector<uint8_t> RandomVoxels(const Geometry0Volume& volume, uint32_t seed);

// Channels of a fixture volume; a null channel is not handed to the renderer.
struct Channels {
    std::vector<uint8_t> grey;
    std::vector<uint8_t> color;
    std::vector<uint8_t> signedColor;
};
[[nodiscard]] Channels ConstantChannels(const Geometry0Volume& volume, uint8_t grey, uint8_t color,
                                        uint8_t signedColor);

// A transform with the given columns (a, b, c axes and the translation), rows 0-2.
[[nodiscard]] ReferenceMatrix MakeTransform(const std::array<double, 3>& a,
                                       const std::array<double, 3>& b,
                                       const std::array<double, 3>& c,
                                       const std::array<double, 3>& translation);
// View (a, b, c) -> model (X = a - ax, Y = b - by, Z = c + cz): a plane through the
// middle frame with dyadic entries.
[[nodiscard]] ReferenceMatrix AxisTransform(double ax, double by, double cz);
// A seeded transform of rotation, non-dyadic scale and translation that keeps a
// square view of `side` pixels mostly inside the fixture volume.
[[nodiscard]] ReferenceMatrix RandomTransform(std::mt19937& random, int32_t side);

}  // namespace quadrel::geometry_test
