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
//
// A step of weight 0 gives its first value unchanged (Lerp4(a, b, 0) = a), so a
// run along x leaves out the steps whose weight is 0: on a line through voxel
// centres in y and z the table is the voxel row itself, and with every column on
// a voxel centre too a pixel is a copy of its voxel.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    // Per column from `first`: its run cell counted from lowCell, its 4-bit
    // weight w, and w and -w as the low and high 16 bits of one word.
    std::vector<int32_t> cell;
    std::vector<int32_t> weight;
    std::vector<int32_t> weightPair;
    // The lowest and highest run cell of the inside columns.
    int32_t lowCell = 0;
    int32_t highCell = -1;
    // Every inside column's weight is 0 (each sits on a voxel centre of the run).
    bool centred = false;
    // And besides, cell[i] = i: one voxel a column, upwards from lowCell.
    bool unitSteps = false;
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

    // Values of the shared table of one volume (three per run cell, and one
    // more cell at the end).
    [[nodiscard]] size_t TableSize() const
    {
        return 3 * static_cast<size_t>(columns_.highCell - columns_.lowCell + 2);
    }

    // Calls store(column, sample) for every inside column of `volume`, in order;
    // `table` (TableSize() values) is the caller's scratch.
    template <typename Store>
    void Samples(const uint8_t* volume, int32_t* table, const Store& store) const
    {
        if (columns_.axis == 0) {
            SamplesAlongX(volume, table, store);
            return;
        }
        const CartesianGrid& grid = finder_.Grid();
        const int32_t* cells = columns_.cell.data();
        const int32_t* weights = columns_.weight.data();
        const int32_t count = columns_.end - columns_.first;
        const uint8_t* cell = volume + base_;
        if (columns_.axis == 2) {
            const ptrdiff_t nx = grid.nx;
            const ptrdiff_t slice = grid.sliceSize;
            const int32_t slices = columns_.highCell - columns_.lowCell + 2;
            for (int32_t k = 0; k < slices; ++k) {
                const uint8_t* near = cell + k * slice;
                table[k] = Lerp4(Lerp4(near[0], near[nx], weights_[1]),
                                 Lerp4(near[1], near[1 + nx], weights_[1]), weights_[0]);
            }
            for (int32_t i = 0; i < count; ++i) {
                const int32_t k = cells[i];
                store(columns_.first + i, Lerp4(table[k], table[k + 1], weights[i]));
            }
            return;
        }
        for (int32_t i = 0; i < count; ++i) {
            store(columns_.first + i,
                  TrilinearFetch4(cell + static_cast<ptrdiff_t>(cells[i]) * grid.nx, grid.nx, 1,
                                  grid.sliceSize, weights[i], weights_[0], weights_[2]));
        }
    }

    // The voxel at the first corner of column `column`'s cell.
    [[nodiscard]] uint8_t Voxel(const uint8_t* volume, int32_t column) const
    {
        const auto at = static_cast<size_t>(column - columns_.first);
        return volume[base_ + columns_.cell[at] * finder_.Stride(columns_.axis)];
    }

