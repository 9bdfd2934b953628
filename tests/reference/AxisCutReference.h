#pragma once
// The scalar reference of the axis-walk renderers' cut: the mask test, the cell
// erase of every data code, the cut test of a ray step, and the plane walks that
// erase along a section plane's axis, each written out step by step on its own
// (no production header). The grey and colour references
// (CartesianReference, CartesianColorReference) take an AxisCutScene to run the
// axis-walk variant of their loops.

#include <array>
#include <cstdint>

namespace quadrel::reference {

struct AxisCutScene {
    // The mask, maskWidth x maskHeight cells, row 0 first; a cell cuts when it is 1.
    const uint16_t* mask = nullptr;
    int32_t maskWidth = 0;
    int32_t maskHeight = 0;
    bool cutting = false;
    int32_t cutDepth = 0;
    bool erase = false;
    // The volumes the erase writes (the scenes read the same bytes).
    uint8_t* grey = nullptr;
    uint8_t* extra = nullptr;
    // Data code 51: the colour volume; 52: the signed colour volume; else null.
    uint8_t* color = nullptr;
    uint8_t* signedColor = nullptr;
    int32_t nx = 0;
    int32_t ny = 0;
    int32_t nz = 0;
    int32_t sliceSize = 0;
    int64_t voxelCount = 0;
};

// Whether mask cell (row, column) exists and is 1.
bool MaskCuts(const AxisCutScene& cut, int64_t row, int64_t column);

// The cut test of a render step: the pass cuts, the mask cell of view row r and
// column c cuts and step k lies before z0 + cut depth. When it holds and the cut
// erases, the step's cell (x, y, z, x1024, inside) is erased.
bool CutStep(const AxisCutScene& cut, int32_t r, int32_t c, int32_t k, int32_t z0, int64_t x,
             int64_t y, int64_t z);

// The cell erase at an x1024 position (nothing outside the volume).
void EraseCell(const AxisCutScene& cut, int64_t x, int64_t y, int64_t z);

// The plane sizes the walks read.
struct WalkPlanes {
    int32_t widthA = 0;
    int32_t heightA = 0;
    int32_t widthB = 0;
    int32_t heightB = 0;
    int32_t widthC = 0;
    int32_t heightC = 0;
};

// The walk of plane 70, 71 or 72 with the row-major matrix; plane A's rays take
// rayLengthA steps. 1; 1109 for another plane id; 1111 when a matrix entry x1024
// leaves int32 or a position of any pixel's ray does (nothing erased then).
uint32_t WalkPlane(const AxisCutScene& cut, uint16_t orientation, int16_t planeId,
                   const std::array<double, 16>& matrix, const WalkPlanes& planes,
                   int64_t rayLengthA);

}  // namespace quadrel::reference
