/*
 * Resamples an acquisition along the axes of a view matrix in four ways: a plane averaged over a
 * thin slab, a box with an empty border, a stack of masked slices, and a plane that follows a
 * drawn line. In each, a model point goes through the acquisition's map and, if accepted,
 * ReferenceFetch reads the volumes. The box and the slices share EmptyVolumes and WritePoint, so a
 * rejected or masked point keeps its initial value. The slab steps its points one at a time, while
 * the others take theirs from ReferenceRun.
 */
#include "tests/reference/geometry/Geometry0VolumeReference.h"

#include <algorithm>
#include <cstddef>

namespace quadrel::geometry_test {

namespace {

ReferenceVec Column(const ReferenceMatrix& m, int k)
{
    return {static_cast<float>(m[k]), static_cast<float>(m[4 + k]), static_cast<float>(m[8 + k])};
}

ReferenceVec Plus(const ReferenceVec& a, const ReferenceVec& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

ReferenceVec Minus(const ReferenceVec& a, const ReferenceVec& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

// One grey sample of a slab point: 0 when rejected, inverted when asked.
int32_t SlabSample(const ReferenceAcquisition& acq, const uint8_t* grey, bool invert,
                   const ReferenceVec& q)
{
    const ReferencePoint point = acq.map(q.x, q.y, q.z);
    // A rejected sample counts as 0 even when inverted, and its weight stays in the divisor, so a
    // slab that is partly outside turns darker.
    if (!point.inside) {
        return 0;
    }
    const int32_t v = ReferenceFetch(grey, acq.sampleCount, acq.frameStride, point);
    return invert ? 255 - v : v;
}

// Offsets (in slab steps) and weights of a slab mode, and the divisor.
struct Weighting {
    std::vector<std::pair<int, int>> terms;
    int divisor;
};

// Every divisor equals the sum of its weights, so a slab of constant grey keeps its value; mode 2
// has 1 + 4 + 2 + 1 = 8. A change to one weight needs the divisor changed with it.
Weighting WeightingOf(ReferenceSlabFamily family, int32_t mode, bool planeC)
{
    // Must come before the general mode 0 case. It is the one place where the family matters: one
    // averages the plane itself with the step before it, the other the steps on both sides.
    if (mode == 0 && planeC) {
        return family == ReferenceSlabFamily::Geometry0 ? Weighting{{{0, 1}, {-1, 1}}, 2}
                                                        : Weighting{{{1, 1}, {-1, 1}}, 2};
    }
    if (mode == 0) {
        return {{{0, 2}, {-1, 1}}, 3};
    }
    if (mode == 1) {
        return {{{-1, 1}, {0, 2}, {1, 1}}, 4};
    }
    if (mode == 2) {
        return {{{-1, 1}, {0, 4}, {1, 2}, {2, 1}}, 8};
    }
    if (mode == 3) {
        return {{{-2, 1}, {-1, 2}, {0, 4}, {1, 2}, {2, 1}}, 10};
    }
    // Serves mode 4 and every other value not handled above.
    return {{{-3, 1}, {-2, 2}, {-1, 4}, {0, 8}, {1, 4}, {2, 2}, {3, 1}}, 22};
}

// The values one sampled point writes into the volumes of a kind.
void WritePoint(const ReferenceAcquisition& acq, ReferenceChannels kind,
                const ReferenceVolumes& volumes, const ReferencePoint& point,
                std::vector<std::vector<uint8_t>>& out, size_t index)
{
    // Leaves the values from EmptyVolumes in place.
    if (!point.inside) {
        return;
    }
    const auto fetch = [&](const uint8_t* volume) {
        return static_cast<uint8_t>(
            ReferenceFetch(volume, acq.sampleCount, acq.frameStride, point));
    };
    out[0][index] = fetch(volumes.grey);
    out[1][index] = fetch(volumes.extra);
    if (kind == ReferenceChannels::Color) {
        out[2][index] = fetch(volumes.color);
    } else if (kind == ReferenceChannels::Signed) {
        // With a signed kind, the colour volume is copied as the raw voxel at the cell's base
        // corner, not interpolated, which is the same voxel the gate in ReferenceCutPlane tests.
        out[2][index] = volumes.color[point.offset];
        out[3][index] = fetch(volumes.signedColor);
    }
}

std::vector<std::vector<uint8_t>> EmptyVolumes(ReferenceChannels kind, size_t bytes)
{
    // The order is grey, extra, colour, signed, and WritePoint relies on these indices. The fourth
    // volume starts at 128, its neutral value, the others at 0.
    const size_t count = kind == ReferenceChannels::Grey ? 2 : (kind == ReferenceChannels::Color ? 3 : 4);
    std::vector<std::vector<uint8_t>> out;
    for (size_t v = 0; v < count; ++v) {
        out.emplace_back(bytes, v == 3 ? 128 : 0);
    }
    return out;
}

}  // namespace

void ReferenceSlabPlane(ReferenceSlabFamily family, const ReferenceAcquisition& acquisition,
                        const uint8_t* grey, bool invert,
                        const ReferenceMatrix& m, int planeId, float depth, float slabSpacing,
                        int32_t slabMode, int32_t width, int32_t height, uint8_t* out)
{
    // Plane A: U = col0, R = col2 (H - 1 - r), N = col1. B: U = col1, R = col2
    // (H - 1 - r), N = col0. C: U = col0, R = col1 (r), N = col2.
    const int u = planeId == 71 ? 1 : 0;
    const int n = planeId == 70 ? 1 : (planeId == 71 ? 0 : 2);
    const int rAxis = planeId == 72 ? 1 : 2;
    // Wider images take wider slab steps: a spacing of 0.5 becomes 1.0 at width 300 and 1.5 at
    // width 401, while width 200 keeps 0.5.
    float g = slabSpacing;
    if (width > 400) {
        g = slabSpacing * 3.0f;
    } else if (width > 200) {
        g = slabSpacing * 2.0f;
    }
    const ReferenceVec axisN = Column(m, n);
    const ReferenceVec d{g * axisN.x, g * axisN.y, g * axisN.z};
    const ReferenceVec depthTerm{static_cast<float>(m[n] * static_cast<double>(depth)),
                                 static_cast<float>(m[4 + n] * static_cast<double>(depth)),
                                 static_cast<float>(m[8 + n] * static_cast<double>(depth))};
    const ReferenceVec origin = Column(m, 3);
    const ReferenceVec rowColumn = Column(m, rAxis);
    const ReferenceVec step = Column(m, u);
    const Weighting weighting = WeightingOf(family, slabMode, planeId == 72);
    for (int32_t r = 0; r < height; ++r) {
        const double c = planeId == 72 ? r : height - 1 - r;
        // The row start is summed in double and rounded once; from there on the row is stepped in
        // single precision.
        ReferenceVec p{
            static_cast<float>(double{origin.x} + double{depthTerm.x} + double{rowColumn.x} * c),
            static_cast<float>(double{origin.y} + double{depthTerm.y} + double{rowColumn.y} * c),
            static_cast<float>(double{origin.z} + double{depthTerm.z} + double{rowColumn.z} * c)};
        for (int32_t column = 0; column < width; ++column) {
            int sum = 0;
            for (const auto& [offset, weight] : weighting.terms) {
                // The offset is applied by repeated addition instead of a product, because each
                // addition rounds and three steps may not equal 3 * d.
                ReferenceVec q = p;
                for (int i = 0; i < offset; ++i) {
                    q = Plus(q, d);
                }
                for (int i = 0; i > offset; --i) {
                    q = Minus(q, d);
                }
                sum += weight * SlabSample(acquisition, grey, invert, q);
            }
            // The division truncates: mode 0 on plane 70 with samples 100 and 101 gives (200 +
            // 101) / 3 = 100. Samples stay within 255, so the quotient fits a byte.
            out[static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(column)] =
                static_cast<uint8_t>(sum / weighting.divisor);
            // Every column builds on the one before, without the regrouping by four that
            // ReferenceRun does, so rounding adds up along the whole row.
            p = Plus(p, step);
        }
    }
}

std::vector<std::vector<uint8_t>> ReferenceBoxVolumes(const ReferenceAcquisition& acquisition,
                                                      ReferenceChannels kind,
                                                      const ReferenceVolumes& volumes,
                                                      const ReferenceMatrix& m,
                                                      const std::array<int32_t, 6>& box)
{
    // Both corners belong to the box.
    const auto [x0, y0, z0, x1, y1, z1] = box;
    // Adds one for the inclusive end and two for a border voxel on each side: 0 to 9 gives 12.
    const auto nx = static_cast<size_t>(x1 - x0 + 3);
    const auto ny = static_cast<size_t>(y1 - y0 + 3);
    const auto nz = static_cast<size_t>(z1 - z0 + 3);
    std::vector<std::vector<uint8_t>> out = EmptyVolumes(kind, nx * ny * nz);
    const ReferenceVec col1 = Column(m, 1);
    for (int32_t y = y1; y >= y0; --y) {
        // The y term is rounded to single precision once per y.
        const ReferenceVec yTerm{static_cast<float>(double{col1.x} * y),
                                 static_cast<float>(double{col1.y} * y),
                                 static_cast<float>(double{col1.z} * y)};
        for (int32_t x = x0; x <= x1; ++x) {
            // The points run along z, although z is the slowest axis of the output. The y term
            // carries coordinate 1.0 because it is already a product.
            const std::vector<ReferenceVec> run =
                ReferenceRun({Column(m, 3), yTerm, Column(m, 0), Column(m, 2)},
                             {1.0, static_cast<double>(x), static_cast<double>(z0)}, Column(m, 2),
                             z1 - z0 + 1);
            for (int32_t z = z0; z <= z1; ++z) {
                const ReferenceVec& p = run[static_cast<size_t>(z - z0)];
                // Shifts every axis by one for the border and flips y, so that y1 comes first. In
                // a box of 0 to 9 on each axis, the point (0, 9, 0) lands at 1 + 12 + 144 = 157.
                const size_t index = static_cast<size_t>(x - x0 + 1) +
                                     nx * static_cast<size_t>(y1 - y + 1) +
                                     nx * ny * static_cast<size_t>(z - z0 + 1);
                WritePoint(acquisition, kind, volumes, acquisition.map(p.x, p.y, p.z), out, index);
            }
        }
    }
    return out;
}

// Slices are stacked along the second matrix column, from coordinate first onwards. The mask holds
// one byte per output voxel, so its slice 0 belongs to coordinate first and not to coordinate 0.
std::vector<std::vector<uint8_t>> ReferenceMaskedSlices(const ReferenceAcquisition& acquisition,
                                                        ReferenceChannels kind,
                                                        const ReferenceVolumes& volumes,
                                                        const ReferenceMatrix& m, const uint8_t* mask,
                                                        int32_t first, int32_t count,
                                                        int32_t width, int32_t height)
{
    const size_t sliceBytes = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<std::vector<uint8_t>> out =
        EmptyVolumes(kind, sliceBytes * static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
        const double d = static_cast<double>(first) + k;
        for (int32_t r = 0; r < height; ++r) {
            const std::vector<ReferenceVec> run =
                ReferenceRun({Column(m, 3), Column(m, 1), Column(m, 2)},
                             {d, static_cast<double>(r)}, Column(m, 0), width);
            for (int32_t u = 0; u < width; ++u) {
                const size_t index = static_cast<size_t>(k) * sliceBytes +
                                     static_cast<size_t>(r) * static_cast<size_t>(width) +
                                     static_cast<size_t>(u);
                // Masked voxels are skipped before mapping and keep their initial values, just
                // like rejected points.
                if (mask[index] == 0) {
                    continue;
                }
                const ReferenceVec& p = run[static_cast<size_t>(u)];
                WritePoint(acquisition, kind, volumes, acquisition.map(p.x, p.y, p.z), out, index);
            }
        }
    }
    return out;
}

// Each kept point of the line gives one output row, running through the volume at right angles to
// the plane it was drawn on. Rows fill from the bottom up, which lets a flagged row blend with the
// one below it. For Grey the second image is never touched.
void ReferenceCutPlane(const ReferenceAcquisition& acquisition, ReferenceChannels kind,
                       const ReferenceVolumes& volumes, int32_t lowThreshold, bool invert,
                       const ReferenceMatrix& m, int planeId, const ReferenceCutLine& line,
                       int32_t width, int32_t height, uint8_t* greyOut, uint8_t* secondOut)
{
    const auto w = static_cast<size_t>(width);
    const size_t bytes = w * static_cast<size_t>(height);
    // Clears everything first, as the line may supply fewer rows than the image has.
    for (size_t i = 0; i < bytes; ++i) {
        greyOut[i] = 0;
        if (kind == ReferenceChannels::Color) {
            secondOut[i] = 0;
        } else if (kind == ReferenceChannels::Signed) {
            secondOut[i] = 128;
        }
    }
    // At most height points are looked at, counted before the step and the range test thin them
    // out.
    const auto visited = static_cast<int32_t>(
        std::min(line.points.size(), static_cast<size_t>(height > 0 ? height : 0)));
    // A step below 1 would never move the loop forward, so the cleared images are returned.
    if (line.step < 1) {
        return;
    }
    // A: (a, b, c) = (x, j, y); B: (j, x, y); C: (x, H - 1 - y, j).
    const int xAxis = planeId == 71 ? 1 : 0;
    const int yAxis = planeId == 72 ? 1 : 2;
    const int runAxis = planeId == 70 ? 1 : (planeId == 71 ? 0 : 2);
    int32_t k = 0;
    for (int32_t i = 0; i < visited; i += line.step) {
        const ReferenceCutPoint& point = line.points[static_cast<size_t>(i)];
        const int32_t x = point.x + line.offsetX;
        const int32_t y = point.y + line.offsetY;
        // A point outside the image does not advance k, so the output rows close up without a gap.
        if (x < 0 || x >= width || y < 0 || y >= height) {
            continue;
        }
        // With height 100 and startRow 0, the first kept point goes to row 99 and the next to row
        // 98. Row r + 1 is therefore the one finished just before.
        const int32_t r = height - 1 - line.startRow - k;
        const bool averaged = point.flag == 1 && k > 0 && k < width - 1 && r + 1 < height;
        // Counted before the row test, so a row that falls outside the image still uses up its
        // place.
        ++k;
        if (r < 0 || r >= height) {
            continue;
        }
        const double yCoordinate = planeId == 72 ? height - 1 - y : y;
        const std::vector<ReferenceVec> run =
            ReferenceRun({Column(m, 3), Column(m, yAxis), Column(m, xAxis)},
                         {yCoordinate, static_cast<double>(x)}, Column(m, runAxis), width);
        for (int32_t j = 0; j < width; ++j) {
            const size_t index = static_cast<size_t>(r) * w + static_cast<size_t>(j);
            const ReferenceVec& p = run[static_cast<size_t>(j)];
            const ReferencePoint sample = acquisition.map(p.x, p.y, p.z);
            // Rejected points are written as empty even in an averaged row; the row below does not
            // bleed into them.
            if (!sample.inside) {
                greyOut[index] = 0;
                if (kind == ReferenceChannels::Color) {
                    secondOut[index] = 0;
                } else if (kind == ReferenceChannels::Signed) {
                    secondOut[index] = 128;
                }
                continue;
            }
            const auto fetch = [&](const uint8_t* volume) {
                return ReferenceFetch(volume, acquisition.sampleCount, acquisition.frameStride,
                                      sample);
            };
            const int32_t g = fetch(volumes.grey);
            int32_t grey = invert ? 255 - g : g;
            int32_t second = 0;
            if (kind == ReferenceChannels::Color) {
                // Colour is kept as fetched; in this function lowThreshold acts on the signed
                // channel alone.
                second = fetch(volumes.color);
            } else if (kind == ReferenceChannels::Signed) {
                const int32_t v = fetch(volumes.signedColor);
                const int32_t distance = v > 128 ? v - 128 : 128 - v;
                second = volumes.color[sample.offset] > 2 && distance > lowThreshold ? v : 128;
            }
            if (averaged) {
                // The byte below is already inverted and may itself be an average, so flagged rows
                // form a running mean: 100, then 200 and 200 flagged, store 100, 150 and 175.
                grey = (greyOut[index + w] + grey) >> 1;
                if (kind != ReferenceChannels::Grey) {
                    second = (secondOut[index + w] + second) >> 1;
                }
            }
            greyOut[index] = static_cast<uint8_t>(grey);
            if (kind != ReferenceChannels::Grey) {
                secondOut[index] = static_cast<uint8_t>(second);
            }
        }
    }
}

}  // namespace quadrel::geometry_test
