/*
 * Turns a render box and a view transform into the start position and integer increments that Run
 * steps through, and paints the border of a box volume. Prepare does its checks first and stores
 * increments and counts last, so it must succeed before Run has rows to hand out. FillOuterLayer
 * is static and independent of that state.
 */
#include "engine/render/CartesianBoxWalk.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "engine/maths/CheckedConversion.h"
#include "quadrel/msg3d.h"

namespace quadrel {

namespace {

bool FitsInt32(int64_t value)
{
    return value >= std::numeric_limits<int32_t>::min() &&
           value <= std::numeric_limits<int32_t>::max();
}

}  // namespace

uint32_t CartesianBoxWalk::Prepare(const ViewMatrix& transform, const RenderBox& box,
                                   int32_t border)
{
    // With rows_ and steps_ at zero, a walk whose set-up fails gives Run an empty range of lines.
    columns_ = 0;
    rows_ = 0;
    steps_ = 0;
    const std::array<int64_t, 3> first = {box.x0, box.y0, box.z0};
    const std::array<int64_t, 3> last = {box.x1, box.y1, box.z1};
    std::array<int64_t, 3> extents{};
    for (size_t axis = 0; axis < 3; ++axis) {
        extents[axis] = last[axis] - first[axis] + 1;
        if (extents[axis] < 1) {
            return ERR_BAD_SIZE;
        }
    }
    // With every bound within 2^20 each factor below is at most 2^21 + 2 border
    // voxels, so the products stay far inside int64.
    int64_t bytes = 1;
    for (size_t axis = 0; axis < 3; ++axis) {
        if (std::abs(first[axis]) > kMaxBoxCoordinate || std::abs(last[axis]) > kMaxBoxCoordinate) {
            return ERR_OUT_OF_RANGE;
        }
        // The limit itself is allowed: with border 1 a 1022-voxel cube gives 1024^3 = 2^30 and
        // passes, while a 1023-voxel cube is refused.
        bytes *= extents[axis] + 2 * int64_t{border};
        if (bytes > kMaxBoxBytes) {
            return ERR_OUT_OF_RANGE;
        }
    }
    std::array<std::array<int64_t, 4>, 3> m{};
    for (size_t i = 0; i < 12; ++i) {
        const std::optional<int32_t> entry = TruncToInt32(transform[i] * 1024.0);
        if (!entry) {
            return ERR_OUT_OF_RANGE;
        }
        m[i / 4][i % 4] = *entry;
    }
    // Every running position lies between the corners of the box grown by one past
    // its last column, row and step; each term is below 2^52.
    for (size_t axis = 0; axis < 3; ++axis) {
        const auto& row = m[axis];
        // A position is linear in c, r and k, so its extremes fall on the eight corners and
        // testing those covers every point between.
        for (const int64_t c : {first[0], last[0] + 1}) {
            for (const int64_t r : {first[1], last[1] + 1}) {
                for (const int64_t k : {first[2], last[2] + 1}) {
                    if (!FitsInt32(row[0] * c + row[1] * r + row[2] * k + row[3])) {
                        return ERR_OUT_OF_RANGE;
                    }
                }
            }
        }
    }
    for (size_t axis = 0; axis < 3; ++axis) {
        const auto& row = m[axis];
        // The origin is one of the corners just tested, so narrowing it loses nothing.
        origin_[axis] = static_cast<int32_t>(row[0] * first[0] + row[1] * first[1] +
                                             row[2] * first[2] + row[3]);
        columnStep_[axis] = static_cast<int32_t>(row[0]);
        rowStep_[axis] = static_cast<int32_t>(row[1]);
        stepStep_[axis] = static_cast<int32_t>(row[2]);
    }
    columns_ = static_cast<int32_t>(extents[0]);
    rows_ = static_cast<int32_t>(extents[1]);
    steps_ = static_cast<int32_t>(extents[2]);
    return ERR_OK;
}

// All three extents must be at least 1, because dy - 1 and dz - 1 would wrap in size_t. Edges
// shared by two faces are simply written again with the same value.
void CartesianBoxWalk::FillOuterLayer(uint8_t* volume, size_t dx, size_t dy, size_t dz,
                                      uint8_t value)
{
    const size_t plane = dx * dy;
    for (size_t l = 0; l < dz; ++l) {
        uint8_t* z = volume + l * plane;
        for (size_t j = 0; j < dy; ++j) {
            z[j * dx] = value;
            z[j * dx + dx - 1] = value;
        }
        std::memset(z, value, dx);
        std::memset(z + (dy - 1) * dx, value, dx);
    }
    std::memset(volume, value, plane);
    std::memset(volume + (dz - 1) * plane, value, plane);
}

}  // namespace quadrel
