#pragma once
// The pixel walk of a Cartesian section plane: for every pixel of a W x H plane
// image at a depth along one axis of the view transform, its fixed-point position
// (x1024) in the volume, handed to a per-pixel sampler. The grey renderer samples
// the grey volume into the plane's grey image; the two-channel renderers bring
// their own samplers over the same walk.
//
// Pixel (line q, column c) of the image, q = 0..H-1 from the first line of the
// buffer, is the view point
//   plane A (70): (c, H - 1 - q, depth)      depth along view axis 3
//   plane B (71): (depth, H - 1 - q, c)      depth along view axis 1
//   plane C (72): (c, depth, q)              depth along view axis 2
// so that the image is bottom-up for planes A and B (view row r on line H-1-r).
// Its position is M x (view point) in x1024 units with mi = trunc(Mi x 1024) and
// the depth term replaced by trunc(depth x Mj x 1024), worked out in double, for
// the depth column j of M. Positions move by integer additions along the line and
// from line to line.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/document/ParallelRows.h"
#include "engine/maths/ViewMatrix.h"
#include "engine/render/CartesianAxisLine.h"
#include "engine/render/CartesianSiteFinder.h"
#include "engine/render/RowGrains.h"
#include "engine/render/VolumeRendererBase.h"

namespace quadrel {

class CartesianPlaneWalk {
public:
    // Sets the walk up for plane planeId (70, 71 or 72) of width x height pixels at
    // `depth`. 1; 1109 for another plane id; 1111 for a side outside 0..kMaxImageSide
    // (600), a transform entry or depth offset the plane uses that is not finite or
    // whose x1024 form leaves int32, or a pixel position (or the step past a line's
    // end) that could leave int32. A failed set-up walks nothing.
    [[nodiscard]] uint32_t Prepare(int32_t planeId, const ViewMatrix& transform, float depth,
                                   int32_t width, int32_t height);

    [[nodiscard]] int32_t Width() const { return width_; }
    [[nodiscard]] int32_t Height() const { return height_; }

    // Calls sampler.Inside(pixel, site) for each pixel whose position is inside the
    // finder's grid and sampler.Outside(pixel) for every other one, pixel = q x W +
    // c; the lines are shared out by `rows` (each pixel once, whichever thread),
    // columns innermost. When the plane is axis-aligned (AlignedColumns), the inside
    // pixels of each line go to sampler.InsideLine instead, with the same values.
    template <typename Sampler>
    void Run(const CartesianSiteFinder& finder, const Sampler& sampler,
             const ParallelRows& rows) const
    {
        AxisColumns columns;
        if (AlignedColumns(finder, columns)) {
            RunAligned(finder, columns, sampler, rows);
            return;
        }
        rows.Run(height_, PlaneLinesPerRange(width_), [&](int32_t first, int32_t end) {
            for (int32_t q = first; q < end; ++q) {
                finder.Walk(sampler, LineStart(0, q), LineStart(1, q), LineStart(2, q), columnStep_,
                            width_, static_cast<size_t>(q) * static_cast<size_t>(width_));
            }
        });
    }

    // True, with the columns' run cells and weights, when along every line only
    // one volume axis moves and it takes the same positions on every line (the
    // fixed-point moves per column are 0 on the other two axes, and the move per
    // line is 0 on that one): a view with no turn off the volume's axes, at any
    // zoom and pan. Any other plane takes the general walk.
    [[nodiscard]] bool AlignedColumns(const CartesianSiteFinder& finder,
                                      AxisColumns& columns) const;

private:
    template <typename Sampler>
    void RunAligned(const CartesianSiteFinder& finder, const AxisColumns& columns,
                    const Sampler& sampler, const ParallelRows& rows) const
    {
        rows.Run(height_, PlaneLinesPerRange(width_), [&](int32_t first, int32_t end) {
            std::vector<int32_t> tables;
            for (int32_t q = first; q < end; ++q) {
                const size_t pixel = static_cast<size_t>(q) * static_cast<size_t>(width_);
                const CartesianAxisLine line(finder, columns,
                                             {LineStart(0, q), LineStart(1, q), LineStart(2, q)});
                const bool inside = line.Inside() && columns.first < columns.end;
                const int32_t insideFirst = inside ? columns.first : width_;
                const int32_t insideEnd = inside ? columns.end : width_;
                for (int32_t c = 0; c < insideFirst; ++c) {
                    sampler.Outside(pixel + static_cast<size_t>(c));
                }
                if (inside) {
                    sampler.InsideLine(line, pixel, insideFirst, insideEnd, tables);
                }
                for (int32_t c = insideEnd; c < width_; ++c) {
                    sampler.Outside(pixel + static_cast<size_t>(c));
                }
            }
        });
    }

    // Position of pixel (0, q) on `axis`; Prepare has checked it fits int32.
    [[nodiscard]] int32_t LineStart(size_t axis, int32_t q) const
    {
        return static_cast<int32_t>(int64_t{origin_[axis]} + int64_t{q} * lineStep_[axis]);
    }

    // Position of pixel (0, 0) and the moves per column and per line, x1024.
    std::array<int32_t, 3> origin_{};
    std::array<int32_t, 3> columnStep_{};
    std::array<int32_t, 3> lineStep_{};
    int32_t width_ = 0;
    int32_t height_ = 0;
};

}  // namespace quadrel
