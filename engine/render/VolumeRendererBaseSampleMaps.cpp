// VolumeRendererBase: the volume and plane sample maps of mapped-sampling
// volumes. Every position is converted to the acquisition grid once, in single
// precision, into 12.4 table positions and an 8-byte entry.

#include <cmath>
#include <cstdlib>

#include "engine/render/NumericsToolkit.h"
#include "engine/render/VolumeRendererBase.h"

namespace quadrel {

namespace {

// The transform taken as f32: element [row][column], rows 0-2, column 3 the
// translation.
struct SingleTransform {
    float m[3][4];

    explicit SingleTransform(const ViewMatrix& transform)
    {
        // The source matrix is stored row by row, four values to a row; its fourth row is not
        // read.
        for (size_t row = 0; row < 3; ++row) {
            for (size_t column = 0; column < 4; ++column) {
                m[row][column] = static_cast<float>(transform[row * 4 + column]);
            }
        }
    }
};

bool KnownGeometry(int32_t code)
{
    // Code 0 selects the geometry 0 mapping. Codes 1 to 4 share the probe mapping, where code 1
    // has its own sample formula in MapPoint.
    return code >= 0 && code <= 4;
}

}  // namespace

uint32_t VolumeRendererBase::BuildVolumeSampleMap(uint8_t reallocate)
{
    if (!mappedSampling_) {
        return ERR_OK;
    }
    if (!KnownGeometry(geometryCode_)) {
        return ERR_UNKNOWN_GEOMETRY;
    }
    // Both box ends are included, so 0 to 255 gives 256 positions. The subtraction is done in 64
    // bits because the difference of two int32 values can exceed 32 bits.
    const int64_t dx = int64_t{renderBox_.x1} - renderBox_.x0 + 1;
    const int64_t dy = int64_t{renderBox_.y1} - renderBox_.y0 + 1;
    const int64_t dz = int64_t{renderBox_.z1} - renderBox_.z0 + 1;
    if (dx < 1 || dy < 1 || dz < 1) {
        return ERR_BAD_SIZE;
    }
    // The order of these tests matters: each factor is bounded before it is multiplied, so an
    // oversized box is refused before the full product is formed.
    if (dx > kMaxVolumeSampleMapEntries || dy > kMaxVolumeSampleMapEntries ||
        dz > kMaxVolumeSampleMapEntries || dx * dy > kMaxVolumeSampleMapEntries ||
        dx * dy * dz > kMaxVolumeSampleMapEntries) {
        return ERR_OUT_OF_RANGE;
    }
    const auto entries = static_cast<size_t>(dx * dy * dz);
    // A box of another size needs a map of its own size; the flag only forces it.
    const bool resized =
        volumeSampleMap_.Entries() != nullptr && volumeSampleMap_.EntryCount() != entries;
    // A map that has no entries yet does not count as resized. It has to be requested with
    // reallocate equal to 1, or the call ends in ERR_NULL_OBJECT below.
    if (reallocate == 1 || resized) {
        // The recorded box is cleared before allocating, so a failed allocation cannot leave it
        // describing entries that are gone.
        mappedBox_ = RenderBox{};
        if (!volumeSampleMap_.Allocate(entries)) {
            return ERR_NULL_OBJECT;
        }
    }
    if (volumeSampleMap_.Entries() == nullptr) {
        return ERR_NULL_OBJECT;
    }
    // This comes after the last refusal, so a call rejected above keeps the view images.
    ClearViewImages();
    const uint32_t filled =
        geometryCode_ == 0 ? FillVolumeSampleMapGeometry0() : FillVolumeSampleMapProbe();
    // mappedBox_ names the box the entries were computed for, and stays empty unless the fill
    // succeeded.
    mappedBox_ = filled == ERR_OK ? renderBox_ : RenderBox{};
    return filled;
}

uint32_t VolumeRendererBase::BuildPlaneSampleMap(int16_t planeId, float depth)
{
    if (!mappedSampling_) {
        return ERR_OK;
    }
    if (planeId < PLANE_A || planeId > PLANE_C) {
        return ERR_BAD_INDEX;
    }
    // Plane maps are not allocated here; the plane's map must already exist.
    if (!planeSampleMaps_[static_cast<size_t>(planeId - PLANE_A)]) {
        return ERR_NULL_OBJECT;
    }
    if (!KnownGeometry(geometryCode_)) {
        return ERR_UNKNOWN_GEOMETRY;
    }
    const auto index = static_cast<size_t>(planeId - PLANE_A);
    const uint32_t filled = geometryCode_ == 0 ? FillPlaneSampleMapGeometry0(planeId, depth)
                                               : FillPlaneSampleMapProbe(planeId, depth);
    // Records the image size the map was filled for, because entries are laid out by image width
    // and mean nothing at another size. A failed fill records an empty size.
    mappedPlaneSizes_[index] = filled == ERR_OK
                                   ? MappedPlaneSize{planes_[index].imageWidth,
                                                     planes_[index].imageHeight}
                                   : MappedPlaneSize{};
    return filled;
}

void VolumeRendererBase::FreeSampleMaps()
{
    // The recorded box and plane sizes are cleared along with the maps, so none of them describes
    // a map that no longer exists.
    volumeSampleMap_.Free();
    mappedBox_ = RenderBox{};
    mappedPlaneSizes_ = {};
    for (auto& map : planeSampleMaps_) {
        map.reset();
    }
}

uint32_t VolumeRendererBase::FillVolumeSampleMapProbe()
{
    return FillVolumeSampleMap(false);
}

uint32_t VolumeRendererBase::FillVolumeSampleMapGeometry0()
{
    return FillVolumeSampleMap(true);
}

uint32_t VolumeRendererBase::FillPlaneSampleMapProbe(int16_t planeId, float depth)
{
    return FillPlaneSampleMap(planeId, depth, false);
}

uint32_t VolumeRendererBase::FillPlaneSampleMapGeometry0(int16_t planeId, float depth)
{
    return FillPlaneSampleMap(planeId, depth, true);
}

// Entries are written in sequence with z fastest, then x, then y. With 200 columns and 100 z
// positions, one x step is 100 entries and one y step 20000. Nothing is bounds-checked here: the
// map must hold exactly the render box, which BuildVolumeSampleMap ensures.
uint32_t VolumeRendererBase::FillVolumeSampleMap(bool geometry0)
{
    // The probe's volume map leaves out the last three frames, geometry 0's the last.
    const int32_t frameLimit = geometry0 ? frameCount_ - 1 : frameCount_ - 3;
    const float halfSpan = geometry0 ? HalfLineSpan() : 0.0f;
    const SingleTransform t(transform_);
    SampleMapEntry* entry = volumeSampleMap_.Entries();
    // The 64-bit counters let the inclusive loops end even when a box limit is the largest int32
    // value.
    for (int64_t y = renderBox_.y0; y <= renderBox_.y1; ++y) {
        for (int64_t x = renderBox_.x0; x <= renderBox_.x1; ++x) {
            for (int64_t z = renderBox_.z0; z <= renderBox_.z1; ++z) {
                const auto fx = static_cast<float>(x);
                const auto fy = static_cast<float>(y);
                const auto fz = static_cast<float>(z);
                float p[3];
                for (size_t i = 0; i < 3; ++i) {
                    p[i] = t.m[i][0] * fx + t.m[i][1] * fy + t.m[i][2] * fz + t.m[i][3];
                }
                WriteEntry(*entry, MapPoint(p[0], p[1], p[2], geometry0, halfSpan), frameLimit);
                ++entry;
            }
        }
    }
    return ERR_OK;
}

uint32_t VolumeRendererBase::FillPlaneSampleMap(int16_t planeId, float depth, bool geometry0)
{
    if (planeId < PLANE_A || planeId > PLANE_C) {
        return ERR_BAD_INDEX;
    }
    const auto plane = static_cast<size_t>(planeId - PLANE_A);
    SampleMapEntry* map = planeSampleMaps_[plane].get();
    if (map == nullptr) {
        return ERR_NULL_OBJECT;
    }
    const int32_t width = planes_[plane].imageWidth;
    const int32_t height = planes_[plane].imageHeight;
    // Unlike the volume map, plane maps use the same frame limit for both geometries.
    const int32_t frameLimit = frameCount_ - 1;
    const float halfSpan = geometry0 ? HalfLineSpan() : 0.0f;
    const SingleTransform t(transform_);
    // Which transform column the image columns, the view rows and the depth move along.
    size_t columnAxis = 0;
    size_t rowAxis = 2;
    size_t depthAxis = 1;
    // As a result, plane A samples view point (column, depth, row), plane B (depth, column, row)
    // and plane C (column, row, depth).
    if (planeId == PLANE_B) {
        columnAxis = 1;
        rowAxis = 2;
        depthAxis = 0;
    } else if (planeId == PLANE_C) {
        columnAxis = 0;
        rowAxis = 1;
        depthAxis = 2;
    }
    for (int32_t r = 0; r < height; ++r) {
        // Plane C counts its rows from the top of the image.
        const auto row = static_cast<float>(planeId == PLANE_C ? height - 1 - r : r);
        for (int32_t c = 0; c < width; ++c) {
            const auto column = static_cast<float>(c);
            float p[3];
            for (size_t i = 0; i < 3; ++i) {
                p[i] = column * t.m[i][columnAxis] + row * t.m[i][rowAxis] +
                       depth * t.m[i][depthAxis] + t.m[i][3];
            }
            // The entry index uses r and not the flipped row, so for plane C only the sampled
            // position is mirrored: with height 256, the first map row is sampled at 255.
            SampleMapEntry& entry =
                map[static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c)];
            WriteEntry(entry, MapPoint(p[0], p[1], p[2], geometry0, halfSpan), frameLimit);
        }
    }
    return ERR_OK;
}

