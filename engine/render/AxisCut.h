#pragma once
// The cut an axis-walk render pass applies inside the Cartesian ray casters.
// While `cutting`, a ray whose mask cell (view row r, column c) cuts treats its
// steps k from z0 up to z0 + cutDepth - 1 as cut: an inside cut step erases its
// cell when `erase` is set and contributes nothing (no opacity, sum, statistic
// or attenuation entry); the ray goes on with the next step. The volumes erased
// are the caster's input volumes, written through the policy's own pointers.

#include <cstdint>

#include "engine/render/CutVolumes.h"
#include "engine/render/MaskView.h"

namespace quadrel {

struct AxisCut {
    MaskView mask;
    bool cutting = false;
    int32_t cutDepth = 0;
    bool erase = false;
    CutVolumes volumes;

    // Steps from the ray's first step (j = k - z0) that the ray of pixel (c, r) cuts.
    [[nodiscard]] int64_t CutSteps(int32_t column, int32_t row) const
    {
        return cutting && cutDepth > 0 && mask.Cuts(row, column) ? int64_t{cutDepth} : 0;
    }

    // A ray at (x, y, z) on its step `first` (x1024), moving (dx, dy, dz) a step,
    // whose steps first .. last lie inside: erases the cells of its cut steps when
    // the cut erases, and returns the first step it samples.
    int64_t SkipCutSteps(int64_t first, int64_t last, int64_t cutSteps, int64_t x, int64_t y,
                         int64_t z, int64_t dx, int64_t dy, int64_t dz) const
    {
        if (cutSteps <= first) {
            return first;
        }
        if (erase) {
            for (int64_t j = first; j <= last && j < cutSteps; ++j) {
                volumes.EraseCell(x, y, z);
                x += dx;
                y += dy;
                z += dz;
            }
        }
        return cutSteps;
    }

    // Whether a render with this cut writes into the volumes (and so must run its
    // rays in order on one thread).
    [[nodiscard]] bool Erases() const { return cutting && erase && cutDepth > 0; }
};

}  // namespace quadrel
