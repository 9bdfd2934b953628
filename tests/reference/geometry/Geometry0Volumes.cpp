/*
 * Builds the test inputs from a few acquisition fields, so the header bytes, voxel buffers and
 * reference inputs agree with each other. The line and frame tables come from those fields; the
 * reference's lookups are then built from the tables, while the header takes counts, offsets and
 * stride straight from the fields. Voxel buffers take their length from the same size formula that
 * the header records. The transforms are independent of any volume and place a view in model
 * space.
 */
#include "tests/reference/geometry/Geometry0Volumes.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "quadrel/msg3d.h"
#include "tests/reference/ReferenceTables.h"

namespace quadrel::geometry_test {

// The buffer gets its full size before the setters run, because they index into it without growing
// it. Later calls overwrite these defaults.
HeaderBuilder::HeaderBuilder() : bytes_(SCAN_INFO_BLOCK_BYTES, 0)
{
    Grid(1.0).Geometry(0.0).Sampling(40.0).DataCode(50.0);
}

// The offset counts bytes and must leave room for eight. Shifting the bits out one byte at a time
// gives little-endian order on any host: 1.0 puts 0xF0 at offset + 6 and 0x3F at offset + 7.
HeaderBuilder& HeaderBuilder::Set(size_t offset, double value)
{
    const auto bits = std::bit_cast<uint64_t>(value);
    for (size_t i = 0; i < sizeof(bits); ++i) {
        bytes_[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
    }
    return *this;
}

HeaderBuilder& HeaderBuilder::Dims(double nx, double ny, double nz)
{
    return Set(248, nx).Set(256, ny).Set(264, nz);
}

HeaderBuilder& HeaderBuilder::Counts(double frames, double lines, double samples)
{
    return Set(464, frames).Set(472, lines).Set(480, samples);
}

HeaderBuilder& HeaderBuilder::RadialOffsets(double first, double second)
{
    return Set(11120, first).Set(11128, second);
}

// The last frame counts only its own lines, so a stride wider than a frame would add no tail
// padding. The defaults give 20 x 2048 + 2048 = 43008 bytes.
size_t Geometry0Volume::VoxelBytes() const
{
    return static_cast<size_t>(frames - 1) * static_cast<size_t>(FrameStride()) +
           static_cast<size_t>(lines) * static_cast<size_t>(samples);
}

std::vector<double> Geometry0Volume::LineTable() const
{
    std::vector<double> table(static_cast<size_t>(lines));
    // Dividing by 2.0 keeps the half step for even counts: 32 lines run from -15.5 to 15.5.
    const double first = -(lines - 1) / 2.0;
    for (int32_t i = 0; i < lines; ++i) {
        table[static_cast<size_t>(i)] = first + i;
    }
    if (descending) {
        std::reverse(table.begin(), table.end());
    }
    return table;
}

std::vector<double> Geometry0Volume::FrameTable() const
{
    std::vector<double> table(static_cast<size_t>(frames));
    // The angles are symmetric about the middle: 21 frames of 0.02 around 1.0 run from 0.8 to 1.2.
    // With an even count the middle falls between two frames.
    const double first = middleAngle - frameStep * ((frames - 1) / 2.0);
    for (int32_t i = 0; i < frames; ++i) {
        table[static_cast<size_t>(i)] = first + frameStep * i;
    }
    return table;
}

std::vector<uint8_t> Geometry0Volume::Header(int32_t dataCode) const
{
    return HeaderBuilder()
        .DataCode(dataCode)
        .Sampling(sampling)
        .Dims(dims, dims, dims)
        .Counts(frames, lines, samples)
        .FrameStride(FrameStride())
        .RadialOffsets(radialOffset1, radialOffset2)
        .Set(INFO_VOXEL_COUNT, static_cast<double>(VoxelBytes()))
        .Bytes();
}

Geometry0Volume StandardVolume()
{
    return Geometry0Volume{};
}

Geometry0Volume DescendingVolume()
{
    Geometry0Volume volume;
    volume.descending = true;
    return volume;
}

ReferenceMappingInputs ReferenceInputsOf(const Geometry0Volume& volume)
{
    const std::vector<double> lines = volume.LineTable();
    ReferenceMappingInputs in;
    // The absolute value gives ascending and descending tables the same half span, 15.5 for 32
    // lines. The table must hold at least one line.
    in.halfLineSpan = static_cast<float>(std::fabs(lines.back() - lines.front()) / 2.0);
    in.modelExtent = volume.dims;
    in.lineCount = volume.lines;
    in.sampleCount = volume.samples;
    in.frameCount = volume.frames;
    in.frameStride = volume.FrameStride();
    in.radialOffset1 = static_cast<float>(volume.radialOffset1);
    in.radialOffset2 = static_cast<float>(volume.radialOffset2);
    in.lineLookup = reference::LineLookupByPosition(lines, volume.dims);
    in.frameLookup = reference::FrameLookupBySlope(volume.FrameTable());
    return in;
}

std::vector<uint8_t> ConstantVoxels(const Geometry0Volume& volume, uint8_t value)
{
    return std::vector<uint8_t>(volume.VoxelBytes(), value);
}

std::vector<uint8_t> VoxelsPerFrame(const Geometry0Volume& volume,
                                    const std::function<uint8_t(int32_t)>& value)
{
    std::vector<uint8_t> voxels(volume.VoxelBytes());
    for (size_t i = 0; i < voxels.size(); ++i) {
        // The callback runs once per voxel, not once per frame, so it must return the same value
        // each time it is given the same frame.
        voxels[i] = value(static_cast<int32_t>(i / static_cast<size_t>(volume.FrameStride())));
    }
    return voxels;
}

std::vector<uint8_t> RandomVoxels(const Geometry0Volume& volume, uint32_t seed)
{
    // The standard fixes this generator's output, so a seed gives the same bytes everywhere; each
    // voxel takes the top eight bits of one draw.
    std::mt19937 random(seed);
    std::vector<uint8_t> voxels(volume.VoxelBytes());
    for (auto& voxel : voxels) {
        voxel = static_cast<uint8_t>(random() >> 24);
    }
    return voxels;
}

Channels ConstantChannels(const Geometry0Volume& volume, uint8_t grey, uint8_t color,
                          uint8_t signedColor)
{
    return {ConstantVoxels(volume, grey), ConstantVoxels(volume, color),
            ConstantVoxels(volume, signedColor)};
}

ReferenceMatrix MakeTransform(const std::array<double, 3>& a, const std::array<double, 3>& b,
                         const std::array<double, 3>& c, const std::array<double, 3>& translation)
{
    ReferenceMatrix m{};
    for (size_t row = 0; row < 3; ++row) {
        // Axes fill columns and the translation fills the fourth, in row-major order.
        m[row * 4 + 0] = a[row];
        m[row * 4 + 1] = b[row];
        m[row * 4 + 2] = c[row];
        m[row * 4 + 3] = translation[row];
    }
    m[15] = 1.0;
    return m;
}

ReferenceMatrix AxisTransform(double ax, double by, double cz)
{
    return MakeTransform({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-ax, -by, cz});
}

ReferenceMatrix RandomTransform(std::mt19937& random, int32_t side)
{
    std::uniform_real_distribution<double> angle(-0.3, 0.3);
    std::uniform_real_distribution<double> scale(0.23, 0.61);
    std::uniform_real_distribution<double> shift(-3.3, 3.3);
    const double ax = angle(random);
    const double ay = angle(random);
    // Scaling by 40 / side keeps the view's extent independent of its pixel count: side times s
    // stays between 9.2 and 24.4 model units.
    const double s = scale(random) * 40.0 / side;
    const double cx = std::cos(ax);
    const double sx = std::sin(ax);
    const double cy = std::cos(ay);
    const double sy = std::sin(ay);
    // Rotation about Y then X, applied to scaled view axes centred on the view.
    const std::array<double, 3> a{cy * s, 0.0, -sy * s};
    const std::array<double, 3> b{sx * sy * s, cx * s, sx * cy * s};
    const std::array<double, 3> c{cx * sy * s, -sx * s, cx * cy * s};
    const double half = (side - 1) / 2.0;
    std::array<double, 3> t{};
    const std::array<double, 3> centre{shift(random), 40.0 * std::sin(0.03) + shift(random),
                                       40.0 + shift(random)};
    for (size_t i = 0; i < 3; ++i) {
        // Chooses the translation so that view point (half, half, half) lands on the drawn centre,
        // whatever the rotation and scale.
        t[i] = centre[i] - (a[i] + b[i] + c[i]) * half;
    }
    return MakeTransform(a, b, c, t);
}

}  // namespace quadrel::geometry_test
