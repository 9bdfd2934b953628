/*
 * Turns a view transform, a plane and a depth into integer start positions and steps, then detects
 * planes whose lines all read one fixed run of cells. Prepare does the floating-point work once
 * and proves that the positions fit, so the later narrowing to int32 loses nothing. AlignedColumns
 * only reads that state, and its result depends on the latest Prepare; after a failed or empty one
 * it returns false.
 */
#include "engine/render/CartesianPlaneWalk.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "engine/maths/CheckedConversion.h"
#include "quadrel/msg3d.h"

namespace quadrel {

namespace {

// The columns of M a plane reads: the one its image columns run along, the one its
// lines run along (against the view rows for planes A and B), and its depth axis.
struct PlaneColumns {
    size_t column;
    size_t line;
    size_t depth;
    bool bottomUp;
};

// Indexed by planeId - PLANE_A, so the entries must stay in plane id order.
constexpr PlaneColumns kPlaneColumns[3] = {
    {0, 1, 2, true},   // A: (c, H - 1 - q, depth)
    {2, 1, 0, true},   // B: (depth, H - 1 - q, c)
    {0, 2, 1, false},  // C: (c, depth, q)
};

bool FitsInt32(int64_t value)
{
    return value >= std::numeric_limits<int32_t>::min() &&
           value <= std::numeric_limits<int32_t>::max();
}

}  // namespace

uint32_t CartesianPlaneWalk::Prepare(int32_t planeId, const ViewMatrix& transform, float depth,
                                     int32_t width, int32_t height)
{
    // Cleared before any check, so a failure after an earlier success leaves an empty walk rather
    // than the old plane.
    width_ = 0;
    height_ = 0;
    if (planeId < PLANE_A || planeId > PLANE_C) {
        return ERR_BAD_INDEX;
    }
    if (width < 0 || height < 0 || width > kMaxImageSide || height > kMaxImageSide) {
        return ERR_OUT_OF_RANGE;
    }
    if (width == 0 || height == 0) {
        return ERR_OK;
    }
    const PlaneColumns& columns = kPlaneColumns[planeId - PLANE_A];
    std::array<int64_t, 3> origin{};
    std::array<int64_t, 3> columnStep{};
    std::array<int64_t, 3> lineStep{};
    for (size_t axis = 0; axis < 3; ++axis) {
        const double* row = transform.data() + 4 * axis;
        const std::optional<int32_t> column = TruncToInt32(row[columns.column] * 1024.0);
        const std::optional<int32_t> line = TruncToInt32(row[columns.line] * 1024.0);
        const std::optional<int32_t> translation = TruncToInt32(row[3] * 1024.0);
        const std::optional<int32_t> depthOffset =
            TruncToInt32(static_cast<double>(depth) * row[columns.depth] * 1024.0);
        if (!column || !line || !translation || !depthOffset) {
            return ERR_OUT_OF_RANGE;
        }
        columnStep[axis] = *column;
        // Widened before negating: the negative of the lowest int32 does not fit int32, and the
        // check below then rejects it.
        lineStep[axis] = columns.bottomUp ? -int64_t{*line} : int64_t{*line};
        origin[axis] = int64_t{*translation} + *depthOffset +
                       (columns.bottomUp ? int64_t{*line} * (height - 1) : 0);
        // Every running position lies between the corners of lines 0..H and columns
        // 0..W (one step past the last of each).
        if (!FitsInt32(lineStep[axis])) {
            return ERR_OUT_OF_RANGE;
        }
        for (const int64_t q : {int64_t{0}, int64_t{height}}) {
            for (const int64_t c : {int64_t{0}, int64_t{width}}) {
                if (!FitsInt32(origin[axis] + q * lineStep[axis] + c * columnStep[axis])) {
                    return ERR_OUT_OF_RANGE;
                }
            }
        }
    }
    // Stored only once all three axes have passed, so the members never mix two set-ups.
    for (size_t axis = 0; axis < 3; ++axis) {
        origin_[axis] = static_cast<int32_t>(origin[axis]);
        columnStep_[axis] = static_cast<int32_t>(columnStep[axis]);
        lineStep_[axis] = static_cast<int32_t>(lineStep[axis]);
    }
    width_ = width;
    height_ = height;
    return ERR_OK;
}

bool CartesianPlaneWalk::AlignedColumns(const CartesianSiteFinder& finder,
                                        AxisColumns& columns) const
{
    if (width_ == 0 || height_ == 0) {
        return false;
    }
    std::optional<size_t> run;
    for (size_t axis = 0; axis < 3 && !run; ++axis) {
        const bool alone = columnStep_[(axis + 1) % 3] == 0 && columnStep_[(axis + 2) % 3] == 0;
        // The axis's own column step may be 0; the run then repeats one position.
        if (alone && lineStep_[axis] == 0) {
            run = axis;
        }
    }
    if (!run) {
        return false;
    }
    columns.axis = *run;
    const auto position = [&](int32_t c) {
        // The product alone can exceed int32 even where the final position fits, hence the 64-bit
        // sum.
        return static_cast<int32_t>(int64_t{origin_[*run]} + int64_t{c} * columnStep_[*run]);
    };
    int32_t first = 0;
    while (first < width_ && !finder.InsideOn(*run, position(first))) {
        ++first;
    }
    int32_t end = first;
    while (end < width_ && finder.InsideOn(*run, position(end))) {
        ++end;
    }
    columns.first = first;
    columns.end = end;
    // An empty run still counts as aligned: RunAligned sends every pixel to Outside and needs no
    // cells or weights.
    if (first == end) {
        return true;
    }
    // With a negative column step the last column has the lower cell, so both ends are compared.
    const int32_t firstCell = position(first) >> 10;
    const int32_t lastCell = position(end - 1) >> 10;
    columns.lowCell = std::min(firstCell, lastCell);
    columns.highCell = std::max(firstCell, lastCell);
    columns.cell.resize(static_cast<size_t>(end - first));
    columns.weight.resize(columns.cell.size());
    columns.weightPair.resize(columns.cell.size());
    columns.centred = true;
    columns.unitSteps = true;
    for (int32_t c = first; c < end; ++c) {
        const auto at = static_cast<size_t>(c - first);
        columns.cell[at] = (position(c) >> 10) - columns.lowCell;
        // The top four of the ten fraction bits, in sixteenths: position 1600 gives cell 1 and
        // weight 9.
        columns.weight[at] = (position(c) >> 6) & 15;
        // Weight in the low half, its negative in the high half: 9 packs as 0xFFF70009. The shift
        // is unsigned because the negated weight is below zero.
        columns.weightPair[at] =
            columns.weight[at] |
            static_cast<int32_t>(static_cast<uint32_t>(-columns.weight[at]) << 16);
        columns.centred = columns.centred && columns.weight[at] == 0;
        // Holds only if cells rise by one per column, so a mirrored run of several columns fails.
        columns.unitSteps = columns.unitSteps && columns.cell[at] == static_cast<int32_t>(at);
    }
    columns.unitSteps = columns.unitSteps && columns.centred;
    return true;
}

}  // namespace quadrel
