/*
 * Recomputes the two-channel and grey 3D views one pixel at a time, so that each rounding step can
 * be followed by hand. A view function loops over the pixels of the render box and gives
 * MarchPixel a lambda; MarchPixel maps each depth step and passes on the points that fall inside.
 * The lambda fetches samples, updates the pixel's running sums and answers with a Verdict that
 * steers the march. After the march the sums are shifted down to bytes, most of them through a
 * curve, and a preview, which marches only even rows and columns, is filled in last.
 */
#include "tests/reference/geometry/ProbeRayReference.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "tests/reference/ReferenceTables.h"

namespace quadrel::geometry_test {

namespace {

// The lane's answer to MarchPixel: go on to the next lane, end this pixel's ray, or go back and
// march again in single steps.
enum Verdict { kNext, kEnd, kRestart };

// The three numbers pass straight to the shared gamma curve builder; results are read as a table
// indexed by a byte.
reference::ByteCurve Curve(double g, double a, double b)
{
    return reference::GammaCurve(g, a, b);
}

// The opacity ramps of a two-channel mode, as its row of the mode table names
// them: grey 1, grey 2, colour 1, colour 2 as (start, slope), user standing for
// the colour range start and exponent; grey ramps plain, colour ramps signed for
// code 52 (modes 20-22 read colour 1 only).
std::array<reference::OpacityRamp, 4> ModeRamps(const ProbeRayInputs& in, int mode, bool sign)
{
    struct Ramp {
        bool user;
        int32_t start;
        double slope;
    };
    constexpr Ramp kUser{true, 0, 0.0};
    constexpr Ramp kG25{false, 20, 2.5};
    constexpr Ramp kG02{false, 20, 0.2};
    constexpr Ramp kC25{false, 40, 2.5};
    constexpr Ramp kC02{false, 40, 0.2};
    // The default of four user rows is what modes 20-22 run with; the switch replaces only the
    // rows a mode fixes. Mode 26, for example, fixes both grey ramps and leaves both colour ramps
    // to the user.
    std::array<Ramp, 4> ramps{kUser, kUser, kUser, kUser};
    switch (mode) {
        case 25: ramps = {kUser, kUser, kC25, kC02}; break;
        case 26: ramps = {kG25, kG02, kUser, kUser}; break;
        case 27: ramps = {kG25, kG02, kC25, kC02}; break;
        case 28: ramps = {kG02, kG02, kUser, kUser}; break;
        case 29: ramps = {kG02, kG02, kC25, kC02}; break;
        default: break;
    }
    std::array<reference::OpacityRamp, 4> tables{};
    for (size_t i = 0; i < 4; ++i) {
        // Only the start and slope can be fixed by the mode. The range end comes from the inputs
        // for fixed rows as well, so changing it affects all the ramps.
        const int32_t start = ramps[i].user ? in.colorRangeStart : ramps[i].start;
        const double slope = ramps[i].user ? in.colorExponent : ramps[i].slope;
        tables[i] = i >= 2 && sign ? reference::SignedColorRamp(start, slope, in.colorRangeEnd)
                                   : reference::ColorRamp(start, slope, in.colorRangeEnd);
    }
    return tables;
}

// The depth table of a box: n = trunc(sqrt(dx^2 + dy^2 + dz^2)) entries
// trunc(exp(-1.5 i / (n - 1)) x scale + 1.5); one entry of scale + 1 when n < 2.
std::vector<int64_t> DepthTable(const ProbeRayInputs& in, bool half, int64_t& first)
{
    const double dx = in.x1 - in.x0;
    const double dy = in.y1 - in.y0;
    const double dz = in.z1 - in.z0;
    const auto n = static_cast<int64_t>(std::trunc(std::sqrt(dx * dx + dy * dy + dz * dz)));
    const double scale = half ? 127.0 : 254.0;
    std::vector<int64_t> table;
    // A table of one entry would make n - 1 zero in the exponent, hence the separate case. It
    // stores 255, or 128 for the half scale. With n = 2 and the full scale the entries are 255 and
    // 58.
    if (n < 2) {
        table.push_back(static_cast<int64_t>(scale + 1.5));
    } else {
        for (int64_t i = 0; i < n; ++i) {
            table.push_back(static_cast<int64_t>(
                std::trunc(std::exp(-1.5 * static_cast<double>(i) / static_cast<double>(n - 1)) *
                               scale +
                           1.5)));
        }
    }
    // The table spans the box diagonal while a ray covers only its depth, so the ray starts part
    // way in and is centred on it. Extents of 30, 40 and 120 give n = 130 and first = (130 - 120 +
    // 1) >> 1 = 5.
    first = (n - (int64_t{in.z1} - in.z0) + 1) >> 1;
    return table;
}

// The clamp matters because a ray can take one more step than the table has entries: extents 0, 0
// and 120 give n = 120 and first = 0, but 121 steps, so k = 120 reads entry 119. The table is
// never empty, so the upper bound is at least 0.
int64_t Entry(const std::vector<int64_t>& table, int64_t k)
{
    return table[static_cast<size_t>(std::clamp<int64_t>(k, 0, static_cast<int64_t>(table.size()) - 1))];
}

// The ray of pixel (u, v): lanes of groups from z0, lane k of a group starting at g
// at step g + k d (d = 4 while coarse, else 1), taken while the step is at most z1.
// The products M1 v and M0 u are rounded to single precision once per pixel; the
// first point of a march (at z0, or at the restart step) is M3 + M1 v + M0 u + M2 g
// summed in double from these and rounded once; the lanes follow by
// single-precision additions of d M2, the next group by adding 4 d M2.
template <typename Lane>
void MarchPixel(const ProbeReferenceInputs& map, const ProbeRayInputs& in, int32_t u, int32_t v,
                bool coarse, Lane&& lane)
{
    // The matrix is read as three rows of four, narrowed to single precision before any product is
    // formed. Keeping it in double would change the mapped points in their last bits.
    float m[3][4];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            m[r][c] = static_cast<float>(in.matrix[static_cast<size_t>(r * 4 + c)]);
        }
    }
    float rowProduct[3];
    float columnProduct[3];
    for (int r = 0; r < 3; ++r) {
        rowProduct[r] = m[r][1] * static_cast<float>(v);
        columnProduct[r] = m[r][0] * static_cast<float>(u);
    }
    // Used for the first point and again after a restart, so a restarted march does not inherit
    // the rounding collected by the coarse additions.
    const auto startAt = [&](int64_t w, float* p) {
        for (int r = 0; r < 3; ++r) {
            p[r] = static_cast<float>(static_cast<double>(m[r][3]) + static_cast<double>(rowProduct[r]) +
                                      static_cast<double>(columnProduct[r]) +
                                      static_cast<double>(m[r][2]) * static_cast<double>(w));
        }
    };
    int64_t d = coarse ? 4 : 1;
    int64_t g = in.z0;
    float p[3];
    startAt(g, p);
    // Here p is the point of lane 0 of the group at g, and both must move together. Lane points
    // are built on a copy, so their repeated additions do not leak into the next group's start.
    while (g <= in.z1) {
        float lanePoint[3] = {p[0], p[1], p[2]};
        bool restarted = false;
        for (int64_t k = 0; k < 4; ++k) {
            const int64_t w = g + k * d;
            if (k > 0) {
                for (int r = 0; r < 3; ++r) {
                    lanePoint[r] = lanePoint[r] + static_cast<float>(d) * m[r][2];
                }
            }
            // Lanes past the box's far face are dropped, not sampled: the view shows
            // nothing from beyond its render box.
            if (w > in.z1) {
                break;
            }
            const ReferencePoint point = ReferenceProbeMap(map, lanePoint[0], lanePoint[1], lanePoint[2]);
            // An outside point never reaches the lane function, so it cannot end the ray, and any
            // counter kept in the lambda counts inside points only.
            if (!point.inside) {
                continue;
            }
            const Verdict verdict = lane(point);
            if (verdict == kEnd) {
                return;
            }
            if (verdict == kRestart) {
                // A hit in the first group restarts at z0 whichever lane found it. Later the march
                // goes back to the step after the previous coarse one: with g = 16 and a hit at w
                // = 20 it resumes at 17, since 16 was already tested. The lambda must not ask
                // again once it has its hit, or the march would repeat itself.
                g = g == in.z0 ? g : w - 3;
                d = 1;
                startAt(g, p);
                restarted = true;
                break;
            }
        }
        // After a restart g and p already describe the new group; advancing here as well would
        // skip its four steps.
        if (!restarted) {
            g += 4 * d;
            for (int r = 0; r < 3; ++r) {
                p[r] = p[r] + static_cast<float>(4 * d) * m[r][2];
            }
        }
    }
}

