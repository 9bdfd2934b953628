/*
 * Turns model points into voxel positions with 4-bit weights, reads the volume there by trilinear
 * interpolation, and builds section planes from the two. A plane is made row by row: ReferenceRun
 * lists the model points of a row, the mapper accepts or rejects each one, and ReferenceFetch
 * reads the channels of the accepted ones. Rounding is part of the result throughout, so the order
 * of the float operations and the shifts matters.
 */
#include "tests/reference/geometry/Geometry0Reference.h"

#include <cmath>
#include <cstddef>

namespace quadrel::geometry_test {

int32_t ReferenceConvert(float value)
{
    // This value stays for NaN and anything beyond 32 bits, so it ends as -32768 whatever the
    // sign: 40000 gives 32767, but 3e9 gives -32768.
    int32_t whole = -2147483647 - 1;
    if (value >= -2147483648.0f && value < 2147483648.0f) {
        whole = static_cast<int32_t>(std::trunc(value));
    }
    if (whole < -32768) {
        return -32768;
    }
    if (whole > 32767) {
        return 32767;
    }
    return whole;
}

ReferencePoint ReferenceMap(const ReferenceMappingInputs& in, float x, float y, float z)
{
    ReferencePoint out;
    const float r = std::sqrt(y * y + z * z);
    // Sample position in sixteenths: the low four bits become the weight, the rest the index.
    const int32_t s = ReferenceConvert(((r - in.radialOffset1) - in.radialOffset2) * 16.0f);
    const int32_t k = ReferenceConvert((x + in.halfLineSpan) * 32.0f);
    const float q0 = 1.0f / z;
    // Refines the reciprocal of z by one Newton step. For z = 0 this yields NaN, which
    // ReferenceConvert turns into -32768, so the table index below stays defined.
    const float q = q0 + q0 - (z * q0) * q0;
    const int32_t t = ReferenceConvert(y * q * 1024.0f);
    // Truncation has already moved positions just below zero to 0, so these pass. The product is
    // taken in 64 bits so that a large extent cannot overflow.
    if (k < 0 || static_cast<int64_t>(k) >= int64_t{32} * in.modelExtent) {
        return out;
    }
    // The signed value wraps to an unsigned index, -1 to 65535 for instance, so the table must
    // hold 65536 entries.
    const int32_t frameEntry = in.frameLookup[static_cast<uint16_t>(static_cast<int16_t>(t))];
    const int32_t f = frameEntry >> 4;
    // The last frame is refused because the fetch also reads frame f + 1; the line and sample
    // tests below keep the same margin.
    if (f >= in.frameCount - 1) {
        return out;
    }
    const int32_t lineEntry = in.lineLookup[k];
    const int32_t l = lineEntry >> 4;
    if (l >= in.lineCount - 1) {
        return out;
    }
    const int32_t c = s >> 4;
    if (c < 0 || c >= in.sampleCount - 1) {
        return out;
    }
    // The points (y, z) and (-y, -z) share both radius and ratio, so the sign of z alone tells
    // them apart.
    if (z < 0.0f) {
        return out;
    }
    out.inside = true;
    out.frameWeight = frameEntry & 15;
    out.lineWeight = lineEntry & 15;
    out.sampleWeight = s & 15;
    out.offset = int64_t{f} * in.frameStride + int64_t{l} * in.sampleCount + c;
    return out;
}

namespace {

// Moves from a towards b by w sixteenths. The shift rounds down, also for negative products, so
// fractions end at the higher value: 10 and 13 at weight 8 give 12 in either order.
int32_t Step(int32_t a, int32_t b, int32_t w)
{
    return a - (((a - b) * w) >> 4);
}

}  // namespace

// Blends eight voxels by line, then sample, then frame. Each stage rounds to an integer, so
// another order can change the result. The point must have been accepted, because its neighbours
// are read without a check.
int32_t ReferenceFetch(const uint8_t* volume, int32_t samples, int32_t stride,
                       const ReferencePoint& point)
{
    const uint8_t* v = volume + point.offset;
    const int32_t wl = point.lineWeight;
    // Between line l and l + 1 first, for (sample, frame) = (0,0), (1,0), (0,1), (1,1).
    const int32_t s0f0 = Step(v[0], v[samples], wl);
    const int32_t s1f0 = Step(v[1], v[samples + 1], wl);
    const int32_t s0f1 = Step(v[stride], v[stride + samples], wl);
    const int32_t s1f1 = Step(v[stride + 1], v[stride + samples + 1], wl);
    const int32_t f0 = Step(s0f0, s1f0, point.sampleWeight);
    const int32_t f1 = Step(s0f1, s1f1, point.sampleWeight);
    return Step(f0, f1, point.frameWeight);
}

std::vector<ReferenceVec> ReferenceRun(const std::vector<ReferenceVec>& terms,
                                       const std::vector<double>& coordinates, ReferenceVec step,
                                       int32_t count)
{
    // terms[0] is the origin; terms[i] for i >= 1 is multiplied by coordinates[i - 1]
    // (a coordinate of 1.0 adds a term that is already a product).
    double x = terms[0].x;
    double y = terms[0].y;
    double z = terms[0].z;
    // Needs one coordinate for each term after the origin. The terms are added in the order given,
    // which is part of the rounding.
    for (size_t i = 1; i < terms.size(); ++i) {
        x += static_cast<double>(terms[i].x) * coordinates[i - 1];
        y += static_cast<double>(terms[i].y) * coordinates[i - 1];
        z += static_cast<double>(terms[i].z) * coordinates[i - 1];
    }
    ReferenceVec groupStart{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    std::vector<ReferenceVec> points;
    for (int32_t g = 0; g < count; g += 4) {
        ReferenceVec lane = groupStart;
        for (int32_t i = 0; i < 4 && g + i < count; ++i) {
            points.push_back(lane);
            lane = {lane.x + step.x, lane.y + step.y, lane.z + step.z};
        }
        // Steps from the group start and not from the last lane, so the rounding errors of the
        // four additions are not carried on. The last group may be cut short by count.
        groupStart = {groupStart.x + 4.0f * step.x, groupStart.y + 4.0f * step.y,
                      groupStart.z + 4.0f * step.z};
    }
    return points;
}

void ReferencePlane(const ReferenceMappingInputs& in, ReferenceChannels channels,
                    const uint8_t* grey, const uint8_t* color, const uint8_t* signedColor,
                    int32_t lowThreshold, bool invert, const ReferenceMatrix& m, int planeId,
                    float depth, int32_t width, int32_t height, uint8_t* greyOut,
                    uint8_t* secondOut)
{
    ReferencePlaneWith([&in](float x, float y, float z) { return ReferenceMap(in, x, y, z); },
                       in.sampleCount, in.frameStride, channels, grey, color, signedColor,
                       lowThreshold, invert, m, planeId, depth, width, height, greyOut, secondOut);
}

void ReferencePlaneWith(const ReferenceMapper& map, int32_t sampleCount, int32_t frameStride,
                        ReferenceChannels channels, const uint8_t* grey, const uint8_t* color,
                        const uint8_t* signedColor, int32_t lowThreshold, bool invert,
                        const ReferenceMatrix& m, int planeId, float depth, int32_t width,
                        int32_t height, uint8_t* greyOut, uint8_t* secondOut)
{
    auto column = [&m](int k) {
        return ReferenceVec{static_cast<float>(m[k]), static_cast<float>(m[4 + k]),
                            static_cast<float>(m[8 + k])};
    };
    // Plane A: a = u, b = depth, c = H - 1 - r. B: a = depth, b = u, c = H - 1 - r.
    // C: a = u, b = r, c = depth.
    const int runAxis = planeId == 71 ? 1 : 0;
    const int depthAxis = planeId == 70 ? 1 : (planeId == 71 ? 0 : 2);
    const int rowAxis = planeId == 72 ? 1 : 2;
    // The depth product is rounded to single precision here and then passed with coordinate 1.0,
    // so that ReferenceRun does not scale it again.
    const ReferenceVec depthTerm{static_cast<float>(m[depthAxis] * static_cast<double>(depth)),
                                 static_cast<float>(m[4 + depthAxis] * static_cast<double>(depth)),
                                 static_cast<float>(m[8 + depthAxis] * static_cast<double>(depth))};
    for (int32_t r = 0; r < height; ++r) {
        // Planes 70 and 71 are stored upside down: with height 100, row 0 has coordinate 99.
        const double rowCoordinate = planeId == 72 ? r : height - 1 - r;
        const std::vector<ReferenceVec> points = ReferenceRun(
            {column(3), depthTerm, column(rowAxis)}, {1.0, rowCoordinate}, column(runAxis), width);
        for (int32_t u = 0; u < width; ++u) {
            const ReferenceVec& p = points[static_cast<size_t>(u)];
            const ReferencePoint point = map(p.x, p.y, p.z);
            const size_t index = static_cast<size_t>(r) * static_cast<size_t>(width) +
                                 static_cast<size_t>(u);
            if (!point.inside) {
                greyOut[index] = 0;
                if (channels == ReferenceChannels::Color) {
                    secondOut[index] = 0;
                } else if (channels == ReferenceChannels::Signed) {
                    // 128 is the zero of the signed channel, so rejected points show no value on
                    // either side.
                    secondOut[index] = 128;
                }
                continue;
            }
            const int32_t g = ReferenceFetch(grey, sampleCount, frameStride, point);
            greyOut[index] = static_cast<uint8_t>(invert ? 255 - g : g);
            if (channels == ReferenceChannels::Color) {
                const int32_t v = ReferenceFetch(color, sampleCount, frameStride, point);
                secondOut[index] = static_cast<uint8_t>(v > lowThreshold ? v : 0);
            } else if (channels == ReferenceChannels::Signed) {
                const int32_t v =
                    ReferenceFetch(signedColor, sampleCount, frameStride, point);
                // The gate reads the single voxel at the cell's base corner, without
                // interpolation. A signed value of 120 lies 8 from the middle, so a threshold of 8
                // or more turns it into 128.
                const int32_t gate = color[point.offset];
                const int32_t distance = v > 128 ? v - 128 : 128 - v;
                secondOut[index] =
                    static_cast<uint8_t>(gate > 2 && distance > lowThreshold ? v : 128);
            }
        }
    }
}

}  // namespace quadrel::geometry_test
