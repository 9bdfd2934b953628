#pragma once
// The thick-slab section of a plane over a mapping policy, shared by the
// geometry-0 family and the geometry 1/4 family: every pixel is a
// weighted mean of grey samples taken across the plane at multiples of the slab
// step along the plane's depth axis. Only the grey volume is read and only the
// grey image written.
//
// Along a row the base point P of pixel u is the row start plus the run column
// added u times in single precision; the slab points P - D, P - 2D, P - 3D come
// from subtracting the step D again and again, P + D, P + 2D, P + 3D from adding
// it. A rejected slab point counts 0 while the divisor stays; an accepted sample
// is inverted (255 - v) when asked.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/document/ParallelRows.h"
#include "engine/maths/ViewMatrix.h"
#include "engine/render/RowGrains.h"
#include "engine/render/geometry/AcquisitionPlaneSampling.h"
#include "engine/render/geometry/RunStepper.h"

namespace quadrel {

// The weighted samples of one slab pixel: offsets in slab steps (negative
// towards smaller depth), their weights, and the divisor of the weighted sum.
struct SlabWeights {
    std::array<int32_t, 7> offsets{};
    std::array<int32_t, 7> weights{};
    size_t count = 0;
    int32_t divisor = 1;
};

// The renderer families that share the slab walk. They weigh alike but for slab
// mode 0 on plane C.
enum class SlabFamily : uint8_t { Geometry0, Geometry14 };

// The weighting of slab mode `mode`: 0 is P twice and P - D over 3 on planes A
// and B; on plane C P - D and P over 2 (geometry 0) or P - D and P + D over 2
// (geometries 1 and 4). 1 the three points 1, 2, 1 over 4; 2 the four points
// from P - D to P + 2D as 1, 4, 2, 1 over 8; 3 the five points 1, 2, 4, 2, 1
// over 10; any other mode the seven points 1, 2, 4, 8, 4, 2, 1 over 22.
[[nodiscard]] inline SlabWeights SlabWeightsFor(SlabFamily family, int32_t mode, bool planeC)
{
    switch (mode) {
    case 0:
        if (!planeC) {
            return SlabWeights{{-1, 0}, {1, 2}, 2, 3};
        }
        return family == SlabFamily::Geometry14 ? SlabWeights{{-1, 1}, {1, 1}, 2, 2}
                                                : SlabWeights{{-1, 0}, {1, 1}, 2, 2};
    case 1:
        return {{-1, 0, 1}, {1, 2, 1}, 3, 4};
    case 2:
        return {{-1, 0, 1, 2}, {1, 4, 2, 1}, 4, 8};
    case 3:
        return {{-2, -1, 0, 1, 2}, {1, 2, 4, 2, 1}, 5, 10};
    default:
        return {{-3, -2, -1, 0, 1, 2, 3}, {1, 2, 4, 8, 4, 2, 1}, 7, 22};
    }
}

// The spacing of a plane `width` pixels wide: tripled above 400 pixels, doubled
// above 200.
[[nodiscard]] inline float SlabSpacingFor(float spacing, int32_t width)
{
    if (width > 400) {
        return spacing * 3.0f;
    }
    return width > 200 ? spacing * 2.0f : spacing;
}

// Writes the grey image of width x height with the slab of the plane roles at
// `depth`; `spacing` is the effective spacing (SlabSpacingFor). The rows are
// shared out by `rows`.
template <typename Mapping>
void SampleSlabPlane(const Mapping& mapping, const uint8_t* grey, const ViewMatrix& matrix,
                     const PlaneRoles& roles, float depth, float spacing,
                     const SlabWeights& weighting, bool invert, uint8_t* image, int32_t width,
                     int32_t height, const ParallelRows& rows)
{
    if (width <= 0 || height <= 0) {
        return;
    }
    const FloatTransform columns = FloatTransform::From(matrix);
    const Vec3f depthTerm = FloatTransform::ColumnProduct(matrix, roles.depthAxis, depth);
    const Vec3f& axis = columns.column[roles.depthAxis];
    const Vec3f step{spacing * axis.x, spacing * axis.y, spacing * axis.z};
    const Vec3f& run = columns.column[roles.runAxis];
    const auto w = static_cast<size_t>(width);
    const size_t perPixel = weighting.count;
    // The slab points of one row in order (pixel by pixel, offset by offset),
    // padded to whole groups of four; then one value per point. Each range of rows
    // has its own.
    const size_t points = w * perPixel;
    const size_t groups = (points + 3) / 4;
    rows.Run(height, LinesPerRange(static_cast<int32_t>(points)), [&](int32_t first, int32_t end) {
        std::vector<Point4> lanes(groups);
        std::vector<int32_t> values(groups * 4);
        MappedGroup4 group;
        for (int32_t r = first; r < end; ++r) {
            const int32_t rowCoordinate = roles.rowsReversed ? height - 1 - r : r;
            Vec3f base = RunStart(columns.column[3])
                             .Add(depthTerm)
                             .Add(columns.column[roles.rowAxis], rowCoordinate)
                             .Rounded();
            size_t point = 0;
            for (size_t u = 0; u < w; ++u) {
                for (size_t i = 0; i < perPixel; ++i) {
                    Vec3f q = base;
                    const int32_t offset = weighting.offsets[i];
                    for (int32_t k = 0; k < offset; ++k) {
                        q = {q.x + step.x, q.y + step.y, q.z + step.z};
                    }
                    for (int32_t k = 0; k > offset; --k) {
                        q = {q.x - step.x, q.y - step.y, q.z - step.z};
                    }
                    Point4& target = lanes[point / 4];
                    target.x[point % 4] = q.x;
                    target.y[point % 4] = q.y;
                    target.z[point % 4] = q.z;
                    ++point;
                }
                base = {base.x + run.x, base.y + run.y, base.z + run.z};
            }
            for (; point % 4 != 0; ++point) {
                Point4& target = lanes[point / 4];
                target.x[point % 4] = target.x[0];
                target.y[point % 4] = target.y[0];
                target.z[point % 4] = target.z[0];
            }
            for (size_t g = 0; g < groups; ++g) {
                mapping.MapGroup4(lanes[g], group);
                for (size_t lane = 0; lane < 4; ++lane) {
                    int32_t value = 0;
                    if (group.inside[lane]) {
                        value = GreyOut(mapping.Fetch(grey, group, lane), invert);
                    }
                    values[g * 4 + lane] = value;
                }
            }
            uint8_t* row = image + static_cast<size_t>(r) * w;
            for (size_t u = 0; u < w; ++u) {
                int32_t sum = 0;
                for (size_t i = 0; i < perPixel; ++i) {
                    sum += weighting.weights[i] * values[u * perPixel + i];
                }
                row[u] = static_cast<uint8_t>(sum / weighting.divisor);
            }
        }
    });
}

}  // namespace quadrel