int32_t Fetch(const uint8_t* volume, const ProbeReferenceInputs& map, const ReferencePoint& point)
{
    return ReferenceFetch(volume, map.sampleCount, map.frameStride, point);
}

// Preview quick test: two extra bytes (offset and two lines on), while the second
// lies inside the volume; `opacity` null compares the raw bytes.
bool QuickEmpty(const ProbeRayInputs& in, const ProbeReferenceInputs& map, int64_t offset,
                const int32_t* opacity)
{
    const int64_t o2 = offset + 2 * int64_t{map.sampleCount};
    // With no second byte to read the point counts as not empty, so it goes on to the full fetch.
    if (o2 >= in.volumeBytes) {
        return false;
    }
    const int32_t a = in.extra[offset];
    const int32_t b = in.extra[o2];
    // The halving drops the low bit, so a sum of 1 still counts as empty while a sum of 2 does
    // not.
    return opacity != nullptr ? ((opacity[a] + opacity[b]) >> 1) == 0 : ((a + b) >> 1) == 0;
}

// High and Low keep clear of 127 and 128: a zero magnitude gives 129 here and 126 in Low. A signed
// pixel can therefore be told apart from the 128 background.
uint8_t High(int64_t x)
{
    return static_cast<uint8_t>(std::clamp<int64_t>(128 + x, 129, 255));
}

