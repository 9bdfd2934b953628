#pragma once
// The voxel walk of a render box: for every view point (c, r, k) of the box
// (inclusive bounds, view coordinates), its fixed-point position P = M x (c, r, k,
// 1) in x1024 units (mi = trunc(Mi x 1024)), handed to a per-voxel sampler with the
// destination index the caller's layout gives it. The grey renderer resamples its
// grey and extra volumes into the box volumes or the caller's buffer; the
// two-channel renderers bring their own samplers over the same walk.
//
// The walk runs steps k outermost, then rows r, columns c innermost, so a layout
// whose columns are adjacent bytes is written in memory order. Positions move by
// integer additions.

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/document/ParallelRows.h"
#include "engine/maths/ViewMatrix.h"
#include "engine/render/CartesianSiteFinder.h"
#include "engine/render/RowGrains.h"
#include "engine/render/VolumeRendererBase.h"

namespace quadrel {

// Where a box walk writes: view point (c, r, k) goes to index origin + (c - x0) +
// (r - y0) x rowStride + (k - z0) x sliceStride.
struct BoxLayout {
    size_t origin = 0;
    size_t rowStride = 0;
    size_t sliceStride = 0;
};

class CartesianBoxWalk {
public:
    // The largest byte volume a box walk may fill: 1 GiB, border included.
    static constexpr int64_t kMaxBoxBytes = int64_t{1} << 30;
    // The largest magnitude of a box bound.
    static constexpr int64_t kMaxBoxCoordinate = int64_t{1} << 20;

    // Sets the walk up over `box`; `border` voxels are added on each side of each
    // axis when the box's byte volume is measured against kMaxBoxBytes. 1; 1110 for
    // an extent (x1 - x0 + 1, ...) below 1; 1111 for a bound beyond
    // kMaxBoxCoordinate, a volume above kMaxBoxBytes, a transform entry that is not
    // finite or whose x1024 form leaves int32, or a position (or the step past the
    // box's end on any axis) that could leave int32. A failed set-up walks nothing.
    [[nodiscard]] uint32_t Prepare(const ViewMatrix& transform, const RenderBox& box,
                                   int32_t border);

    // Sets the one-voxel outer layer of a dx x dy x dz box volume (x fastest) to
    // `value`: the first and last byte of every row, the first and last row of every
    // z plane, the first and last z plane.
    static void FillOuterLayer(uint8_t* volume, size_t dx, size_t dy, size_t dz, uint8_t value);

    // Extents of the prepared box.
    [[nodiscard]] int32_t Columns() const { return columns_; }
    [[nodiscard]] int32_t Rows() const { return rows_; }
    [[nodiscard]] int32_t Steps() const { return steps_; }

    // Calls sampler.Inside(index, site) for each view point whose position is inside
    // the finder's grid and sampler.Outside(index) for every other one; the box's
    // rows (every row of every step) are shared out by `rows`.
    template <typename Sampler>
    void Run(const CartesianSiteFinder& finder, const BoxLayout& layout, const Sampler& sampler,
             const ParallelRows& rows) const
    {
        rows.Run(steps_ * rows_, LinesPerRange(columns_), [&](int32_t first, int32_t end) {
            for (int32_t line = first; line < end; ++line) {
                const int32_t k = line / rows_;
                const int32_t r = line % rows_;
                finder.Walk(sampler, RowStart(0, k, r), RowStart(1, k, r), RowStart(2, k, r),
                            columnStep_, columns_,
                            layout.origin + static_cast<size_t>(r) * layout.rowStride +
                                static_cast<size_t>(k) * layout.sliceStride);
            }
        });
    }

private:
    // Position of (x0, y0 + r, z0 + k) on `axis`; Prepare has checked it fits int32.
    [[nodiscard]] int32_t RowStart(size_t axis, int32_t k, int32_t r) const
    {
        return static_cast<int32_t>(int64_t{origin_[axis]} + int64_t{k} * stepStep_[axis] +
                                    int64_t{r} * rowStep_[axis]);
    }

    // Position of (x0, y0, z0) and the moves per column, row and step, x1024.
    std::array<int32_t, 3> origin_{};
    std::array<int32_t, 3> columnStep_{};
    std::array<int32_t, 3> rowStep_{};
    std::array<int32_t, 3> stepStep_{};
    int32_t columns_ = 0;
    int32_t rows_ = 0;
    int32_t steps_ = 0;
};

}  // namespace quadrel