// Half the distance between the first and last line angles, so angles from -30 to 30 give 30.
// MapPoint adds it to shift a centred angle to start at zero. Without a table or lines the shift
// is 0.
float VolumeRendererBase::HalfLineSpan() const
{
    if (lineAngleTable_ == nullptr || lineCount_ < 1) {
        return 0.0f;
    }
    return static_cast<float>(std::fabs(lineAngleTable_[lineCount_ - 1] - lineAngleTable_[0]) /
                              2.0);
}

VolumeRendererBase::AcquisitionPosition VolumeRendererBase::MapPoint(float p0, float p1, float p2,
                                                                     bool geometry0,
                                                                     float halfLineSpan) const
{
    // Distance from the axis along which p0 runs; both geometries measure their depth from it.
    const float radial = std::sqrt(p1 * p1 + p2 * p2);
    // The slope p1 / p2 in steps of 1/1024 is the index into the frame table: p1 = 50 and p2 = 100
    // give about 512.
    const float frameSlope = p1 * RecipNewton(p2) * 1024.0f;
    if (geometry0) {
        // The factor 16 leaves four fraction bits. A depth of 100.5 samples beyond both radii
        // becomes 1608, which WriteEntry splits into sample 100 and fraction 8.
        const float sample = ((radial - radius0_) - radius1_) * 16.0f;
        const float line = (p0 + halfLineSpan) * 32.0f;
        return {p2, CvttSat16(sample), CvttSat16(line), CvttSat16(frameSlope)};
    }
    const float r1 = radial - radius0_;
    const float reciprocal = RecipNewton(r1);
    const float distance = std::sqrt(r1 * r1 + p0 * p0);
    // Code 1 subtracts radius1_ from the slanted distance; the other codes subtract it from r1 and
    // scale by the slant. With r1 = 30, p0 = 40 and radius1_ = 10 the distance is 50, giving 40
    // samples for code 1 and 50 x 20 / 30, about 33.3, for the others.
    const float sample = geometryCode_ == 1 ? (distance - radius1_) * 16.0f
                                            : distance * (r1 - radius1_) * reciprocal * 16.0f;
    const float lineSlope = p0 * reciprocal * 1024.0f;
    // For r1 at or below zero the slope p0 / r1 flips its sign or has no finite value, yet could
    // still look like a valid line. The last member marks such points so that WriteEntry rejects
    // them.
    return {p2, CvttSat16(sample), CvttSat16(lineSlope), CvttSat16(frameSlope), r1 > 0.0f};
}

