/*
 * Builds the inputs of the renderer tests: header blocks, view matrices and repeatable random
 * values. Both header builders start from a zeroed block and store their fields as doubles, so a
 * field they leave out reads as 0.0. The random box takes its numbers from the caller's source, so
 * the count and order of draws in one helper shift all later values from that source.
 */
#include "tests/engine/render/RenderTestSupport.h"

#include <bit>

#include "engine/maths/Transform3D.h"

namespace quadrel::render_test {

Header MakeHeader()
{
    return Header(SCAN_INFO_BLOCK_BYTES, 0);
}

// Stores the least significant byte first whatever the host's byte order: 1.0 puts 0xF0 at offset
// + 6 and 0x3F at offset + 7. All eight bytes must lie inside the header.
void WriteDouble(Header& header, size_t offset, double value)
{
    const auto bits = std::bit_cast<uint64_t>(value);
    for (size_t i = 0; i < 8; ++i) {
        header[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
    }
}

Header MakeCartesianHeader(int32_t sliceSize, double zExtent)
{
    Header header = MakeHeader();
    WriteDouble(header, INFO_GRID_FLAG, 0.0);
    WriteDouble(header, INFO_GEOMETRY_CODE, 0.0);
    WriteDouble(header, INFO_SAMPLING_KIND, SAMPLING_MAPPED_EACH);
    WriteDouble(header, INFO_DATA_CODE, DATA_CODE_GREY);
    WriteDouble(header, INFO_EXTENT_Z, zExtent);
    WriteDouble(header, INFO_SLICE_BYTES, sliceSize);
    return header;
}

Header MakeAcquisitionHeader(const AcquisitionLayout& layout)
{
    Header header = MakeHeader();
    WriteDouble(header, INFO_GRID_FLAG, 1.0);
    WriteDouble(header, INFO_GEOMETRY_CODE, layout.geometry);
    WriteDouble(header, INFO_SAMPLING_KIND,
                layout.mapped ? SAMPLING_PRECOMPUTED : SAMPLING_MAPPED_EACH);
    WriteDouble(header, INFO_DATA_CODE, layout.dataCode);
    WriteDouble(header, INFO_LINE_COUNT, layout.lines);
    WriteDouble(header, INFO_SAMPLES_PER_LINE, layout.samples);
    WriteDouble(header, INFO_FRAME_COUNT, layout.frames);
    WriteDouble(header, INFO_SLICE_BYTES, layout.frameStride);
    WriteDouble(header, 11120, layout.radius0);
    WriteDouble(header, 11128, layout.radius1);
    WriteDouble(header, 11136, 6.5);
    WriteDouble(header, INFO_VOXEL_COUNT, 123456.0);
    WriteDouble(header, 11152, 7.0);
    return header;
}

// The steps act on a view point in reverse order of the calls: the offsets are subtracted first
// and the centre is added last, so the point at the offsets lands exactly on `centre`.
ViewMatrix MakeViewTransform(const std::array<double, 3>& anglesDegrees, double scale,
                             const std::array<double, 3>& centre, int32_t width, int32_t height)
{
    const auto offsets = CentreOffsets(kVolumeView, false, width, height).value();
    Transform3D transform;
    transform.Translate(centre[0], centre[1], centre[2]);
    static_cast<void>(transform.Rotate(anglesDegrees[0], anglesDegrees[1], anglesDegrees[2]));
    static_cast<void>(transform.Scale(scale, scale, scale));
    transform.Translate(-offsets[0], -offsets[1], -offsets[2]);
    ViewMatrix matrix{};
    transform.GetMatrix(matrix);
    return matrix;
}

int32_t SeededSource::Int(int32_t low, int32_t high)
{
    // Widening before the subtraction keeps the full int32 range from overflowing. Int(-3, 5) has
    // a span of 9, so remainders 0 to 8 give -3 to 5.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1;
    return static_cast<int32_t>(low + static_cast<int64_t>(engine_() % span));
}

double SeededSource::Real(double low, double high)
{
    // The shift leaves 24 bits, at most 16777215, so the fraction stays below 1.
    return low + (high - low) * static_cast<double>(engine_() >> 8) / 16777216.0;
}

RenderBox RandomViewBox(SeededSource& source, int32_t width, int32_t height, int32_t reach)
{
    const int32_t middle = (height - 1) / 2;
    switch (source.Int(0, 3)) {
        case 0: {
            const auto bound = [&](int32_t size) { return source.Int(-3, size + 2); };
            // Braces evaluate left to right, which fixes the draw order. Negative depth draws can
            // put the near step behind the far one.
            return {bound(width), bound(height), middle - source.Int(-5, reach),
                    bound(width), bound(height), middle + source.Int(-5, reach)};
        }
        // The first corner is drawn beforehand because it is the lower limit for the second, so
        // this box is never inverted.
        case 1: {
            const int32_t x0 = source.Int(-2, width - 1);
            const int32_t y0 = source.Int(-2, height - 1);
            return {x0,
                    y0,
                    middle - source.Int(0, reach),
                    source.Int(x0, width + 2),
                    source.Int(y0, height + 2),
                    middle + source.Int(0, reach)};
        }
        // Draws 2 and 3 both land here, giving the whole view half the cases.
        default:
            return {0, 0, middle - reach - 2, width - 1, height - 1, middle + reach + 2};
    }
}

}  // namespace quadrel::render_test
