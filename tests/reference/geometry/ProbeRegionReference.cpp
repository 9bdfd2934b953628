/*
 * Builds the expected box volumes and cut images by sending view positions through
 * ReferenceProbeMap and fetching voxels at the points it returns. The box path only wraps the
 * mapping and hands it to the shared walk. The cut path places one image row for each usable cut
 * point, from the bottom of the image upwards, and may average a row with the one written just
 * before it, so rows must be produced in that order.
 */
#include "tests/reference/geometry/ProbeRegionReference.h"

#include <algorithm>

#include "quadrel/msg3d.h"
#include "tests/reference/geometry/ProbeVolumes.h"

namespace quadrel::geometry_test {

// The product is formed in double and rounded once per component; multiplying in float would round
// the coordinate first.
ReferenceVec RoundedTerm(const ReferenceVec& column, double coordinate)
{
    return {static_cast<float>(static_cast<double>(column.x) * coordinate),
            static_cast<float>(static_cast<double>(column.y) * coordinate),
            static_cast<float>(static_cast<double>(column.z) * coordinate)};
}

std::vector<std::vector<uint8_t>> ReferenceBoxVolumes(const ProbeReferenceInputs& in,
                                                      const ReferenceVolumes& volumes,
                                                      int32_t dataCode, const ReferenceMatrix& m,
                                                      const std::array<int32_t, 6>& box)
{
    // The box walk is geometry 0's, over the probe mapping.
    const ReferenceAcquisition acquisition{
        [&in](float x, float y, float z) { return ReferenceProbeMap(in, x, y, z); },
        in.sampleCount, in.frameStride};
    // A code that is neither grey nor grey with colour is handled as signed.
    const ReferenceChannels kind = dataCode == DATA_CODE_GREY         ? ReferenceChannels::Grey
                                   : dataCode == DATA_CODE_GREY_COLOR ? ReferenceChannels::Color
                                                                      : ReferenceChannels::Signed;
    return ReferenceBoxVolumes(acquisition, kind, volumes, m, box);
}

void ReferenceCut(const ProbeReferenceInputs& in, const ReferenceVolumes& v, int32_t dataCode,
                  int32_t threshold, bool invert, const ReferenceMatrix& m, int16_t plane,
                  const std::vector<ReferenceCutPoint>& points, int32_t startRow, int32_t dx,
                  int32_t dy, int32_t w, int32_t h, bool unbounded, std::vector<uint8_t>& grey,
                  std::vector<uint8_t>& second)
{
    const auto bytes = static_cast<size_t>(w) * static_cast<size_t>(h);
    // 128 is the signed channel's zero level, so an empty signed pixel is 128 and an empty colour
    // pixel 0.
    const uint8_t empty = dataCode == DATA_CODE_GREY_SIGNED ? 128 : 0;
    grey.assign(bytes, 0);
    // With DATA_CODE_GREY the loops below never write `second`, so it keeps 0x5A in every byte.
    second.assign(bytes, dataCode == DATA_CODE_GREY ? 0x5A : empty);
    const size_t rows = std::min(points.size(), static_cast<size_t>(h));
    // k counts the points that fall inside the image, not the points visited. A skipped point
    // therefore leaves no blank row.
    int32_t k = 0;
    for (size_t e = 0; e < rows; ++e) {
        const int32_t x = points[e].x + dx;
        const int32_t y = points[e].y + dy;
        if (x < 0 || x >= w || y < 0 || y >= h) {
            continue;
        }
        const int32_t r = startRow + k;
        // r only grows from here, so no later point could fit either.
        if (r >= h) {
            break;
        }
        // Rows fill upwards: with h = 8 and startRow = 2, the first goes to image row 5 and the
        // next to row 4. startRow must not be negative, or the row would lie past the buffer.
        const size_t row = static_cast<size_t>(h - 1 - r) * static_cast<size_t>(w);
        // Plane A: (x, c, y); B: (c, x, y); C: (x, H - 1 - y, c).
        std::vector<ReferenceVec> run;
        // Each call passes the translation column first, then the two columns whose coordinates
        // stay fixed along the row, and last the column that c steps along.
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
        // The first row has no predecessor to average with, and at startRow 0 the row beneath it
        // would be outside the buffer. With w = 64 the bounded form averages k from 1 to 62.
        const bool smooth = points[e].flag == 1 && k >= 1 && (unbounded || k <= w - 2);
        for (int32_t c = 0; c < w; ++c) {
            const size_t index = row + static_cast<size_t>(c);
            const ReferenceVec& p = run[static_cast<size_t>(c)];
            const ReferencePoint point = ReferenceProbeMap(in, p.x, p.y, p.z);
            // Outside pixels stay at the empty level even when `invert` is set, and they skip the
            // averaging.
            if (!point.inside) {
                grey[index] = 0;
                if (dataCode != DATA_CODE_GREY) {
                    second[index] = empty;
                }
                continue;
            }
            auto fetch = [&](const uint8_t* volume) {
                return ReferenceFetch(volume, in.sampleCount, in.frameStride, point);
            };
            int32_t g = fetch(v.grey);
            g = invert ? 255 - g : g;
            int32_t s = 0;
            if (dataCode == DATA_CODE_GREY_COLOR) {
                s = fetch(v.color);
            } else if (dataCode == DATA_CODE_GREY_SIGNED) {
                const int32_t value = fetch(v.signedColor);
                // The gate is the single voxel at the point's offset, not an interpolated value,
                // so signed data needs v.color as well as v.signedColor.
                const int32_t gate = v.color[point.offset];
                const int32_t distance = value > 128 ? value - 128 : 128 - value;
                // With threshold 10, a value of 139 is kept and 138 falls back to 128.
                s = gate > 2 && distance > threshold ? value : 128;
            }
            if (smooth) {
                // index + w is the row written before this one, which may itself be an average, so
                // smoothing carries on from row to row. 100 below and 51 here give 75, as the
                // shift drops the half.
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
