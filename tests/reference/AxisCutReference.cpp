/*
 * Removes from the volumes what a 2D mask selects, either step by step during a render or along a
 * whole plane's axis. CutStep tests one ray step and WalkPlane runs through a plane's pixels; both
 * look the mask up through MaskCuts and erase through EraseCell, which writes straight into the
 * buffers the scene points to. Positions are integers scaled by 1024, so a shift by 10 gives the
 * voxel.
 */
#include "tests/reference/AxisCutReference.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace quadrel::reference {

namespace {

// The upper bounds stop one short of each side because a cell reaches to the next voxel on each
// axis. The shift floors, so x = -1 gives voxel -1 and is outside, where a division would give 0.
bool Inside(const AxisCutScene& cut, int64_t x, int64_t y, int64_t z)
{
    const int64_t vx = x >> 10;
    const int64_t vy = y >> 10;
    const int64_t vz = z >> 10;
    return vx >= 0 && vx < cut.nx - 1 && vy >= 0 && vy < cut.ny - 1 && vz >= 0 && vz < cut.nz - 1;
}

void EraseVoxel(const AxisCutScene& cut, int64_t index)
{
    const auto at = static_cast<size_t>(index);
    cut.grey[at] = 0;
    cut.extra[at] = 0;
    if (cut.color != nullptr) {
        cut.color[at] = 0;
    }
    // In the signed volume 128 is the neutral value; a 0 would read as the far end of one side.
    if (cut.signedColor != nullptr) {
        cut.signedColor[at] = 128;
    }
}

bool FitsInt32(int64_t value)
{
    return value >= std::numeric_limits<int32_t>::min() &&
           value <= std::numeric_limits<int32_t>::max();
}

}  // namespace

bool MaskCuts(const AxisCutScene& cut, int64_t row, int64_t column)
{
    if (row < 0 || row >= cut.maskHeight || column < 0 || column >= cut.maskWidth) {
        return false;
    }
    return cut.mask[row * cut.maskWidth + column] == 1;
}

void EraseCell(const AxisCutScene& cut, int64_t x, int64_t y, int64_t z)
{
    if (!Inside(cut, x, y, z)) {
        return;
    }
    const int64_t nx = cut.nx;
    const int64_t s = cut.sliceSize;
    // With nx = 100 and sliceSize = 10000, position (2048, 3072, 1024) is voxel (2, 3, 1) and
    // index 2 + 300 + 10000 = 10302.
    const int64_t b = (x >> 10) + (y >> 10) * nx + (z >> 10) * s;
    EraseVoxel(cut, b);
    const int64_t others[7] = {b + s, b + 1, b + s + 1, b + nx, b + nx + s, b + nx + 1,
                               b + nx + s + 1};
    for (const int64_t index : others) {
        if (index < cut.voxelCount) {
            EraseVoxel(cut, index);
        }
    }
}

bool CutStep(const AxisCutScene& cut, int32_t r, int32_t c, int32_t k, int32_t z0, int64_t x,
             int64_t y, int64_t z)
{
    // The sum is widened so that a large z0 plus the depth cannot overflow. Without erase the
    // answer is still true, and the volumes stay unchanged.
    if (!cut.cutting || !MaskCuts(cut, r, c) || int64_t{k} >= int64_t{z0} + cut.cutDepth) {
        return false;
    }
    if (cut.erase) {
        EraseCell(cut, x, y, z);
    }
    return true;
}

uint32_t WalkPlane(const AxisCutScene& cut, uint16_t orientation, int16_t planeId,
                   const std::array<double, 16>& matrix, const WalkPlanes& planes,
                   int64_t rayLengthA)
{
    int64_t m[16] = {};
    for (size_t i = 0; i < 16; ++i) {
        const double v = std::trunc(matrix[i] * 1024.0);
        // NaN and infinity are rejected first. The clamp keeps the cast defined for huge values,
        // and 4.0e18 is still far outside int32, so it fails the range test.
        if (!std::isfinite(v) || !FitsInt32(static_cast<int64_t>(std::fmax(
                                     std::fmin(v, 4.0e18), -4.0e18)))) {
            return 1111;
        }
        m[i] = static_cast<int64_t>(v);
    }
    // Column k: (m[k], m[4 + k], m[8 + k]).
    const auto column = [&](int k, int axis) { return m[4 * axis + k]; };
    int32_t rows = 0;
    int32_t columns = 0;
    int64_t length = 0;
    int rowColumn = 0;
    int stepColumn = 0;
    int rayColumn = 0;
    bool mirror = false;
    bool flip = false;
    switch (planeId) {
        case 70:
            rows = planes.heightA;
            columns = planes.widthA;
            length = rayLengthA;
            rowColumn = 1;
            stepColumn = 0;
            rayColumn = 2;
            break;
        case 71:
            rows = planes.heightB;
            columns = planes.widthB;
            length = planes.widthB;
            rayColumn = 0;
            if (orientation == 1) {
                rowColumn = 2;
                stepColumn = 1;
                // Mirroring, like the flip of plane 72, changes the mask cell that is looked up,
                // not the position that is erased.
                mirror = true;
            } else {
                rowColumn = 1;
                stepColumn = 2;
            }
            break;
        case 72:
            rows = planes.heightC;
            columns = planes.widthC;
            length = planes.heightC;
            rowColumn = 2;
            stepColumn = 0;
            rayColumn = 1;
            flip = orientation == 0;
            break;
        default:
            return 1109;
    }
    const auto position = [&](int axis, int64_t j, int64_t i, int64_t k) {
        return column(3, axis) + j * column(rowColumn, axis) + i * column(stepColumn, axis) +
               k * column(rayColumn, axis);
    };
    // Every position of every pixel's ray must stay in int32.
    for (int32_t j = 0; j < rows; ++j) {
        for (int32_t i = 0; i < columns; ++i) {
            for (int64_t k = 0; k < length; ++k) {
                for (int axis = 0; axis < 3; ++axis) {
                    if (!FitsInt32(position(axis, j, i, k))) {
                        return 1111;
                    }
                }
            }
        }
    }
    // A separate pass, so that a range error found at a late pixel returns before the first voxel
    // is changed.
    for (int32_t j = 0; j < rows; ++j) {
        for (int32_t i = 0; i < columns; ++i) {
            // With maskHeight 100, row 0 reads mask row 99 when flipped. Rows beyond the mask turn
            // negative, which MaskCuts answers with false.
            const int64_t maskRow = flip ? int64_t{cut.maskHeight} - 1 - j : j;
            const int64_t maskColumn = mirror ? int64_t{cut.maskWidth} - 1 - i : i;
            if (!MaskCuts(cut, maskRow, maskColumn)) {
                continue;
            }
            for (int64_t k = 0; k < length; ++k) {
                EraseCell(cut, position(0, j, i, k), position(1, j, i, k), position(2, j, i, k));
            }
        }
    }
    return 1;
}

}  // namespace quadrel::reference
