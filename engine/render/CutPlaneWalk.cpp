/*
 * Erases volume cells along rays cast from the cut pixels of a section plane. ForPlane turns the
 * matrix columns into a start position and three step vectors, for rows, columns and rays, so each
 * position is a sum of whole multiples of them. Run first has FitsInt32 check the whole walk, so a
 * refusal leaves the volumes untouched, then looks up each pixel's mask cell and calls WalkRay for
 * those that cut. WalkRay narrows the ray to its inside steps and erases one cell per step.
 */
#include "engine/render/CutPlaneWalk.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "engine/maths/CheckedConversion.h"
#include "engine/render/CartesianRaySteps.h"
#include "quadrel/msg3d.h"

namespace quadrel {

namespace {

using Vector = CutPlaneWalk::Vector;

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();

}  // namespace

std::optional<CutPlaneWalk> CutPlaneWalk::ForPlane(int16_t planeId, uint16_t orientation,
                                                   const ViewMatrix& matrix, int32_t rows,
                                                   int32_t columns, int64_t rayLength)
{
    if (planeId != PLANE_A && planeId != PLANE_B && planeId != PLANE_C) {
        return std::nullopt;
    }
    // Column k of the matrix, x1024: (m[k], m[4 + k], m[8 + k]).
    std::array<Vector, 4> c{};
    // The fourth matrix row is not read. An entry of 0.5 becomes a step of 512, half a voxel.
    for (size_t k = 0; k < 4; ++k) {
        for (size_t axis = 0; axis < 3; ++axis) {
            const auto entry = TruncToInt32(matrix[4 * axis + k] * 1024.0);
            if (!entry) {
                return std::nullopt;
            }
            c[k][axis] = *entry;
        }
    }
    CutPlaneWalk walk;
    walk.start_ = c[3];
    walk.rows_ = std::max(rows, 0);
    walk.columns_ = std::max(columns, 0);
    walk.rayLength_ = std::max<int64_t>(rayLength, 0);
    if (planeId == PLANE_A) {
        walk.rowStep_ = c[1];
        walk.columnStep_ = c[0];
        walk.rayStep_ = c[2];
    } else if (planeId == PLANE_B) {
        walk.rayStep_ = c[0];
        if (orientation == 1) {
            walk.rowStep_ = c[2];
            walk.columnStep_ = c[1];
            walk.mirrorColumns_ = true;
        } else {
            walk.rowStep_ = c[1];
            walk.columnStep_ = c[2];
        }
    } else {
        walk.rowStep_ = c[2];
        walk.columnStep_ = c[0];
        walk.rayStep_ = c[1];
        walk.flipRows_ = orientation == 0;
    }
    return walk;
}

bool CutPlaneWalk::FitsInt32() const
{
    // With a zero count there is no position to check, and count - 1 would be -1 and reach
    // backwards.
    if (rows_ == 0 || columns_ == 0 || rayLength_ == 0) {
        return true;
    }
    // Each axis is linear in row, column and step: its extremes lie at the corners.
    for (size_t axis = 0; axis < 3; ++axis) {
        // Negative reaches extend low and positive ones high: a start of 1000 with reaches -3000,
        // 500 and 200 spans -2000 to 1700.
        int64_t low = start_[axis];
        int64_t high = start_[axis];
        for (const auto& [step, count] :
             {std::pair{rowStep_[axis], int64_t{rows_} - 1},
              std::pair{columnStep_[axis], int64_t{columns_} - 1},
              std::pair{rayStep_[axis], rayLength_ - 1}}) {
            const int64_t reach = step * count;
            (reach < 0 ? low : high) += reach;
        }
        if (low < kInt32Min || high > kInt32Max) {
            return false;
        }
    }
    return true;
}

void CutPlaneWalk::WalkRay(const Vector& start, const CutVolumes& volumes) const
{
    // Only the run of steps whose inside test holds erases.
    cartesian_steps::StepRange range{0, rayLength_ - 1};
    // EraseCell does not test its position, so the range must be clipped on all three axes before
    // the loop. Starting at range.first also skips the steps before the ray enters the volume.
    range.Clip(start[0], rayStep_[0], volumes.nx);
    range.Clip(start[1], rayStep_[1], volumes.ny);
    range.Clip(start[2], rayStep_[2], volumes.nz);
    int64_t x = start[0] + rayStep_[0] * range.first;
    int64_t y = start[1] + rayStep_[1] * range.first;
    int64_t z = start[2] + rayStep_[2] * range.first;
    for (int64_t k = range.first; k <= range.last; ++k) {
        volumes.EraseCell(x, y, z);
        x += rayStep_[0];
        y += rayStep_[1];
        z += rayStep_[2];
    }
}

uint32_t CutPlaneWalk::Run(const MaskView& mask, const CutVolumes& volumes) const
{
    if (!FitsInt32()) {
        return ERR_OUT_OF_RANGE;
    }
    for (int32_t j = 0; j < rows_; ++j) {
        // Flipping counts from the mask's last row: with height 100, row 0 reads mask row 99 and
        // row 120 reads -21, which lies outside the mask. The 64-bit type keeps this subtraction
        // exact.
        const int64_t maskRow = flipRows_ ? int64_t{mask.height} - 1 - j : j;
        for (int32_t i = 0; i < columns_; ++i) {
            const int64_t maskColumn = mirrorColumns_ ? int64_t{mask.width} - 1 - i : i;
            if (!mask.Cuts(maskRow, maskColumn)) {
                continue;
            }
            const Vector start{start_[0] + j * rowStep_[0] + i * columnStep_[0],
                               start_[1] + j * rowStep_[1] + i * columnStep_[1],
                               start_[2] + j * rowStep_[2] + i * columnStep_[2]};
            WalkRay(start, volumes);
        }
    }
    return ERR_OK;
}

}  // namespace quadrel
