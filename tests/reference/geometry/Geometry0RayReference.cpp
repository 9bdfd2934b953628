/*
 * Casts one ray per pixel through a box of the volume and turns what it gathers into a primary and
 * a companion byte image. The mode picks two quantities. Each ray walks from z0 to z1 along the
 * third matrix column, ReferenceMap places every sample in the acquisition, ReferenceFetch reads
 * it, and a Ray holds the running totals. A byte curve then gives the pixel. Sum images need a
 * second pass, because they are scaled by the largest sum of the whole view. Pixels the loop
 * skipped are settled last.
 */
#include "tests/reference/geometry/Geometry0RayReference.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/reference/ReferenceTables.h"

namespace quadrel::geometry_test {

namespace {

// The kTrans pair weights samples by the light still left, the kComp pair by opacity gathered so
// far with an early end, and kAtt composites a depth factor in place of the grey value.
enum Quantity { kTransGrey, kTransExtra, kComp, kCompExtra, kMax, kMin, kSum, kAtt };

// Primary and companion quantity of each mode, read off the mode table.
void Quantities(int mode, Quantity& primary, Quantity& companion)
{
    switch (mode) {
        case 0: primary = kTransGrey; companion = kTransExtra; return;
        case 1: primary = kComp; companion = kMax; return;
        case 2: primary = kComp; companion = kMin; return;
        case 3: primary = kComp; companion = kSum; return;
        case 4: primary = kComp; companion = kAtt; return;
        case 5: case 14: primary = kMax; companion = kCompExtra; return;
        case 6: case 9: primary = kMax; companion = kMin; return;
        case 7: case 12: primary = kMax; companion = kSum; return;
        case 8: case 15: primary = kMin; companion = kCompExtra; return;
        case 10: case 13: primary = kMin; companion = kSum; return;
        case 11: case 16: primary = kSum; companion = kCompExtra; return;
        // Reached by mode 17 and by any value not listed. Modes that share a case also agree in
        // every later test of the mode, so they render the same images.
        default: primary = kCompExtra; companion = kAtt; return;
    }
}

// Running totals of one ray, with opacity and transmission in fixed point where 1024 is full. The
// minimum starts at 1024, which the later mask with 255 turns into 0 when no positive sample was
// met.
struct Ray {
    int64_t tGrey = 0, sGrey = 0, tExtra = 0, sExtra = 0;
    int64_t aGrey = 0, cGrey = 0, attGrey = 0;
    bool stopGrey = false;
    int64_t aExtra = 0, cExtra = 0;
    bool stopExtra = false;
    int32_t maximum = 0;
    int32_t minimum = 1024;
    int64_t sum = 0;
    int64_t k = 0;
};

}  // namespace

void ReferenceRayView(const ReferenceMappingInputs& mapping, const ReferenceRayInputs& in,
                      int mode, bool preview, uint8_t* primary, uint8_t* companion)
{
    const int step = preview ? 2 : 1;
    // These modes leave out the last row and column. No mode with a kSum quantity is among them,
    // so the scaling pass covers images computed to the full size.
    const bool shortPass = mode == 0 || mode == 2 || mode == 4 || mode == 5 || mode == 14 ||
                           mode == 6 || mode == 9 || mode == 8 || mode == 15 || mode == 17;
    // In preview this is 983 (0.96 * 1024 = 983.04, truncated). Mode 0 starts its transmission
    // there; the other modes stop compositing once the opacity reaches it.
    const int32_t limit = static_cast<int32_t>(std::trunc((preview ? 0.96 : 1.0) * 1024.0));
    const auto threshold = static_cast<int32_t>(std::trunc(in.opacityThreshold * 1024.0));
    Quantity first{};
    Quantity second{};
    Quantities(mode, first, second);
    // The object's two curves and the mode's own.
    const reference::ByteCurve primaryCurve = reference::GammaCurve(1.2, 30, 30);
    const reference::ByteCurve& companionCurve = primaryCurve;
    const reference::ByteCurve maxCurve = reference::GammaCurve(-0.96, 49, 35);
    const reference::ByteCurve minCurve = reference::GammaCurve(1.8, 0, 0);
    const reference::ByteCurve sumCurve = reference::GammaCurve(1.0, 35, 45);
    const reference::ByteCurve attCurve = reference::GammaCurve(1.4, 40, 40);
    const double ddx = in.x1 - in.x0;
    const double ddy = in.y1 - in.y0;
    const double ddz = in.z1 - in.z0;
    const auto n = static_cast<int32_t>(std::trunc(std::sqrt(ddx * ddx + ddy * ddy + ddz * ddz)));
    const std::vector<int32_t> attenuation = reference::DepthAttenuation(std::max(n, 1), false);
    // Starts the depth index part way into the table, so a ray shorter than the box diagonal sits
    // near its middle. For extents 30, 40 and 120, n is 130 and the start is (130 - 119) >> 1 = 5.
    const int64_t k0 = std::max<int64_t>((int64_t{n} - static_cast<int64_t>(std::trunc(static_cast<float>(ddz) - 1.0f))) >> 1, 0);
    auto f = [&](int k) { return static_cast<float>(in.matrix[k]); };
    const float m0[3] = {f(0), f(4), f(8)};
    const float m1[3] = {f(1), f(5), f(9)};
    const float m2[3] = {f(2), f(6), f(10)};
    const float m3[3] = {f(3), f(7), f(11)};
    const int32_t rows = shortPass ? in.height - 1 : in.height;
    const int32_t cols = shortPass ? in.width - 1 : in.width;
    std::vector<int64_t> sums(static_cast<size_t>(in.width) * static_cast<size_t>(std::max(in.height, 0)), 0);
    int64_t largest = 0;
    for (int32_t y = 0; y < rows; y += step) {
        float m1y[3];
        for (int i = 0; i < 3; ++i) {
            m1y[i] = static_cast<float>(static_cast<double>(m1[i]) * y);
        }
        // Rows outside the box are cleared over the full width, pixel by pixel, even in preview;
        // rows inside it follow the mode's column limit and the preview step.
        for (int32_t x = 0; x < (y < in.y0 || y > in.y1 ? in.width : cols); x += (y < in.y0 || y > in.y1 ? 1 : step)) {
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(in.width) + static_cast<size_t>(x);
            if (y < in.y0 || y > in.y1 || x < in.x0 || x > in.x1) {
                primary[at] = 0;
                companion[at] = 0;
                continue;
            }
            Ray r;
            r.tGrey = limit;
            r.tExtra = limit;
            r.k = k0;
            // The ray start is summed in double and rounded once per component; only the row term
            // was already rounded. Another order or an extra rounding could move a sample to a
            // neighbouring weight.
            float start[3];
            for (int i = 0; i < 3; ++i) {
                start[i] = static_cast<float>(static_cast<double>(m3[i]) + static_cast<double>(m1y[i]) +
                                              static_cast<double>(m0[i]) * x +
                                              static_cast<double>(m2[i]) * in.z0);
            }
            const int64_t count = int64_t{in.z1} - in.z0 + 1;
            for (int64_t g = 0; g < count; g += 4) {
                float lanes[4][3];
                // Mode 0 adds the step in single precision and moves the group start by four steps
                // at once. The other modes carry a double through the four lanes and round it for
                // each lane and at the group's end. The two can differ in the last bits, so they
                // must stay apart.
                if (mode == 0) {
                    for (int i = 0; i < 3; ++i) {
                        float p = start[i];
                        for (int l = 0; l < 4; ++l) {
                            lanes[l][i] = p;
                            p = p + m2[i];
                        }
                        start[i] = start[i] + 4.0f * m2[i];
                    }
                } else {
                    for (int i = 0; i < 3; ++i) {
                        double p = start[i];
                        for (int l = 0; l < 4; ++l) {
                            lanes[l][i] = static_cast<float>(p);
                            p += static_cast<double>(m2[i]);
                        }
                        start[i] = static_cast<float>(p);
                    }
                }
                for (int l = 0; l < 4 && g + l < count; ++l) {
                    const ReferencePoint point = ReferenceMap(mapping, lanes[l][0], lanes[l][1], lanes[l][2]);
                    // A rejected sample also leaves the depth index alone, so k counts accepted
                    // samples and not ray steps.
                    if (!point.inside) {
                        continue;
                    }
                    const int32_t v = ReferenceFetch(in.grey, mapping.sampleCount, mapping.frameStride, point);
                    const int32_t a = in.opacity[v];
                    if (mode == 0) {
                        const int32_t e = ReferenceFetch(in.extra, mapping.sampleCount, mapping.frameStride, point);
                        const int32_t ae = in.opacity[e];
                        if (a != 0) {
                            // Two factors of 1024 build up here, hence the later shift by 20. With
                            // a = 512, v = 200 and full light, the sum is 104857600, which shifts
                            // to 100, and the light falls to 512.
                            r.sGrey += int64_t{a} * v * r.tGrey;
                            r.tGrey = ((1024 - a) * r.tGrey) >> 10;
                        }
                        if (ae != 0) {
                            r.sExtra += int64_t{ae} * e * r.tExtra;
                            r.tExtra = ((1024 - ae) * r.tExtra) >> 10;
                        }
                        continue;
                    }
                    if (!r.stopGrey && a > threshold) {
                        // The sample takes its share of the opacity still free: two samples of 512
                        // add 512 and then 256. As the shift rounds down, a sample below 1024 can
                        // never fill the last step, so a limit of 1024 needs a fully opaque one.
                        const int64_t t = ((1024 - r.aGrey) * a) >> 10;
                        r.aGrey += t;
                        r.cGrey += t * v;
                        r.attGrey += attenuation[static_cast<size_t>(std::min<int64_t>(r.k, n < 1 ? 0 : std::max(n, 1) - 1))] * t;
                        r.stopGrey = r.aGrey >= limit;
                    }
                    ++r.k;
                    // Maximum, minimum and sum keep taking samples after compositing has stopped.
                    r.maximum = std::max(r.maximum, v);
                    // Zero samples are left out, or one empty voxel would decide the minimum.
                    if (v > 0) {
                        r.minimum = std::min(r.minimum, v);
                    }
                    r.sum += v;
                    if (first == kCompExtra || second == kCompExtra) {
                        if (!r.stopExtra) {
                            const int32_t e = ReferenceFetch(in.extra, mapping.sampleCount, mapping.frameStride, point);
                            const int32_t ae = in.opacity[e];
                            if (ae > threshold) {
                                const int64_t t = ((1024 - r.aExtra) * ae) >> 10;
                                r.aExtra += t;
                                r.cExtra += t * e;
                                r.stopExtra = r.aExtra >= limit;
                            }
                        }
                    }
                }
            }
            // Scales a total back to a byte and applies its curve. A sum returns 0 for now, since
            // its scale is unknown until all rays are done.
            auto out = [&](Quantity q) -> uint8_t {
                switch (q) {
                    case kTransGrey: return primaryCurve[(r.sGrey >> 20) & 255];
                    case kTransExtra: return companionCurve[(r.sExtra >> 20) & 255];
                    case kComp: return primaryCurve[(r.cGrey >> 10) & 255];
                    case kCompExtra: return companionCurve[(r.cExtra >> 10) & 255];
                    case kMax: return maxCurve[r.maximum];
                    case kMin: return minCurve[r.minimum & 255];
                    case kAtt: return attCurve[(r.attGrey >> 10) & 255];
                    case kSum: return 0;
                }
                return 0;
            };
            primary[at] = out(first);
            companion[at] = out(second);
            sums[at] = r.sum;
            largest = std::max(largest, r.sum);
        }
    }
    if (first == kSum || second == kSum) {
        // Also visits pixels outside the box; their sums are still zero, so they become
        // sumCurve[0] instead of the 0 written earlier.
        uint8_t* image = first == kSum ? primary : companion;
        for (int32_t y = 0; y < in.height; y += step) {
            for (int32_t x = 0; x < in.width; x += step) {
                const size_t at = static_cast<size_t>(y) * static_cast<size_t>(in.width) + static_cast<size_t>(x);
                int64_t q = 0;
                if (largest > 0) {
                    const double scaled = static_cast<double>(sums[at]) * (255.0 / static_cast<double>(largest));
                    // Mode 3 rounds to nearest, the others truncate: a sum of 101 against a
                    // largest of 300 scales to 85.85, giving 86 in mode 3 and 85 elsewhere.
                    q = static_cast<int64_t>(std::trunc(mode == 3 ? scaled + 0.5 : scaled));
                }
                image[at] = sumCurve[q & 255];
            }
        }
    }
    if (preview) {
        reference::FillFromTop(primary, in.width, in.height, 0);
        reference::FillFromTop(companion, in.width, in.height, 0);
    } else if (shortPass && in.width > 0 && in.height > 0) {
        // The short pass never computed this last row and column inside the box, so without
        // clearing them the caller's old bytes would remain.
        for (int32_t x = 0; x < in.width; ++x) {
            primary[static_cast<size_t>(in.height - 1) * static_cast<size_t>(in.width) + static_cast<size_t>(x)] = 0;
            companion[static_cast<size_t>(in.height - 1) * static_cast<size_t>(in.width) + static_cast<size_t>(x)] = 0;
        }
        for (int32_t y = 0; y < in.height; ++y) {
            primary[static_cast<size_t>(y) * static_cast<size_t>(in.width) + static_cast<size_t>(in.width - 1)] = 0;
            companion[static_cast<size_t>(y) * static_cast<size_t>(in.width) + static_cast<size_t>(in.width - 1)] = 0;
        }
    }
}

}  // namespace quadrel::geometry_test
