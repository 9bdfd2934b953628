/*
 * Works out expected box volumes and cut images for the probe geometries with plain scalar
 * arithmetic. The box side only adapts types: it wraps the probe mapping as an acquisition and
 * leaves the walk to the geometry 0 reference. The cut side walks by itself, turning each accepted
 * line point into one image row and mapping every pixel of that row into the volume before
 * fetching its values. Rows fill the image from the bottom up, and a flagged row reads back the
 * row finished just before it, so they must be produced in order.
 */
#include "tests/engine/render/geometry/ProbeRegionReference.h"

#include <algorithm>

#include "tests/engine/render/geometry/Geometry0VolumeReference.h"

namespace quadrel::geometry_test {

ReferenceVec RoundedTerm(const ReferenceVec& column, double coordinate)
{
    return {static_cast<float>(static_cast<double>(column.x) * coordinate),
            static_cast<float>(static_cast<double>(column.y) * coordinate),
            static_cast<float>(static_cast<double>(column.z) * coordinate)};
}

std::vector<std::vector<uint8_t>> ReferenceBoxVolumes(const ProbeReferenceInputs& in,
                                                      const ProbeRig& rig, int32_t dataCode,
                                                      const ViewMatrix& m, const RenderBox& b)
{
    // The box walk is geometry 0's, over the probe mapping.
    const ReferenceAcquisition acquisition{
        [&in](float x, float y, float z) { return ReferenceProbeMap(in, x, y, z); },
        in.sampleCount, in.frameStride};
    const ReferenceChannels kind = dataCode == DATA_CODE_GREY         ? ReferenceChannels::Grey
                                   : dataCode == DATA_CODE_GREY_COLOR ? ReferenceChannels::Color
                                                                      : ReferenceChannels::Signed;
    const ReferenceVolumes volumes{rig.channels.grey.data(), rig.extra.data(),
                                   rig.channels.color.data(), rig.channels.signedColor.data()};
    // The acquisition as first argument selects the geometry 0 overload, so this is no recursion.
    return ReferenceBoxVolumes(acquisition, kind, volumes, m, {b.x0, b.y0, b.z0, b.x1, b.y1, b.z1});
}

void ReferenceCut(const ProbeReferenceInputs& in, const ProbeRig& v, int32_t dataCode,
                  int32_t threshold, bool invert, const ViewMatrix& m, int16_t plane,
                  const std::vector<CutLinePoint>& points, int32_t startRow, int32_t dx,
                  int32_t dy, int32_t w, int32_t h, bool unbounded, std::vector<uint8_t>& grey,
                  std::vector<uint8_t>& second)
{
    const auto bytes = static_cast<size_t>(w) * static_cast<size_t>(h);
    const uint8_t empty = dataCode == DATA_CODE_GREY_SIGNED ? 128 : 0;
    grey.assign(bytes, 0);
    // With the grey code nothing below writes this image, so it keeps 0x5A throughout.
    second.assign(bytes, dataCode == DATA_CODE_GREY ? 0x5A : empty);
    // Skipped points use up this limit too: with h = 10 the eleventh point is not looked at, even
    // if earlier ones fell outside.
    const size_t rows = std::min(points.size(), static_cast<size_t>(h));
    int32_t k = 0;
    for (size_t e = 0; e < rows; ++e) {
        const int32_t x = points[e].x + dx;
        const int32_t y = points[e].y + dy;
        // k stays put here, so the accepted rows follow one another without gaps.
        if (x < 0 || x >= w || y < 0 || y >= h) {
            continue;
        }
        const int32_t r = startRow + k;
        if (r >= h) {
            break;
        }
        // startRow must not be negative, or the row would lie past the end of the image. With h =
        // 10, r = 0 gives row 9 and r = 1 gives row 8, so the previous row sits at index + w.
        const size_t row = static_cast<size_t>(h - 1 - r) * static_cast<size_t>(w);
        // Plane A: (x, c, y); B: (c, x, y); C: (x, H - 1 - y, c).
        std::vector<ReferenceVec> run;
        if (plane == PLANE_A) {
            run = ReferenceRun({ReferenceColumn(m, 3), ReferenceColumn(m, 2), ReferenceColumn(m, 0)}, {double(y), double(x)},
                               ReferenceColumn(m, 1), w);
        } else if (plane == PLANE_B) {
            run = ReferenceRun({ReferenceColumn(m, 3), ReferenceColumn(m, 2), ReferenceColumn(m, 1)}, {double(y), double(x)},
                               ReferenceColumn(m, 0), w);
        } else {
            run = ReferenceRun({ReferenceColumn(m, 3), ReferenceColumn(m, 1), ReferenceColumn(m, 0)},
                               {double(h - 1 - y), double(x)}, ReferenceColumn(m, 2), w);
        }
        // k >= 1 guarantees a finished row below. The bounded form holds the row count against the
        // width: with w = 4, rows 1 and 2 are averaged and row 3 is not.
        const bool smooth = points[e].flag == 1 && k >= 1 && (unbounded || k <= w - 2);
        for (int32_t c = 0; c < w; ++c) {
            const size_t index = row + static_cast<size_t>(c);
            const ReferenceVec& p = run[static_cast<size_t>(c)];
            const ReferencePoint point = ReferenceProbeMap(in, p.x, p.y, p.z);
            if (!point.inside) {
                grey[index] = 0;
                if (dataCode != DATA_CODE_GREY) {
                    second[index] = empty;
                }
                continue;
            }
            auto fetch = [&](const std::vector<uint8_t>& volume) {
                return ReferenceFetch(volume.data(), in.sampleCount, in.frameStride, point);
            };
            int32_t g = fetch(v.channels.grey);
            g = invert ? 255 - g : g;
            int32_t s = 0;
            if (dataCode == DATA_CODE_GREY_COLOR) {
                s = fetch(v.channels.color);
            } else if (dataCode == DATA_CODE_GREY_SIGNED) {
                const int32_t value = fetch(v.channels.signedColor);
                // The gate is the single voxel at the point's offset, not an interpolated value.
                const int32_t gate = v.channels.color[static_cast<size_t>(point.offset)];
                const int32_t distance = value > 128 ? value - 128 : 128 - value;
                // Both comparisons are strict: at threshold 10, value 139 (distance 11) is kept
                // while 138 becomes 128.
                s = gate > 2 && distance > threshold ? value : 128;
            }
            if (smooth) {
                // The row read here may itself be averaged, so values carry upwards: 100, 50, 0
                // become 100, 75, 37.
                g = (grey[index + static_cast<size_t>(w)] + g) >> 1;
                s = (second[index + static_cast<size_t>(w)] + s) >> 1;
            }
            grey[index] = static_cast<uint8_t>(g);
            if (dataCode != DATA_CODE_GREY) {
                second[index] = static_cast<uint8_t>(s);
            }
        }
        ++k;
    }
}

}  // namespace quadrel::geometry_test