void VolumeRendererBase::WriteEntry(SampleMapEntry& entry, const AcquisitionPosition& position,
                                    int32_t frameLimit) const
{
    // The signed 16-bit positions are reinterpreted as unsigned to index the tables, so -1 reads
    // entry 65535. Negative slopes therefore live in the upper half of each table.
    const uint16_t lineIndex = lineIndexTable_[static_cast<uint16_t>(position.line)];
    const uint16_t frameIndex = frameIndexTable_[static_cast<uint16_t>(position.frame)];
    const int32_t line = lineIndex >> 4;
    const int32_t frame = frameIndex >> 4;
    const int32_t sample = position.sample >> 4;
    // The line and sample limits stop one short of the last, so a neighbour remains to interpolate
    // towards.
    const bool inside = position.beyondApex && position.p2 >= 0.0f && frame >= 0 && frame < frameLimit && line >= 0 &&
                        line < lineCount_ - 1 && sample >= 0 && sample < samplesPerLine_ - 1;
    if (!inside) {
        // Only the flag is written for an outside point. The other fields keep their earlier
        // contents, so readers must test the flag first.
        entry.flag = 0;
        return;
    }
    const int64_t offset = int64_t{line} * samplesPerLine_ + sample + int64_t{frame} * frameStride_;
    entry.offset = static_cast<uint32_t>(offset);
    entry.lineFraction = static_cast<uint8_t>(lineIndex & 15);
    entry.sampleFraction = static_cast<uint8_t>(position.sample & 15);
    entry.frameFraction = static_cast<uint8_t>(frameIndex & 15);
    entry.flag = 1;
}

}  // namespace quadrel