uint8_t Low(int64_t x)
{
    return static_cast<uint8_t>(std::clamp<int64_t>(127 - x, 0, 126));
}

// The larger sum picks the side and the other is dropped. A tie goes to the negative side, so two
// zero sums give 126.
uint8_t SignedByte(int64_t p, int64_t n)
{
    return p > n ? High(p >> 20) : Low(n >> 20);
}

void ClearLastRowAndColumn(const ProbeRayInputs& in, uint8_t* a, uint8_t* b)
{
    // An empty image has no last row, and height - 1 would wrap to a huge index in the unsigned
    // arithmetic below.
    if (in.width <= 0 || in.height <= 0) {
        return;
    }
    const auto w = static_cast<size_t>(in.width);
    for (size_t x = 0; x < w; ++x) {
        a[static_cast<size_t>(in.height - 1) * w + x] = 0;
        b[static_cast<size_t>(in.height - 1) * w + x] = 0;
    }
    for (size_t y = 0; y < static_cast<size_t>(in.height); ++y) {
        a[y * w + w - 1] = 0;
        b[y * w + w - 1] = 0;
    }
}

// Form A: a sample whose opacity exceeds the floor adds c = ((1024 - A) a) >> 10
// until A reaches the limit.
struct FormA {
    // The opacity gathered so far in 1/1024 units, and the sum of values weighted by each sample's
    // share c; s >> 10 is the composited value.
    int64_t a = 0, s = 0;
    bool done = false;
    // Returns the share c so the caller can weight it by depth as well, or 0 when the sample is
    // ignored. Starting from a = 0, alpha 512 and value 200 give c = 512 and s = 102400, which is
    // 100 after the shift; a second sample of alpha 512 gets only c = 256.
    int64_t Add(int32_t alpha, int32_t value, int32_t floor, int32_t limit)
    {
        if (done || alpha <= floor) {
            return 0;
        }
        const int64_t c = ((1024 - a) * alpha) >> 10;
        a += c;
        s += c * value;
        done = a >= limit;
        return c;
    }
};

// Form T: counts down the remaining transparency t instead of counting opacity up. The caller sets
// t to its start level. With t = 1024, alpha 512 and value 200 add 104857600 to s, which is 100
// after >> 20, and t falls to 512. The sum must be updated before t, because a sample is not
// dimmed by its own opacity.
struct FormT {
    int64_t t = 0, s = 0;
    void Add(int32_t alpha, int32_t value)
    {
        if (alpha != 0) {
            s += int64_t{alpha} * value * t;
            t = ((1024 - alpha) * t) >> 10;
        }
    }
};

}  // namespace

