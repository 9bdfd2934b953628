#pragma once
// One line of an axis-aligned Cartesian section plane: along the line only one
// volume axis moves (the run axis), the other two hold one cell and one weight
// for the whole line. The trilinear fetch interpolates along y, then x, then z
// (TrilinearFetch4); whatever does not depend on the run axis is worked out once
// per line into a short table over the run's cells, and each pixel finishes the
// same integer steps with its own run weight. Every sample equals the fetch at
// the pixel's site to the last bit.
//
//   run axis x: per cell i, a[i] = y-step at slice z and b[i] at slice z + 1;
//               pixel: z-step of the x-steps of (a[i], a[i+1]) and (b[i], b[i+1])
//   run axis z: per slice k, c[k] = x-step of the two y-steps;
//               pixel: z-step of (c[k], c[k+1])
//   run axis y: nothing to share; each pixel fetches at its site.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/CartesianSiteFinder.h"
#include "engine/render/NumericsToolkit.h"

namespace quadrel {

// The run-axis cell and weight of each column of an aligned plane, the same for
// every line; inside columns are first..end-1 (a run moves one way, so they are
// contiguous).
struct AxisColumns {
    size_t axis = 0;
    int32_t first = 0;
    int32_t end = 0;
    // Per column from `first`: its run cell counted from lowCell, and its 4-bit
    // weight.
    std::vector<int32_t> cell;
    std::vector<int32_t> weight;
    // The lowest and highest run cell of the inside columns.
    int32_t lowCell = 0;
    int32_t highCell = -1;
};

class CartesianAxisLine {
public:
    // The line whose fixed axes sit at `position` (x1024; the run axis entry is
    // not read). Inside() tells whether both fixed axes are inside.
    CartesianAxisLine(const CartesianSiteFinder& finder, const AxisColumns& columns,
                      const std::array<int32_t, 3>& position)
        : finder_(finder), columns_(columns)
    {
        inside_ = true;
        for (size_t axis = 0; axis < 3; ++axis) {
            if (axis == columns.axis) {
                continue;
            }
            inside_ = inside_ && finder.InsideOn(axis, position[axis]);
            weights_[axis] = (position[axis] >> 6) & 15;
            base_ += static_cast<ptrdiff_t>(position[axis] >> 10) * finder.Stride(axis);
        }
        base_ += static_cast<ptrdiff_t>(columns.lowCell) * finder.Stride(columns.axis);
    }

    [[nodiscard]] bool Inside() const { return inside_; }

    // Values of the shared table of one volume (two per run cell, and one more
    // cell at the end).
    [[nodiscard]] size_t TableSize() const
    {
        return 2 * static_cast<size_t>(columns_.highCell - columns_.lowCell + 2);
    }

    // Fills `table` (TableSize() values) for `volume`.
    void Share(const uint8_t* volume, int32_t* table) const
    {
        const CartesianGrid& grid = finder_.Grid();
        const ptrdiff_t nx = grid.nx;
        const ptrdiff_t slice = grid.sliceSize;
        const uint8_t* cell = volume + base_;
        const int32_t cells = columns_.highCell - columns_.lowCell + 2;
        if (columns_.axis == 0) {
            for (int32_t i = 0; i < cells; ++i) {
                const uint8_t* near = cell + i;
                table[2 * i] = Lerp4(near[0], near[nx], weights_[1]);
                table[2 * i + 1] = Lerp4(near[slice], near[slice + nx], weights_[1]);
            }
        } else if (columns_.axis == 2) {
            for (int32_t k = 0; k < cells; ++k) {
                const uint8_t* near = cell + k * slice;
                table[k] = Lerp4(Lerp4(near[0], near[nx], weights_[1]),
                                 Lerp4(near[1], near[1 + nx], weights_[1]), weights_[0]);
            }
        }
    }

    // The sample of column `column` (inside) of `volume`, whose table Share filled.
    [[nodiscard]] int32_t Sample(const uint8_t* volume, const int32_t* table, int32_t column) const
    {
        const auto at = static_cast<size_t>(column - columns_.first);
        const int32_t w = columns_.weight[at];
        const ptrdiff_t cell = columns_.cell[at];
        if (columns_.axis == 0) {
            const int32_t e0 = Lerp4(table[2 * cell], table[2 * cell + 2], w);
            const int32_t e1 = Lerp4(table[2 * cell + 1], table[2 * cell + 3], w);
            return Lerp4(e0, e1, weights_[2]);
        }
        if (columns_.axis == 2) {
            return Lerp4(table[cell], table[cell + 1], w);
        }
        const CartesianGrid& grid = finder_.Grid();
        return TrilinearFetch4(volume + base_ + cell * grid.nx, grid.nx, 1, grid.sliceSize, w,
                               weights_[0], weights_[2]);
    }

    // The voxel at the first corner of column `column`'s cell.
    [[nodiscard]] uint8_t Voxel(const uint8_t* volume, int32_t column) const
    {
        const auto at = static_cast<size_t>(column - columns_.first);
        return volume[base_ + columns_.cell[at] * finder_.Stride(columns_.axis)];
    }

private:
    const CartesianSiteFinder& finder_;
    const AxisColumns& columns_;
    // The first corner of the lowest run cell of the line.
    ptrdiff_t base_ = 0;
    std::array<int32_t, 3> weights_{};
    bool inside_ = false;
};

}  // namespace quadrel