private:
    // Run axis x. The table holds, per cell k, the pair (a[k], a[k+1]) as the low
    // and high 16 bits of one word, then the same pairs of b[] when the z weight
    // is not 0, then room for a[] or b[] while a pair row is made.
    template <typename Store>
    void SamplesAlongX(const uint8_t* volume, int32_t* table, const Store& store) const
    {
        const CartesianGrid& grid = finder_.Grid();
        const int32_t* cells = columns_.cell.data();
        const int32_t first = columns_.first;
        const int32_t count = columns_.end - first;
        const int32_t wy = weights_[1];
        const int32_t wz = weights_[2];
        const uint8_t* near = volume + base_;
        if (wy == 0 && wz == 0 && columns_.centred) {
            if (columns_.unitSteps) {
                for (int32_t i = 0; i < count; ++i) {
                    store(first + i, int32_t{near[i]});
                }
            } else {
                for (int32_t i = 0; i < count; ++i) {
                    store(first + i, int32_t{near[cells[i]]});
                }
            }
            return;
        }
        const int32_t cellCount = columns_.highCell - columns_.lowCell + 2;
        int32_t* nearPairs = table;
        int32_t* farPairs = table + cellCount;
        int32_t* steps = table + 2 * static_cast<ptrdiff_t>(cellCount);
        PairRow(near, grid.nx, wy, cellCount, steps, nearPairs);
        if (wz != 0) {
            PairRow(near + grid.sliceSize, grid.nx, wy, cellCount, steps, farPairs);
        }
        int32_t i = 0;
#if defined(__SSE2__)
        // Eight columns at a time: the x-steps of four pairs on 32-bit lanes (the
        // multiply-add gives (a - b) w), the z-step on 16-bit lanes; every lane
        // works the scalar steps below, products and differences fitting 16 bits.
        const int32_t* weightPairs = columns_.weightPair.data();
        const __m128i zWeight = _mm_set1_epi16(static_cast<int16_t>(wz));
        for (; i + 8 <= count; i += 8) {
            __m128i value = XSteps8(nearPairs, cells + i, weightPairs + i);
            if (wz != 0) {
                const __m128i far = XSteps8(farPairs, cells + i, weightPairs + i);
                value = _mm_sub_epi16(
                    value, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(value, far), zWeight), 4));
            }
            alignas(16) int16_t values[8];
            _mm_store_si128(reinterpret_cast<__m128i*>(values), value);
            for (int32_t j = 0; j < 8; ++j) {
                store(first + i + j, int32_t{values[j]});
            }
        }
#endif
        const int32_t* weights = columns_.weight.data();
        for (; i < count; ++i) {
            const int32_t k = cells[i];
            const int32_t w = weights[i];
            const int32_t e0 = Lerp4(nearPairs[k] & 0xFFFF, nearPairs[k] >> 16, w);
            if (wz == 0) {
                store(first + i, e0);
            } else {
                store(first + i, Lerp4(e0, Lerp4(farPairs[k] & 0xFFFF, farPairs[k] >> 16, w), wz));
            }
        }
    }

#if defined(__SSE2__)
    // The x-steps of eight columns from their cells' pairs, as 16-bit lanes.
    static __m128i XSteps8(const int32_t* pairs, const int32_t* cells, const int32_t* weightPairs)
    {
        const __m128i low = _mm_set1_epi32(0xFFFF);
        const auto four = [&](size_t at) {
            const __m128i pair = _mm_setr_epi32(pairs[cells[at]], pairs[cells[at + 1]],
                                                pairs[cells[at + 2]], pairs[cells[at + 3]]);
            const __m128i weight =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(weightPairs + at));
            return _mm_sub_epi32(_mm_and_si128(pair, low),
                                 _mm_srai_epi32(_mm_madd_epi16(pair, weight), 4));
        };
        return _mm_packs_epi32(four(0), four(4));
    }
#endif

    // pairs[k] = a[k] | a[k + 1] << 16 for k < count - 1, where a[i] is the y-step
    // of row[i] and row[i + nx] with weight wy; `steps` holds a[] meanwhile.
    static void PairRow(const uint8_t* row, ptrdiff_t nx, int32_t wy, int32_t count, int32_t* steps,
                        int32_t* pairs)
    {
        const uint8_t* next = row + nx;
        if (wy == 0) {
            for (int32_t i = 0; i < count; ++i) {
                steps[i] = row[i];
            }
        } else {
            for (int32_t i = 0; i < count; ++i) {
                steps[i] = Lerp4(row[i], next[i], wy);
            }
        }
        for (int32_t k = 0; k + 1 < count; ++k) {
            pairs[k] = steps[k] | (steps[k + 1] << 16);
        }
    }

    const CartesianSiteFinder& finder_;
    const AxisColumns& columns_;
    // The first corner of the lowest run cell of the line.
    ptrdiff_t base_ = 0;
    std::array<int32_t, 3> weights_{};
    bool inside_ = false;
};

}  // namespace quadrel