// Mode 0 composites both volumes in form T and may end a ray early. The other modes share one
// march that gathers composites, maximum, minimum and total at once, and a switch then picks the
// two outputs. Modes that show a total need a second pass, since their scale depends on the
// largest total in the image.
void ReferenceProbeGreyView(const ProbeReferenceInputs& map, const ProbeRayInputs& in, int mode,
                            bool preview, uint8_t* primary, uint8_t* companion)
{
    const bool g14 = in.family == ProbeFamily::G14;
    const int step = preview ? 2 : 1;
    // Gives 1024 for a full render and 983 for a preview. Form A uses it as the opacity at which
    // it stops, form T as the transparency it starts from.
    const int32_t limit = static_cast<int32_t>(std::trunc((preview ? 0.96 : 1.0) * 1024.0));
    const auto floor = static_cast<int32_t>(std::trunc(in.opacityFloor * 1024.0));
    const int32_t stopLevel = g14 && preview ? 100 : 0;
    // Modes whose second pass writes an image of ray totals.
    const bool sumMode = mode == 3 || mode == 7 || mode == 12 || mode == 10 || mode == 13 ||
                         mode == 11 || mode == 16;
    const bool extraComposite = mode == 5 || mode == 14 || mode == 8 || mode == 15 || mode == 11 ||
                                mode == 16 || mode == 17;
    // The object's two curves, both (1.2, 30, 30), and the mode's own.
    const auto objectCurve = Curve(1.2, 30, 30);
    const auto maxTable = Curve(-0.96, 49, 35);
    const auto minTable = Curve(1.8, 0, 0);
    const auto sumTable = Curve(1.0, 35, 45);
    const auto attCurve = Curve(1.4, 40, 40);
    int64_t firstEntry = 0;
    const std::vector<int64_t> depth = DepthTable(in, false, firstEntry);
    // Outside the sum modes the last row and column are not marched; a full render sets them to
    // zero at the end.
    const int32_t rows = sumMode ? in.height : in.height - 1;
    const int32_t cols = sumMode ? in.width : in.width - 1;
    const auto w = static_cast<size_t>(std::max(in.width, 0));
    // Zero from the start, so pixels outside the box enter the second pass with a total of 0 and
    // take the curve's first entry there, replacing the 0 written in the first pass.
    std::vector<int64_t> totals(w * static_cast<size_t>(std::max(in.height, 0)), 0);
    int64_t largest = 0;
    for (int32_t v = 0; v < rows; v += step) {
        if (v < in.y0 || v > in.y1) {
            std::memset(primary + static_cast<size_t>(v) * w, 0, w);
            std::memset(companion + static_cast<size_t>(v) * w, 0, w);
            continue;
        }
        for (int32_t u = 0; u < cols; u += step) {
            const size_t at = static_cast<size_t>(v) * w + static_cast<size_t>(u);
            if (u < in.x0 || u > in.x1) {
                primary[at] = 0;
                companion[at] = 0;
                continue;
            }
            if (mode == 0) {
                FormT grey{limit, 0};
                FormT extra{limit, 0};
                bool hit = false;
                // The ray ends only when both volumes are spent, because they share one march. The
                // G14 preview already counts 100 or less as spent.
                const auto stop = [&] {
                    return g14 ? (grey.t <= stopLevel && extra.t <= stopLevel ? kEnd : kNext)
                               : (grey.t == 0 && extra.t == 0 ? kEnd : kNext);
                };
                MarchPixel(map, in, u, v, g14, [&](const ReferencePoint& point) {
                    // This comes before the hit test, so a point judged empty cannot end the
                    // coarse search either.
                    if (g14 && preview && QuickEmpty(in, map, point.offset, in.opacity.data())) {
                        return stop();
                    }
                    const int32_t s = Fetch(in.grey, map, point);
                    const int32_t s2 = Fetch(in.extra, map, point);
                    const int32_t a = in.opacity[s];
                    const int32_t a2 = in.opacity[s2];
                    // Until the first hit nothing is accumulated. The sample that ends the search
                    // is only a signal: it is fetched and added again in the single-step march.
                    if (g14 && !hit) {
                        if (a == 0 && a2 == 0) {
                            return stop();
                        }
                        hit = true;
                        return kRestart;
                    }
                    grey.Add(a, s);
                    extra.Add(a2, s2);
                    return stop();
                });
                primary[at] = objectCurve[(grey.s >> 20) & 255];
                companion[at] = objectCurve[(extra.s >> 20) & 255];
                continue;
            }
            // From here on the lambda always answers kNext, because the maximum, minimum and total
            // need the whole ray. A finished composite ignores further samples by its own done
            // flag.
            FormA grey;
            FormA extra;
            int64_t attenuated = 0;
            int64_t k = firstEntry;
            int32_t maximum = 0;
            // 1024 lies above any byte and marks a ray without a nonzero sample; it is turned into
            // 0 before the curve lookup.
            int32_t minimum = 1024;
            int64_t total = 0;
            MarchPixel(map, in, u, v, false, [&](const ReferencePoint& point) {
                const int32_t s = Fetch(in.grey, map, point);
                const int32_t a = in.opacity[s];
                const auto extraStep = [&] {
                    if (!extra.done) {
                        const int32_t s2 = Fetch(in.extra, map, point);
                        extra.Add(in.opacity[s2], s2, floor, limit);
                    }
                };
                if (mode == 17) {
                    extraStep();
                }
                if (mode <= 4 || mode == 17) {
                    // Form A's share c is weighted by depth here, so the attenuated sum stops
                    // growing when the grey composite is done. Mode 17 takes this path for the
                    // attenuated image alone.
                    attenuated += Entry(depth, k) * grey.Add(a, s, floor, limit);
                }
                ++k;
                // Only mode 1 of the G23 family restricts the maximum to samples above the opacity
                // floor; elsewhere each inside sample counts.
                if (mode != 1 || g14 || a > floor) {
                    maximum = std::max(maximum, s);
                }
                if (s > 0 && s <= minimum) {
                    minimum = s;
                }
                total += s;
                if (extraComposite && mode != 17) {
                    extraStep();
                }
                return kNext;
            });
            const uint8_t composite = objectCurve[(grey.s >> 10) & 255];
            const uint8_t extraOut = objectCurve[(extra.s >> 10) & 255];
            const uint8_t maxOut = maxTable[static_cast<size_t>(maximum & 255)];
            const uint8_t minOut = minTable[static_cast<size_t>((minimum == 1024 ? 0 : minimum) & 255)];
            const uint8_t attOut = attCurve[static_cast<size_t>((attenuated >> 10) & 255)];
            uint8_t first = 0;
            uint8_t second = 0;
            switch (mode) {
                case 1: first = composite; second = maxOut; break;
                case 2: first = composite; second = minOut; break;
                case 3: first = composite; break;
                case 4: first = composite; second = attOut; break;
                case 5: case 14: first = maxOut; second = extraOut; break;
                case 6: case 9: first = maxOut; second = minOut; break;
                case 7: case 12: first = maxOut; break;
                case 8: case 15: first = minOut; second = extraOut; break;
                case 10: case 13: first = minOut; break;
                case 11: case 16: second = extraOut; break;
                default: first = extraOut; second = attOut; break;
            }
            primary[at] = first;
            companion[at] = second;
            totals[at] = total;
            largest = std::max(largest, total);
        }
    }
    if (sumMode) {
        // Writes to whichever image the switch left at 0: the primary in modes 11 and 16, the
        // companion in the other sum modes.
        uint8_t* image = mode == 11 || mode == 16 ? primary : companion;
        for (int32_t v = 0; v < in.height; v += step) {
            for (int32_t u = 0; u < in.width; u += step) {
                const size_t at = static_cast<size_t>(v) * w + static_cast<size_t>(u);
                int64_t index = 0;
                // If all totals are 0 the index stays 0, which also avoids dividing by zero.
                if (largest > 0) {
                    const double scaled = static_cast<double>(totals[at]) * (255.0 / static_cast<double>(largest));
                    // Mode 3 rounds to nearest and the others truncate: a total of 390 against a
                    // largest of 400 scales to 248.625, giving 249 in mode 3 and 248 elsewhere.
                    index = static_cast<int64_t>(std::trunc(mode == 3 ? scaled + 0.5 : scaled));
                }
                image[at] = sumTable[static_cast<size_t>(index & 255)];
            }
        }
    }
    if (preview) {
        reference::FillFromTop(primary, in.width, in.height, 0);
        reference::FillFromTop(companion, in.width, in.height, 0);
    } else if (!sumMode) {
        ClearLastRowAndColumn(in, primary, companion);
    }
}

