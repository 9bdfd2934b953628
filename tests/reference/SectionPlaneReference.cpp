/*
 * Samples a voxel volume along planes and boxes placed by a view transform. A view point is turned
 * into a fixed-point volume position, and the sampler turns that position into a grey value; the
 * plane and box functions just loop over these two steps. Positions are computed afresh for each
 * point, so no rounding carries over from one to the next. The results depend on where truncation
 * happens, so the order of the arithmetic is part of the expected output.
 */
#include "tests/reference/SectionPlaneReference.h"

#include <array>
#include <cmath>

#include "quadrel/msg3d.h"

namespace quadrel::planes_test {

namespace {

// Truncates toward zero, so -1.536 becomes -1, unlike the right shifts used on positions, which
// round down.
int64_t Fixed(double value)
{
    return static_cast<int64_t>(std::trunc(value * 1024.0));
}

// The shift rounds the subtracted part down, so the form matters: p = 10, q = 13, w = 8 gives 10 -
// (-24 >> 4) = 12, while adding (q - p) x w >> 4 would give 11.
int32_t Lerp(int32_t p, int32_t q, int32_t w)
{
    return p - (((p - q) * w) >> 4);
}

}  // namespace

int32_t ReferenceSample(const ReferenceVolume& volume, int64_t x, int64_t y, int64_t z)
{
    // The shift rounds down, so a position just below 0 gives index -1 and is rejected instead of
    // being taken for voxel 0.
    const int64_t vx = x >> 10;
    const int64_t vy = y >> 10;
    const int64_t vz = z >> 10;
    // The last voxel on each axis is excluded because the sample also reads the next one.
    if (vx < 0 || vx >= volume.nx - 1 || vy < 0 || vy >= volume.ny - 1 || vz < 0 ||
        vz >= volume.nz - 1) {
        return 0;
    }
    // The top four of the ten fraction bits are the weight: x = 2624 is voxel 2 with weight 9.
    const auto wx = static_cast<int32_t>((x >> 6) & 15);
    const auto wy = static_cast<int32_t>((y >> 6) & 15);
    const auto wz = static_cast<int32_t>((z >> 6) & 15);
    const int64_t base = vx + vy * volume.nx + vz * volume.sliceSize;
    const auto v = [&](int64_t i, int64_t j, int64_t l) -> int32_t {
        return volume.voxels[base + i + j * volume.nx + l * volume.sliceSize];
    };
    // a[i][l] holds the value at x offset i and z offset l, already interpolated along y. Each
    // stage truncates, so another axis order could give other values.
    int32_t a[2][2];
    for (int64_t i = 0; i < 2; ++i) {
        for (int64_t l = 0; l < 2; ++l) {
            a[i][l] = Lerp(v(i, 0, l), v(i, 1, l), wy);
        }
    }
    const int32_t e0 = Lerp(a[0][0], a[1][0], wx);
    const int32_t e1 = Lerp(a[0][1], a[1][1], wx);
    return Lerp(e0, e1, wz);
}

Position ReferencePlanePosition(int32_t planeId, const ReferenceMatrix& transform, float depth,
                                int32_t height, int32_t q, int32_t c)
{
    // The view point; the depth axis's coordinate is not used.
    std::array<int64_t, 3> point{};
    size_t depthAxis = 0;
    // Planes A and B count lines from the bottom, so q = 0 takes the highest y; the remaining
    // plane uses q directly as z.
    if (planeId == PLANE_A) {
        point = {c, height - 1 - q, 0};
        depthAxis = 2;
    } else if (planeId == PLANE_B) {
        point = {0, height - 1 - q, c};
        depthAxis = 0;
    } else {
        point = {c, 0, q};
        depthAxis = 1;
    }
    Position position{};
    for (size_t axis = 0; axis < 3; ++axis) {
        const double* row = transform.data() + 4 * axis;
        int64_t sum = Fixed(row[3]);
        for (size_t j = 0; j < 3; ++j) {
            // The depth can be fractional, so it is multiplied in before truncation: depth 10.5
            // with entry 0.3 gives 3225, whereas the truncated entry 307 would give 3223.5. The
            // other two axes multiply truncated entries by whole pixel numbers.
            sum +=
                j == depthAxis
                    ? static_cast<int64_t>(std::trunc(static_cast<double>(depth) * row[j] * 1024.0))
                    : Fixed(row[j]) * point[j];
        }
        position[axis] = sum;
    }
    return position;
}

std::vector<uint8_t> ReferencePlane(int32_t planeId, const ReferenceVolume& volume,
                                    const ReferenceMatrix& transform, float depth, int32_t width,
                                    int32_t height)
{
    std::vector<uint8_t> image(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t q = 0; q < height; ++q) {
        for (int32_t c = 0; c < width; ++c) {
            const Position position =
                ReferencePlanePosition(planeId, transform, depth, height, q, c);
            image[static_cast<size_t>(q) * static_cast<size_t>(width) + static_cast<size_t>(c)] =
                static_cast<uint8_t>(
                    ReferenceSample(volume, position[0], position[1], position[2]));
        }
    }
    return image;
}

Position ReferenceBoxPosition(const ReferenceMatrix& transform, int64_t c, int64_t r, int64_t k)
{
    Position position{};
    for (size_t axis = 0; axis < 3; ++axis) {
        const double* row = transform.data() + 4 * axis;
        // Being integer sums, these equal what repeated addition of the truncated entries would
        // give.
        position[axis] = Fixed(row[0]) * c + Fixed(row[1]) * r + Fixed(row[2]) * k + Fixed(row[3]);
    }
    return position;
}

std::vector<uint8_t> ReferenceBox(const ReferenceVolume& volume, const ReferenceMatrix& transform,
                                  const ViewBox& box)
{
    std::vector<uint8_t> out;
    // Both bounds are included; a box with an end below its start yields an empty vector.
    for (int64_t k = box.z0; k <= box.z1; ++k) {
        for (int64_t r = box.y0; r <= box.y1; ++r) {
            for (int64_t c = box.x0; c <= box.x1; ++c) {
                const Position position = ReferenceBoxPosition(transform, c, r, k);
                out.push_back(static_cast<uint8_t>(
                    ReferenceSample(volume, position[0], position[1], position[2])));
            }
        }
    }
    return out;
}

std::vector<uint8_t> WithBorder(const std::vector<uint8_t>& box, const ViewBox& bounds,
                                uint8_t border)
{
    // Widening before the subtraction keeps extreme bounds from overflowing 32 bits.
    const int64_t w = int64_t{bounds.x1} - bounds.x0 + 1;
    const int64_t h = int64_t{bounds.y1} - bounds.y0 + 1;
    const int64_t d = int64_t{bounds.z1} - bounds.z0 + 1;
    const int64_t dx = w + 2;
    const int64_t dy = h + 2;
    std::vector<uint8_t> out(static_cast<size_t>(dx * dy * (d + 2)), border);
    for (int64_t l = 0; l < d; ++l) {
        for (int64_t j = 0; j < h; ++j) {
            for (int64_t i = 0; i < w; ++i) {
                // A 4 x 3 x 2 box becomes 6 x 5 x 4, and its first voxel lands at 1 + 6 + 30 = 37.
                out[static_cast<size_t>((i + 1) + (j + 1) * dx + (l + 1) * dx * dy)] =
                    box[static_cast<size_t>(i + j * w + l * w * h)];
            }
        }
    }
    return out;
}

}  // namespace quadrel::planes_test
