/*
 * Describes small synthetic acquisitions and derives from one ProbeVolume the header bytes, the
 * line and frame tables, and the inputs of the reference mapping. Since all of them come from the
 * same fields, a test should change the ProbeVolume first and derive afterwards. The random
 * helpers draw from the caller's generator, so their results depend on the order of calls as well
 * as on the seed.
 */
#include "tests/reference/geometry/ProbeVolumes.h"

#include <cmath>
#include <numbers>

#include "quadrel/msg3d.h"
#include "tests/reference/ReferenceTables.h"

namespace quadrel::geometry_test {

size_t ProbeVolume::VoxelBytes() const
{
    // Widened before the product; the standard volume has 21 * 31 * 48 = 31248 bytes.
    return static_cast<size_t>(frames) * static_cast<size_t>(FrameStride());
}

std::vector<double> ProbeVolume::LineTable() const
{
    std::vector<double> table(static_cast<size_t>(lines));
    const int32_t middle = lines / 2;
    for (int32_t i = 0; i < lines; ++i) {
        // With 31 lines, entry 15 is the middle one. Geometry 3 then runs from -15 to 15 and
        // ignores lineStep; the others run from pi/2 - 0.3 to pi/2 + 0.3.
        table[static_cast<size_t>(i)] = geometry == 3
                                            ? static_cast<double>(i - middle)
                                            : std::numbers::pi / 2.0 + (i - middle) * lineStep;
    }
    return table;
}

std::vector<double> ProbeVolume::FrameTable() const
{
    std::vector<double> table(static_cast<size_t>(frames));
    const int32_t middle = frames / 2;
    for (int32_t i = 0; i < frames; ++i) {
        table[static_cast<size_t>(i)] = (i - middle) * frameStep;
    }
    return table;
}

std::vector<uint8_t> ProbeVolume::Header(int32_t dataCode) const
{
    return HeaderBuilder()
        .Geometry(geometry)
        .Sampling(sampling)
        .DataCode(dataCode)
        .Dims(dims, dims, dims)
        .Counts(frames, lines, samples)
        .FrameStride(FrameStride())
        .RadialOffsets(frameRadius, lineRadius)
        .Set(INFO_VOXEL_COUNT, static_cast<double>(VoxelBytes()))
        .Bytes();
}

// At x = y = 0 the mapping subtracts these same radii from z. With the defaults, geometry 1 gives
// 4 + 6 + 24 = 34, which maps back to sample 24 of 48.
double ProbeVolume::MiddleDepth() const
{
    const double radii = geometry == 1 || geometry == 4 ? frameRadius + lineRadius : lineRadius;
    return radii + samples * 0.5;
}

ProbeVolume StandardProbeVolume(int32_t geometry)
{
    ProbeVolume volume;
    volume.geometry = geometry;
    // ParallelFrames takes y + dims / 2 directly as the frame position, so dims has to equal the
    // frame count for the frames to span the extent.
    if (geometry == 2 || geometry == 3) {
        // Frames one unit apart fill the Y extent.
        volume.dims = volume.frames;
    }
    return volume;
}

ProbeReferenceInputs ProbeInputsOf(const ProbeVolume& volume)
{
    ProbeReferenceInputs in;
    in.geometry = volume.geometry;
    in.frameRadius = static_cast<float>(volume.frameRadius);
    in.lineRadius = static_cast<float>(volume.lineRadius);
    in.halfExtentY = static_cast<float>(volume.dims) * 0.5f;
    in.largestExtent = volume.dims;
    // Half the line span as the largest extent less the part of it the lines leave.
    const std::vector<double> lines = volume.LineTable();
    const double largest = volume.dims;
    in.halfLineSpan = static_cast<float>(
        largest * 0.5 - (largest - std::fabs(lines.back() - lines.front())) * 0.5);
    in.lineCount = volume.lines;
    in.sampleCount = volume.samples;
    in.frameCount = volume.frames;
    in.frameStride = volume.FrameStride();
    in.lineLookup = volume.geometry == 3 ? reference::LineLookupByPosition(lines, volume.dims)
                                         : reference::LineLookupBySlope(lines);
    // Geometries 2 and 3 leave frameLookup empty, as their mapping never indexes it.
    if (volume.geometry == 1 || volume.geometry == 4) {
        in.frameLookup = reference::FrameLookupBySlope(volume.FrameTable());
    }
    return in;
}

ReferenceMatrix RandomProbeTransform(std::mt19937& random, int32_t side, const ProbeVolume& volume)
{
    std::uniform_real_distribution<double> angle(-0.4, 0.4);
    std::uniform_real_distribution<double> scale(0.5, 1.1);
    // The angle is drawn before the scale; swapping the draws would change the transform that a
    // seed yields.
    const double a = angle(random);
    // Dividing by side keeps the covered model width the same for every view size: about 6 to 13
    // units, or 15 to 33 for geometry 3. side must not be zero.
    const double s = scale(random) * (volume.geometry == 3 ? 30.0 : 12.0) / side;
    const double c = std::cos(a);
    const double n = std::sin(a);
    const double h = (side - 1) * 0.5;
    // Model = R (view - centre) s + (0, 0, middle depth), R a turn about Y.
    const std::array<double, 3> ax{c * s, 0.0, -n * s};
    const std::array<double, 3> bx{0.0, s * 0.6, 0.0};
    const std::array<double, 3> cx{n * s * 2.5, 0.0, c * s * 2.5};
    // The translation sends the view's centre, (h, h, h), to (0, 0, MiddleDepth()).
    const std::array<double, 3> t{-(ax[0] + bx[0] + cx[0]) * h, -(ax[1] + bx[1] + cx[1]) * h,
                                  volume.MiddleDepth() - (ax[2] + bx[2] + cx[2]) * h};
    return MakeTransform(ax, bx, cx, t);
}

std::vector<uint8_t> RandomBytes(size_t count, std::mt19937& random, uint32_t modulo)
{
    std::vector<uint8_t> bytes(count);
    for (auto& b : bytes) {
        // Raw mt19937 draws are fixed by the standard, so a seed gives the same bytes everywhere.
        // modulo must not be zero.
        b = static_cast<uint8_t>((random() >> 8) % modulo);
    }
    return bytes;
}

ReferenceVec ReferenceColumn(const ReferenceMatrix& matrix, int k)
{
    // The matrix is read row by row, four entries to a row, so k = 3 is the translation.
    return {static_cast<float>(matrix[k]), static_cast<float>(matrix[4 + k]),
            static_cast<float>(matrix[8 + k])};
}

}  // namespace quadrel::geometry_test
