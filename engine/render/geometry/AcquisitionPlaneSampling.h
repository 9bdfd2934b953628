#pragma once
// The sampling walks of the acquisition-grid renderers over a mapping policy and
// a channel policy: the section plane, the cut plane along a cut line, and the
// render box exported into caller buffers. Each walk produces its runs with the
// run stepper, maps four points at a time and writes what the channel policy
// gives; a point outside the acquisition gets the channels' empty values.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/document/ParallelRows.h"
#include "engine/maths/ViewMatrix.h"
#include "engine/render/RowGrains.h"
#include "engine/render/geometry/AcquisitionChannels.h"
#include "engine/render/geometry/RunStepper.h"

namespace quadrel {

// Which view axis (0 = a, 1 = b, 2 = c) runs along an image row, which one down
// the rows, and which one holds the depth. With reversed rows, buffer row r is
// view coordinate height - 1 - r.
struct PlaneRoles {
    size_t runAxis;
    size_t rowAxis;
    size_t depthAxis;
    bool rowsReversed;
};

inline constexpr PlaneRoles kPlaneRolesA{0, 2, 1, true};
inline constexpr PlaneRoles kPlaneRolesB{1, 2, 0, true};
inline constexpr PlaneRoles kPlaneRolesC{0, 1, 2, false};

// A byte image pair of width x height, row by row.
struct ImagePair {
    uint8_t* grey = nullptr;
    uint8_t* second = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

// Grey channel value of an inside point, inverted when asked.
[[nodiscard]] inline uint8_t GreyOut(int32_t grey, bool invert)
{
    return static_cast<uint8_t>(invert ? 255 - grey : grey);
}

// The section plane at `depth`: every pixel of the grey image, and of the second
// image when the channels have one; the rows are shared out by `rows`.
template <typename Channels, typename Mapping>
void SamplePlane(const Mapping& sharedMapping, const VoxelInputs& voxels, const ViewMatrix& matrix,
                 const PlaneRoles& roles, float depth, bool invert, const ImagePair& image,
                 const ParallelRows& rows)
{
    if (image.height <= 0 || image.width <= 0) {
        return;
    }
    const FloatTransform columns = FloatTransform::From(matrix);
    const Vec3f depthTerm = FloatTransform::ColumnProduct(matrix, roles.depthAxis, depth);
    const auto width = static_cast<size_t>(image.width);
    rows.Run(image.height, PlaneLinesPerRange(image.width), [&](int32_t first, int32_t end) {
        // A local copy, which the image writes cannot alias, stays in registers.
        const Mapping mapping = sharedMapping;
        Point4 points;
        MappedGroup4 group;
        for (int32_t r = first; r < end; ++r) {
            const int32_t rowCoordinate = roles.rowsReversed ? image.height - 1 - r : r;
            const Vec3f start = RunStart(columns.column[3])
                                    .Add(depthTerm)
                                    .Add(columns.column[roles.rowAxis], rowCoordinate)
                                    .Rounded();
            RunStepper stepper(start, columns.column[roles.runAxis], LaneCarry::Single);
            uint8_t* grey = image.grey + static_cast<size_t>(r) * width;
            uint8_t* second =
                Channels::kHasSecond ? image.second + static_cast<size_t>(r) * width : nullptr;
            for (size_t u = 0; u < width; u += 4) {
                stepper.Next(points);
                mapping.MapGroup4(points, group);
                const size_t lanes = std::min<size_t>(4, width - u);
                for (size_t lane = 0; lane < lanes; ++lane) {
                    if (!group.inside[lane]) {
                        grey[u + lane] = 0;
                        if constexpr (Channels::kHasSecond) {
                            second[u + lane] = Channels::kSecondEmpty;
                        }
                        continue;
                    }
                    const ChannelValues values = Channels::Sample(mapping, voxels, group, lane);
                    grey[u + lane] = GreyOut(values.grey, invert);
                    if constexpr (Channels::kHasSecond) {
                        second[u + lane] = static_cast<uint8_t>(values.second);
                    }
                }
            }
        }
    });
}

// One point of a cut line, in pixels of the plane image; flag 1 asks for its row to
// be averaged with the row written before it.
struct CutLinePoint {
    int32_t x = 0;
    int32_t y = 0;
    uint8_t flag = 0;
};

// The cut line as the renderer holds it: the points, the start row (rows above
// the image's last row), the step between visited points and the two shifts.
struct CutLineView {
    const CutLinePoint* points = nullptr;
    size_t count = 0;
    int32_t startRow = 0;
    int32_t step = 0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
};

// Which view axis runs along a cut-image row (the depth under the point), and
// which ones the point's x and y drive; with a flipped y the view coordinate is
// height - 1 - y.
struct CutRoles {
    size_t runAxis;
    size_t pointXAxis;
    size_t pointYAxis;
    bool yFlipped;
};

inline constexpr CutRoles kCutRolesA{1, 0, 2, false};
inline constexpr CutRoles kCutRolesB{0, 1, 2, false};
inline constexpr CutRoles kCutRolesC{2, 0, 1, true};

// How far down the cut rows a flagged point is averaged with the row before it:
// rows 1 .. width - 2, or every row from 1 on.
enum class CutSmoothing : uint8_t { WithinWidth, Unbounded };

// The cut plane of a plane image of image.width x image.height: clears the pair
// (the second image only when the channels have one), then writes one row per
// visited point that lies inside the image after shifting, from row
// height - 1 - startRow upwards. A row whose position falls outside the image is
// not written: the line may run past the image, its rows never past the pair. A line whose step is below 1 renders nothing beyond the clear.
template <typename Channels, typename Mapping>
void SampleCutPlane(const Mapping& mapping, const VoxelInputs& voxels, const ViewMatrix& matrix,
                    const CutRoles& roles, const CutLineView& line, bool invert,
                    const ImagePair& image, CutSmoothing smoothing = CutSmoothing::WithinWidth)
{
    if (image.width <= 0 || image.height <= 0) {
        return;
    }
    const auto width = static_cast<size_t>(image.width);
    const size_t bytes = width * static_cast<size_t>(image.height);
    std::memset(image.grey, 0, bytes);
    if constexpr (Channels::kHasSecond) {
        std::memset(image.second, Channels::kSecondEmpty, bytes);
    }
    if (line.points == nullptr || line.step < 1) {
        return;
    }
    const FloatTransform columns = FloatTransform::From(matrix);
    const size_t visited = std::min(line.count, static_cast<size_t>(image.height));
    const int64_t lastRow = static_cast<int64_t>(image.height) - 1 - line.startRow;
    Point4 points;
    MappedGroup4 group;
    int64_t written = 0;
    for (size_t i = 0; i < visited; i += static_cast<size_t>(line.step)) {
        const CutLinePoint& point = line.points[i];
        const int64_t x = static_cast<int64_t>(point.x) + line.offsetX;
        const int64_t y = static_cast<int64_t>(point.y) + line.offsetY;
        if (x < 0 || x >= image.width || y < 0 || y >= image.height) {
            continue;
        }
        const int64_t row = lastRow - written;
        const int64_t k = written;
        ++written;
        if (row < 0) {
            break;
        }
        if (row >= image.height) {
            continue;
        }
        const bool averaged =
            point.flag == 1 && k > 0 &&
            (smoothing == CutSmoothing::Unbounded || k < image.width - 1) && row + 1 < image.height;
        const double yCoordinate = roles.yFlipped ? static_cast<double>(image.height - 1 - y)
                                                  : static_cast<double>(y);
        const Vec3f start = RunStart(columns.column[3])
                                .Add(columns.column[roles.pointYAxis], yCoordinate)
                                .Add(columns.column[roles.pointXAxis], static_cast<double>(x))
                                .Rounded();
        RunStepper stepper(start, columns.column[roles.runAxis], LaneCarry::Single);
        const size_t rowOffset = static_cast<size_t>(row) * width;
        uint8_t* grey = image.grey + rowOffset;
        uint8_t* second = Channels::kHasSecond ? image.second + rowOffset : nullptr;
        for (size_t j = 0; j < width; j += 4) {
            stepper.Next(points);
            mapping.MapGroup4(points, group);
            const size_t lanes = std::min<size_t>(4, width - j);
            for (size_t lane = 0; lane < lanes; ++lane) {
                const size_t column = j + lane;
                if (!group.inside[lane]) {
                    grey[column] = 0;
                    if constexpr (Channels::kHasSecond) {
                        second[column] = Channels::kSecondEmpty;
                    }
                    continue;
                }
                const ChannelValues values = Channels::Sample(mapping, voxels, group, lane);
                int32_t greyValue = GreyOut(values.grey, invert);
                int32_t secondValue = values.second;
                if (averaged) {
                    greyValue = (grey[column + width] + greyValue) >> 1;
                    if constexpr (Channels::kHasSecond) {
                        secondValue = (second[column + width] + secondValue) >> 1;
                    }
                }
                grey[column] = static_cast<uint8_t>(greyValue);
                if constexpr (Channels::kHasSecond) {
                    second[column] = static_cast<uint8_t>(secondValue);
                }
            }
        }
    }
}

// Caller buffers of the box export, (x1 - x0 + 1) x (y1 - y0 + 1) x (z1 - z0 + 1)
// bytes each; voxel (x, y, z) at ((y - y0) dz + (z - z0)) dx + (x - x0).
struct BoxBuffers {
    uint8_t* first = nullptr;
    uint8_t* second = nullptr;
    uint8_t* third = nullptr;
};

// Resamples a non-empty box (the caller has checked its bounds): y outermost,
// then z, x in runs of four; the (y, z) lines are shared out by `rows`. No
// inversion. Code 51 puts the thresholded colour in the second buffer; code 52 the
// gate byte in the second and the gated signed value in the third.
template <typename Channels, typename Mapping>
void SampleBox(const Mapping& mapping, const VoxelInputs& voxels, const ViewMatrix& matrix,
               int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1,
               const BoxBuffers& buffers, const ParallelRows& rows)
{
    const FloatTransform columns = FloatTransform::From(matrix);
    const auto dx = static_cast<size_t>(int64_t{x1} - x0 + 1);
    const auto dz = static_cast<size_t>(int64_t{z1} - z0 + 1);
    const auto lines = static_cast<int32_t>((int64_t{y1} - y0 + 1) * static_cast<int64_t>(dz));
    rows.Run(lines, LinesPerRange(static_cast<int32_t>(dx)), [&](int32_t first, int32_t end) {
        Point4 points;
        MappedGroup4 group;
        for (int32_t line = first; line < end; ++line) {
            const int64_t y = y0 + line / static_cast<int64_t>(dz);
            const int64_t z = z0 + line % static_cast<int64_t>(dz);
            const Vec3f yTerm = RoundedProduct(columns.column[1], static_cast<int32_t>(y));
            const Vec3f start = RunStart(columns.column[3])
                                    .Add(yTerm)
                                    .Add(columns.column[2], static_cast<double>(z))
                                    .Add(columns.column[0], static_cast<double>(x0))
                                    .Rounded();
            RunStepper stepper(start, columns.column[0], LaneCarry::Single);
            const size_t rowOffset = static_cast<size_t>(line) * dx;
            for (size_t x = 0; x < dx; x += 4) {
                stepper.Next(points);
                mapping.MapGroup4(points, group);
                const size_t lanes = std::min<size_t>(4, dx - x);
                for (size_t lane = 0; lane < lanes; ++lane) {
                    const size_t index = rowOffset + x + lane;
                    ChannelValues values{0, Channels::kSecondEmpty, 0};
                    if (group.inside[lane]) {
                        values = Channels::Sample(mapping, voxels, group, lane);
                    }
                    buffers.first[index] = static_cast<uint8_t>(values.grey);
                    if constexpr (Channels::kBoxBuffers == 2) {
                        buffers.second[index] = static_cast<uint8_t>(values.second);
                    } else if constexpr (Channels::kBoxBuffers == 3) {
                        buffers.second[index] = static_cast<uint8_t>(values.gate);
                        buffers.third[index] = static_cast<uint8_t>(values.second);
                    }
                }
            }
        }
    });
}

}  // namespace quadrel