// Modes 20-22 follow one colour channel and write two images; modes 25-29 combine grey and colour
// and write four. For code 52 the colour is split around its middle into positive and negative
// sums, and one side is chosen per pixel after the march.
void ReferenceProbeColorView(const ProbeReferenceInputs& map, const ProbeRayInputs& in,
                             int dataCode, int mode, bool preview,
                             const std::array<uint8_t*, 4>& images)
{
    const bool g14 = in.family == ProbeFamily::G14;
    const bool sign = dataCode == 52;
    const bool four = mode >= 25;
    const int step = preview ? 2 : 1;
    const int32_t t0 = static_cast<int32_t>(std::trunc((preview ? 0.96 : 1.0) * 1024.0));
    // Transparency at which modes 25-29 treat a channel as spent; only the G14 preview stops above
    // 0.
    const int32_t level = g14 && preview ? 105 : 0;
    const auto composite = Curve(1.2, 30, 30);
    const auto depthCurve = Curve(1.4, 40, 40);
    const auto maxCurve = Curve(-0.96, 49, 35);
    const auto meanCurve = Curve(1.0, 35, 45);
    const std::array<reference::OpacityRamp, 4> ramps = ModeRamps(in, mode, sign);
    int64_t firstEntry = 0;
    const std::vector<int64_t> depth = DepthTable(in, sign, firstEntry);
    // Split tables: B the positive half, A the negative half.
    const auto B = [](int32_t s) { return s >= 128 ? s - 128 : 0; };
    // At most one half is nonzero: 200 gives B = 72 and A = 0, while 50 gives B = 0 and A = 77.
    // Both 127 and 128 give zero in both halves.
    const auto A = [](int32_t s) { return s <= 127 ? 127 - s : 0; };
    const auto w = static_cast<size_t>(in.width);
    const size_t pixels = w * static_cast<size_t>(in.height);
    // The loops below skip pixels outside the box, so these fills are their final values in a full
    // render. Signed images rest at 128, grey and unsigned ones at 0.
    std::memset(images[0], sign && !four ? 128 : 0, pixels);
    std::memset(images[1], sign && !four ? 128 : 0, pixels);
    if (four) {
        std::memset(images[2], sign ? 128 : 0, pixels);
        std::memset(images[3], sign ? 128 : 0, pixels);
    }
    // The colour of a lane: code 51 the colour value, code 52 the gated signed value;
    // `gated` false where the code-52 gate is closed.
    const auto colourOf = [&](const ReferencePoint& point, bool& gated) {
        gated = true;
        if (!sign) {
            return Fetch(in.color, map, point);
        }
        // The gate reads the single stored byte at the lower corner, not an interpolated sample.
        if (in.color[point.offset] <= 2) {
            gated = false;
            return 128;
        }
        const int32_t s = Fetch(in.signedColor, map, point);
        // Values near the middle are flattened to 128: with a threshold of 2, 130 becomes 128 and
        // 131 is kept.
        return std::abs(s - 128) <= in.sampleThreshold ? 128 : s;
    };
    for (int32_t v = 0; v < in.height; v += step) {
        if (v < in.y0 || v > in.y1) {
            continue;
        }
        for (int32_t u = 0; u < in.width; u += step) {
            if (u < in.x0 || u > in.x1) {
                continue;
            }
            const size_t at = static_cast<size_t>(v) * w + static_cast<size_t>(u);
            if (mode <= 22) {
                int64_t t = t0, s = 0, d = 0, p = 0, n = 0, dp = 0, dn = 0;
                int64_t k = firstEntry;
                int32_t maximum = 0, mp = 0, mn = 0;
                int64_t total = 0, count = 0, vp = 0, vn = 0, np = 0, nn = 0;
                MarchPixel(map, in, u, v, false, [&](const ReferencePoint& point) {
                    bool gated = true;
                    int32_t c = colourOf(point, gated);
                    if (!sign) {
                        // A colour at or below the threshold neither adds nor dims, but k still
                        // advances so that the depth weight of later samples stays in step.
                        if (c <= in.sampleThreshold) {
                            ++k;
                            return kNext;
                        }
                        const int32_t a = in.opacity[c];
                        if (mode == 20) {
                            if (a != 0) {
                                d += Entry(depth, k) * a * t;
                                s += int64_t{a} * c * t;
                                t = ((1024 - a) * t) >> 10;
                            }
                            ++k;
                            // Mode 20 has only weighted sums, so nothing more can be added once t
                            // is 0. Modes 21 and 22 go on below, because their maximum and mean
                            // cover the whole ray.
                            return t == 0 ? kEnd : kNext;
                        }
                        maximum = std::max(maximum, c);
                        total += c;
                        ++count;
                        if (t != 0) {
                            s += int64_t{a} * c * t;
                            t = ((1024 - a) * t) >> 10;
                        }
                        return kNext;
                    }
                    // Behind a closed gate G14 skips the point outright, while G23 carries on with
                    // 128 and lets that ramp entry decide.
                    if (!gated && g14) {
                        ++k;
                        return kNext;
                    }
                    const int32_t a = ramps[2][c];
                    if (a != 0) {
                        // A value of 128 takes the negative branch with A = 0: it leaves n and vn
                        // alone but adds to dn and nn, and it dims the ray if its opacity is
                        // nonzero.
                        const bool positive = B(c) != 0;
                        const int64_t weight = int64_t{a} * t;
                        if (positive) {
                            p += B(c) * weight;
                            dp += Entry(depth, k) * weight;
                            mp = std::max(mp, B(c));
                            vp += B(c);
                            ++np;
                        } else {
                            n += A(c) * weight;
                            dn += Entry(depth, k) * weight;
                            mn = std::max(mn, A(c));
                            vn += A(c);
                            ++nn;
                        }
                        t = ((1024 - a) * t) >> 10;
                    }
                    ++k;
                    // Signed rays end at t = 0 in all three modes, so the peaks and means here
                    // cover only the samples up to that point.
                    return t == 0 ? kEnd : kNext;
                });
                if (!sign) {
                    images[0][at] = composite[static_cast<size_t>((s >> 20) & 255)];
                    // A nonzero total implies a nonzero count, so testing the total first also
                    // guards the division.
                    images[1][at] = mode == 20   ? depthCurve[static_cast<size_t>((d >> 20) & 255)]
                                    : mode == 21 ? maxCurve[static_cast<size_t>(maximum & 255)]
                                    : total == 0 ? 1
                                                 : meanCurve[static_cast<size_t>((total / count) & 255)];
                } else if (mode == 20) {
                    // Mode 20 picks the side by the depth-weighted sums and uses it for both
                    // images; modes 21 and 22 pick it by the colour sums.
                    const bool positive = dp > dn;
                    images[0][at] = positive ? High(p >> 20) : Low(n >> 20);
                    images[1][at] = positive ? High(dp >> 20) : Low(dn >> 20);
                } else {
                    const bool positive = p > n;
                    images[0][at] = positive ? High(p >> 20) : Low(n >> 20);
                    if (mode == 21) {
                        images[1][at] = positive ? High(mp) : Low(mn);
                    } else {
                        // 129 and 126 are what High and Low return for 0, so an empty side gets
                        // its usual value without dividing by a count of 0.
                        images[1][at] = positive ? (vp == 0 ? 129 : High(vp / np))
                                                 : (vn == 0 ? 126 : Low(vn / nn));
                    }
                }
                continue;
            }
            // Modes 25-29.
            int64_t t1 = t0, t2 = t0, t3 = t0;
            int64_t g1 = 0, g2 = 0;
            int64_t s3 = 0, s4 = 0, p1 = 0, n1 = 0, p2 = 0, n2 = 0;
            int32_t m1 = 0, m2 = 0;
            bool hit = false;
            const bool dual = mode >= 28;
            const auto colourStep = [&](int32_t c, int32_t a, int64_t& t, int64_t& plain, int64_t& pos,
                                        int64_t& neg) {
                // The weight is taken before t is reduced, so a sample is dimmed only by those in
                // front of it.
                const int64_t weight = int64_t{a} * t;
                if (!sign) {
                    plain += weight * c;
                } else if (B(c) != 0) {
                    pos += weight * B(c);
                } else {
                    neg += weight * A(c);
                }
                t = ((1024 - a) * t) >> 10;
            };
            const auto stop = [&] {
                // Signed modes 25-27 march until t1 and t2 are exactly 0 even in a G14 preview;
                // the rest may stop at the level.
                const int64_t stopAt = !dual && sign ? 0 : level;
                // Without dual, t3 keeps its start value, so testing it would keep the ray from
                // ending.
                const bool spent = t1 <= stopAt && t2 <= stopAt && (!dual || t3 <= stopAt);
                return spent ? kEnd : kNext;
            };
            MarchPixel(map, in, u, v, g14, [&](const ReferencePoint& point) {
                if (g14 && preview && QuickEmpty(in, map, point.offset, nullptr)) {
                    return stop();
                }
                const int32_t g = Fetch(in.grey, map, point);
                bool gated = true;
                int32_t c = colourOf(point, gated);
                // The point is not skipped as in modes 20-22, because its grey sample may still
                // count; colour 0 is looked up in the ramps instead.
                if (!sign && c <= in.sampleThreshold) {
                    c = 0;
                }
                const int32_t a1 = ramps[0][g], a2 = ramps[1][g], a3 = ramps[2][c], a4 = ramps[3][c];
                if (g14 && !hit) {
                    // The search looks at the two grey opacities alone, so colour by itself does
                    // not start the fine march.
                    if (a1 == 0 && a2 == 0) {
                        return stop();
                    }
                    hit = true;
                    return kRestart;
                }
                // In modes 25-27 an opaque colour sample replaces the grey one at that point, and
                // both draw on the same transparency. Colour in front therefore dims the grey
                // behind it, and the reverse.
                if (!dual) {
                    if (a3 != 0) {
                        colourStep(c, a3, t1, s3, p1, n1);
                    } else if (a1 != 0) {
                        g1 += int64_t{a1} * g * t1;
                        t1 = ((1024 - a1) * t1) >> 10;
                    }
                    if (a4 != 0) {
                        colourStep(c, a4, t2, s4, p2, n2);
                    } else if (a2 != 0) {
                        g2 += int64_t{a2} * g * t2;
                        t2 = ((1024 - a2) * t2) >> 10;
                    }
                    return stop();
                }
                // Modes 28 and 29 show grey as a maximum, taken only while its transparency lasts.
                // A colour sample uses up t1 without raising m1, so grey behind dense colour drops
                // out.
                if ((a1 != 0 || a3 != 0) && t1 != 0) {
                    if (a3 != 0) {
                        colourStep(c, a3, t1, s3, p1, n1);
                    } else {
                        m1 = std::max(m1, g);
                        t1 = ((1024 - a1) * t1) >> 10;
                    }
                }
                if ((a2 != 0 || a4 != 0) && t2 != 0) {
                    if (a4 != 0) {
                        // The second colour only dims the grey here; its own sum is added further
                        // down under t3, so grey in front does not weaken it.
                        t2 = ((1024 - a4) * t2) >> 10;
                    } else {
                        m2 = std::max(m2, g);
                        t2 = ((1024 - a2) * t2) >> 10;
                    }
                }
                if (a4 != 0) {
                    colourStep(c, a4, t3, s4, p2, n2);
                }
                return stop();
            });
            if (!dual) {
                images[0][at] = composite[static_cast<size_t>((g1 >> 20) & 255)];
                images[1][at] = composite[static_cast<size_t>((g2 >> 20) & 255)];
            } else {
                images[0][at] = maxCurve[static_cast<size_t>(m1 & 255)];
                images[1][at] = maxCurve[static_cast<size_t>(m2 & 255)];
            }
            images[2][at] = sign ? SignedByte(p1, n1) : composite[static_cast<size_t>((s3 >> 20) & 255)];
            images[3][at] = sign ? SignedByte(p2, n2) : composite[static_cast<size_t>((s4 >> 20) & 255)];
        }
    }
    // A full render has marched each pixel of the box, so there are no gaps to fill.
    if (!preview) {
        return;
    }
    // Only even rows and columns hold results at this point. The colour pair is written only when
    // four is set, so the flag goes along with the images.
    reference::FillTwoChannelPreview(images, in.width, in.height, four, sign);
}

}  // namespace quadrel::geometry_test
