#pragma once
// The render box resampled into the four box volumes of the acquisition-grid
// renderers, with a one-voxel border: box voxel (x, y, z) lands at column
// x - x0 + 1, row y1 - y + 1 (rows in descending y) and slice z - z0 + 1 of
// volumes (x1 - x0 + 3) x (y1 - y0 + 3) x (z1 - z0 + 3) bytes, columns fastest.
// Points run along z, four at a time. What each volume holds, by channel policy:
//
//   policy                    volume 1   volume 2   volume 3          volume 4
//   GreyChannels              grey       extra      -                 -
//   ThresholdedColorChannels  grey       extra      colour            -
//   GatedSignedChannels       grey       extra      colour byte (o)   signed colour
//   empty (and the border)    0          0          0                 128
//
// No threshold, gate or inversion applies.

#include <array>
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>

#include "engine/document/ParallelRows.h"
#include "engine/maths/ViewMatrix.h"
#include "engine/render/RowGrains.h"
#include "engine/render/VolumeRendererBase.h"
#include "engine/render/geometry/AcquisitionChannels.h"
#include "engine/render/geometry/RunStepper.h"

namespace quadrel {

// Box volumes a channel policy writes.
template <typename Channels>
inline constexpr size_t kBoxVolumeCount = Channels::kBoxBuffers + 1;

// The value box volume `index` (0-3) holds where nothing is sampled.
[[nodiscard]] inline constexpr uint8_t BoxVolumeEmpty(size_t index)
{
    return index == 3 ? kSignedNeutral : 0;
}

// Writes the values of one inside lane at `index` of each box volume.
template <typename Channels, typename Mapping>
void WriteBoxSample(const Mapping& mapping, const VoxelInputs& voxels, const uint8_t* extra,
                    const MappedGroup4& group, size_t lane, const std::array<uint8_t*, 4>& volumes,
                    size_t index)
{
    constexpr size_t kCount = kBoxVolumeCount<Channels>;
    volumes[0][index] = static_cast<uint8_t>(mapping.Fetch(voxels.grey, group, lane));
    volumes[1][index] = static_cast<uint8_t>(mapping.Fetch(extra, group, lane));
    if constexpr (kCount == 3) {
        volumes[2][index] = static_cast<uint8_t>(mapping.Fetch(voxels.color, group, lane));
    } else if constexpr (kCount == 4) {
        volumes[2][index] = voxels.color[group.offset[lane]];
        volumes[3][index] = static_cast<uint8_t>(mapping.Fetch(voxels.signedColor, group, lane));
    }
}

// Fills kBoxVolumeCount<Channels> volumes of the box's bordered size, which the
// caller allocated; `extra` is read for volume 2. The box is not empty. The
// (y, x) runs are shared out by `rows`.
template <typename Channels, typename Mapping>
void SampleBoxVolumes(const Mapping& mapping, const VoxelInputs& voxels, const uint8_t* extra,
                      const ViewMatrix& matrix, const RenderBox& box,
                      const std::array<uint8_t*, 4>& volumes, const ParallelRows& rows)
{
    constexpr size_t kCount = kBoxVolumeCount<Channels>;
    const auto nx = static_cast<size_t>(int64_t{box.x1} - box.x0 + 3);
    const auto ny = static_cast<size_t>(int64_t{box.y1} - box.y0 + 3);
    const auto nz = static_cast<size_t>(int64_t{box.z1} - box.z0 + 3);
    const size_t slice = nx * ny;
    for (size_t v = 0; v < kCount; ++v) {
        std::memset(volumes[v], BoxVolumeEmpty(v), slice * nz);
    }
    const FloatTransform columns = FloatTransform::From(matrix);
    const auto depth = static_cast<size_t>(int64_t{box.z1} - box.z0 + 1);
    const auto boxColumns = static_cast<int32_t>(int64_t{box.x1} - box.x0 + 1);
    const auto lines = static_cast<int32_t>((int64_t{box.y1} - box.y0 + 1) * boxColumns);
    rows.Run(lines, LinesPerRange(static_cast<int32_t>(depth)), [&](int32_t first, int32_t end) {
        Point4 points;
        MappedGroup4 group;
        for (int32_t line = first; line < end; ++line) {
            const int64_t y = box.y1 - line / boxColumns;
            const int64_t x = box.x0 + line % boxColumns;
            const Vec3f yTerm = RoundedProduct(columns.column[1], static_cast<int32_t>(y));
            const size_t row = static_cast<size_t>(box.y1 - y + 1) * nx;
            const Vec3f start = RunStart(columns.column[3])
                                    .Add(yTerm)
                                    .Add(columns.column[0], static_cast<double>(x))
                                    .Add(columns.column[2], static_cast<double>(box.z0))
                                    .Rounded();
            RunStepper stepper(start, columns.column[2], LaneCarry::Single);
            const size_t column = row + static_cast<size_t>(x - box.x0 + 1);
            for (size_t z = 0; z < depth; z += 4) {
                stepper.Next(points);
                mapping.MapGroup4(points, group);
                const size_t lanes = std::min<size_t>(4, depth - z);
                for (size_t lane = 0; lane < lanes; ++lane) {
                    if (!group.inside[lane]) {
                        continue;
                    }
                    WriteBoxSample<Channels>(mapping, voxels, extra, group, lane, volumes,
                                             (z + lane + 1) * slice + column);
                }
            }
        }
    });
}

// Plane-A slices first .. first + slices - 1 into box volumes of slices x
// width x height bytes, which the caller allocated: slice k, row parameter j and
// column i at k W H + j W + i (rows not mirrored), sampled at view (i, first + k,
// j) along i, four at a time. Where the mask byte at that position is 0, or lies
// beyond the mask's `maskBytes`, nothing is sampled and every volume keeps its
// empty value; the mask is read only. The (slice, row) lines are shared out by
// `rows`.
template <typename Channels, typename Mapping>
void SampleMaskedSlices(const Mapping& mapping, const VoxelInputs& voxels, const uint8_t* extra,
                        const ViewMatrix& matrix, const uint8_t* mask, size_t maskBytes,
                        int32_t first, size_t slices, int32_t width, int32_t height,
                        const std::array<uint8_t*, 4>& volumes, const ParallelRows& rows)
{
    constexpr size_t kCount = kBoxVolumeCount<Channels>;
    const auto w = static_cast<size_t>(width);
    const size_t sliceBytes = w * static_cast<size_t>(height);
    for (size_t v = 0; v < kCount; ++v) {
        std::memset(volumes[v], BoxVolumeEmpty(v), sliceBytes * slices);
    }
    const size_t readable = mask == nullptr ? 0 : maskBytes;
    const FloatTransform columns = FloatTransform::From(matrix);
    const auto lines = static_cast<int32_t>(slices * static_cast<size_t>(height));
    rows.Run(lines, LinesPerRange(width), [&](int32_t rangeFirst, int32_t rangeEnd) {
        Point4 points;
        MappedGroup4 group;
        for (int32_t line = rangeFirst; line < rangeEnd; ++line) {
            const auto k = static_cast<size_t>(line / height);
            const int32_t j = line % height;
            const double depth = static_cast<double>(first) + static_cast<double>(k);
            const Vec3f start = RunStart(columns.column[3])
                                    .Add(columns.column[1], depth)
                                    .Add(columns.column[2], static_cast<double>(j))
                                    .Rounded();
            RunStepper stepper(start, columns.column[0], LaneCarry::Single);
            const size_t row = k * sliceBytes + static_cast<size_t>(j) * w;
            for (size_t i = 0; i < w; i += 4) {
                stepper.Next(points);
                mapping.MapGroup4(points, group);
                const size_t lanes = std::min<size_t>(4, w - i);
                for (size_t lane = 0; lane < lanes; ++lane) {
                    const size_t index = row + i + lane;
                    if (index >= readable || mask[index] == 0 || !group.inside[lane]) {
                        continue;
                    }
                    WriteBoxSample<Channels>(mapping, voxels, extra, group, lane, volumes, index);
                }
            }
        }
    });
}

}  // namespace quadrel
