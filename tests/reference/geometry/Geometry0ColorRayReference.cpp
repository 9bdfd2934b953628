/*
 * Casts one ray per pixel through a colour volume, with a grey volume beside it in the four-image
 * modes, and composes two or four images. The set-up builds contrast curves, opacity ramps and a
 * depth table; each ray then steps from z0 to z1, maps its position into the acquisition data, and
 * adds samples weighted by opacity and by the transparency left in front of them. The mode chooses
 * what is gathered, and data code 52 switches to signed colour, where the two directions are
 * summed apart. Finished sums pass through the curves or the signed encoding, and a preview fills
 * its skipped pixels last.
 */
#include "tests/reference/geometry/Geometry0ColorRayReference.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/reference/ReferenceTables.h"

namespace quadrel::geometry_test {

namespace {

// When user is set, start and exponent are ignored and the caller's values are used. The exponent
// is handed on as the slope of the ramp.
struct Ramp {
    bool user;
    int32_t start;
    double exponent;
};

constexpr Ramp kU{true, 0, 0.0};

// G1, G2, K1, K2 of modes 25-29.
void Ramps(int mode, Ramp (&r)[4])
{
    const Ramp g25{false, 20, 2.5}, g02{false, 20, 0.2}, k25{false, 40, 2.5}, k02{false, 40, 0.2};
    switch (mode) {
        case 25:
            r[0] = kU;
            r[1] = kU;
            r[2] = k25;
            r[3] = k02;
            return;
        case 26:
            r[0] = g25;
            r[1] = g02;
            r[2] = kU;
            r[3] = kU;
            return;
        case 27:
            r[0] = g25;
            r[1] = g02;
            r[2] = k25;
            r[3] = k02;
            return;
        case 28:
            r[0] = g02;
            r[1] = g02;
            r[2] = kU;
            r[3] = kU;
            return;
        // Reached by mode 29 and by whatever the other cases do not name.
        default:
            r[0] = g02;
            r[1] = g02;
            r[2] = k25;
            r[3] = k02;
            return;
    }
}

// Magnitude in the upper half of the signed scale: 129 gives 1, 255 gives 127, and 128 or less
// gives 0.
int32_t Neg(int32_t s)
{
    return s >= 128 ? s - 128 : 0;
}
// Magnitude in the lower half, growing downward: 126 gives 1 and 0 gives 127. Both 127 and 128
// therefore count as no colour.
int32_t Pos(int32_t s)
{
    return s <= 127 ? 127 - s : 0;
}
// The result is 129..255 and LowHalf's is 0..126, so a computed signed pixel never equals the
// neutral 128 of the background.
uint8_t HighHalf(int64_t x)
{
    return static_cast<uint8_t>(128 + std::clamp<int64_t>(x, 1, 127));
}
uint8_t LowHalf(int64_t x)
{
    return static_cast<uint8_t>(127 - std::clamp<int64_t>(x, 1, 127));
}

// One signed colour composition.
struct SignedSum {
    int64_t n = 0;
    int64_t p = 0;
    void Add(int64_t o, int32_t s, int64_t t)
    {
        if (Neg(s) != 0) {
            n += o * Neg(s) * t;
        } else {
            p += o * Pos(s) * t;
        }
    }
    [[nodiscard]] uint8_t Out() const { return n > p ? HighHalf(n >> 20) : LowHalf(p >> 20); }
};

// Takes opacity a, in 1024ths, off the transparency t: 1024 with a = 256 leaves 768, then 576.
// Rounding down means that an opacity from 1 to 1024 lowers a positive t by at least 1, so t
// reaches exactly 0 and can be tested for it.
int64_t Attenuate(int64_t a, int64_t t)
{
    return ((1024 - a) * t) >> 10;
}

}  // namespace

void ReferenceColorView(const ReferenceMappingInputs& mapping, const ReferenceColorInputs& in,
                        int dataCode, int mode, bool preview, const std::array<uint8_t*, 4>& images)
{
    const bool sgn = dataCode == 52;
    const bool four = mode >= 25;
    const int step = preview ? 2 : 1;
    // A preview starts at 983 instead of 1024, so its sums come out slightly lower.
    const int64_t t0 = static_cast<int64_t>(std::trunc((preview ? 0.96 : 1.0) * 1024.0));
    const reference::ByteCurve L = reference::GammaCurve(1.2, 30, 30);
    const reference::ByteCurve M = reference::GammaCurve(-0.96, 49, 35);
    const reference::ByteCurve D = reference::GammaCurve(1.4, 40, 40);
    const reference::ByteCurve A = reference::GammaCurve(1.0, 35, 45);
    const auto ramp = [&in](int32_t start, double slope, bool signedTable) {
        return signedTable ? reference::SignedColorRamp(start, slope, in.colorRangeEnd)
                           : reference::ColorRamp(start, slope, in.colorRangeEnd);
    };
    std::array<reference::OpacityRamp, 4> tables{};
    reference::OpacityRamp S{};
    if (four) {
        Ramp r[4];
        Ramps(mode, r);
        for (size_t i = 0; i < 4; ++i) {
            // Only the colour tables turn signed. The grey tables use the plain colour ramp and
            // also end at colorRangeEnd.
            tables[i] = ramp(r[i].user ? in.userStart : r[i].start,
                             r[i].user ? in.userExponent : r[i].exponent, sgn && i >= 2);
        }
    } else if (sgn) {
        // Unsigned modes 20-22 read the caller's opacity table instead, so S stays zero for them.
        S = ramp(in.userStart, in.userExponent, true);
    }
    const double dx = in.x1 - in.x0;
    const double dy = in.y1 - in.y0;
    const double dz = in.z1 - in.z0;
    const auto n = static_cast<int64_t>(std::trunc(std::sqrt(dx * dx + dy * dy + dz * dz)));
    // A box without extent still needs one table entry to look up.
    const int64_t entries = std::max<int64_t>(n, 1);
    // Signed data takes the half-height table, because its depth must fit the 127 levels on either
    // side of neutral.
    const std::vector<int32_t> Dt = reference::DepthAttenuation(static_cast<int32_t>(entries), sgn);
    // Centres the ray in a table as long as the box diagonal: extents 30, 40 and 120 give n = 130
    // and k0 = (130 - 119) >> 1 = 5.
    const int64_t k0 = (n - static_cast<int64_t>(std::trunc(dz - 1.0))) >> 1;
    const auto depth = [&](int64_t k) {
        // The clamp is needed: with no x or y extent, a dz of 10 gives ten entries but eleven
        // steps.
        return int64_t{Dt[static_cast<size_t>(std::clamp<int64_t>(k, 0, entries - 1))]};
    };

    const size_t pixels = static_cast<size_t>(in.width) * static_cast<size_t>(in.height);
    const int count = four ? 4 : 2;
    for (int i = 0; i < count; ++i) {
        // In the two-image modes both images are signed; in the four-image modes only the colour
        // pair is. Pixels outside the x and y window keep this background.
        const bool signedImage = sgn && (four ? i >= 2 : true);
        std::memset(images[static_cast<size_t>(i)], signedImage ? 128 : 0, pixels);
    }
    // The matrix is narrowed to float first, and the float and double roundings below must keep
    // their order, since a last-bit change in a position can select another sample.
    auto f = [&](int k) { return static_cast<float>(in.matrix[k]); };
    const float m0[3] = {f(0), f(4), f(8)};
    const float m1[3] = {f(1), f(5), f(9)};
    const float m2[3] = {f(2), f(6), f(10)};
    const float m3[3] = {f(3), f(7), f(11)};
    // Counting starts at 0, not at y0, because the preview fill expects the even rows and columns
    // to be rendered.
    for (int32_t y = 0; y < in.height; y += step) {
        if (y < in.y0 || y > in.y1) {
            continue;
        }
        float m1y[3];
        for (int i = 0; i < 3; ++i) {
            // Rounded to float once per row, before the other terms are added in double.
            m1y[i] = static_cast<float>(static_cast<double>(m1[i]) * y);
        }
        for (int32_t x = 0; x < in.width; x += step) {
            if (x < in.x0 || x > in.x1) {
                continue;
            }
            // Per-ray state.
            int64_t T = t0, T1 = t0, T2 = t0, T3 = t0;
            int64_t sum = 0, dep = 0, total = 0, cnt = 0;
            int32_t mx = 0;
            int64_t sumN = 0, sumP = 0, depN = 0, depP = 0, totN = 0, totP = 0, cntN = 0, cntP = 0;
            int64_t mxN = 0, mxP = 0;
            int64_t g1 = 0, g2 = 0, c1 = 0, c2 = 0;
            SignedSum s1, s2;
            int32_t gm1 = 0, gm2 = 0;
            int64_t k = k0;
            float start[3];
            for (int i = 0; i < 3; ++i) {
                start[i] = static_cast<float>(
                    static_cast<double>(m3[i]) + static_cast<double>(m1y[i]) +
                    static_cast<double>(m0[i]) * x + static_cast<double>(m2[i]) * in.z0);
            }
            const int64_t steps = int64_t{in.z1} - in.z0 + 1;
            // Steps go in groups of four: positions inside a group come from repeated addition,
            // while the group start moves by 4 x m2. A single running sum could round differently.
            for (int64_t g = 0; g < steps; g += 4) {
                float lanes[4][3];
                for (int i = 0; i < 3; ++i) {
                    float p = start[i];
                    for (int l = 0; l < 4; ++l) {
                        lanes[l][i] = p;
                        p = p + m2[i];
                    }
                    start[i] = start[i] + 4.0f * m2[i];
                }
                // The second condition cuts the last group short when the step count is not a
                // multiple of four.
                for (int l = 0; l < 4 && g + l < steps; ++l) {
                    const ReferencePoint pt =
                        ReferenceMap(mapping, lanes[l][0], lanes[l][1], lanes[l][2]);
                    if (!pt.inside) {
                        // Steps outside the data leave all ray state alone, including the depth
                        // counter k.
                        continue;
                    }
                    auto fetch = [&](const uint8_t* v) {
                        return ReferenceFetch(v, mapping.sampleCount, mapping.frameStride, pt);
                    };
                    // The colour value: code 51 c, code 52 s (128 when gated out or near 128).
                    bool gated = true;
                    int32_t c = 0;
                    if (sgn) {
                        // The gate reads the single colour byte at the mapped offset, while the
                        // signed value goes through the fetch.
                        gated = in.color[pt.offset] > 2;
                        c = 128;
                        if (gated) {
                            c = fetch(in.signedColor);
                            // With a threshold of 5, a value of 124 becomes neutral and 122 is
                            // kept.
                            if (std::abs(c - 128) <= in.lowThreshold) {
                                c = 128;
                            }
                        }
                    } else {
                        c = fetch(in.color);
                    }
                    bool endGroup = false;
                    if (mode == 20) {
                        // The colour sum and the depth sum share the same weight a x T, so a voxel
                        // hidden by those before it fades from both images alike.
                        if (!sgn && c > in.lowThreshold && in.opacity[c] != 0) {
                            const int64_t a = in.opacity[c];
                            sum += a * c * T;
                            dep += depth(k) * a * T;
                            T = Attenuate(a, T);
                        } else if (sgn && gated && S[c] != 0) {
                            const int64_t a = S[c];
                            if (Neg(c) != 0) {
                                sumN += a * T * Neg(c);
                                depN += depth(k) * a * T;
                            } else {
                                sumP += a * T * Pos(c);
                                depP += depth(k) * a * T;
                            }
                            T = Attenuate(a, T);
                        }
                        // Advances on transparent samples too, so the depth counts samples inside
                        // the data rather than visible ones.
                        ++k;
                        endGroup = T == 0;
                    } else if (mode == 21 || mode == 22) {
                        if (!sgn) {
                            if (c > in.lowThreshold) {
                                // Maximum and mean include samples behind an opaque voxel; only
                                // the composed sum depends on T. Hence this branch does not end
                                // the group.
                                mx = std::max(mx, c);
                                total += c;
                                ++cnt;
                                if (T > 0) {
                                    const int64_t a = in.opacity[c];
                                    sum += a * c * T;
                                    T = Attenuate(a, T);
                                }
                            }
                        } else if (gated) {
                            const int64_t a = S[c];
                            // Unlike the unsigned branch, the maximum and mean here take only
                            // samples with some opacity.
                            if (a != 0) {
                                if (Neg(c) != 0) {
                                    mxN = std::max<int64_t>(mxN, Neg(c));
                                    totN += Neg(c);
                                    ++cntN;
                                    sumN += Neg(c) * a * T;
                                } else {
                                    mxP = std::max<int64_t>(mxP, Pos(c));
                                    totP += Pos(c);
                                    ++cntP;
                                    sumP += Pos(c) * a * T;
                                }
                                T = Attenuate(a, T);
                            }
                            endGroup = T == 0;
                        }
                    } else {
                        const int32_t gv = fetch(in.grey);
                        // Unsigned colour at or below the threshold is looked up as 0; signed
                        // colour had its threshold applied above.
                        const int32_t ci = sgn ? c : (c <= in.lowThreshold ? 0 : c);
                        const auto colour = [&](int64_t o, int64_t t, int64_t& plain,
                                                SignedSum& signedSum) {
                            if (sgn) {
                                signedSum.Add(o, ci, t);
                            } else {
                                plain += o * ci * t;
                            }
                        };
                        if (mode <= 27) {
                            int64_t* Ts[2] = {&T1, &T2};
                            int64_t* greys[2] = {&g1, &g2};
                            int64_t* colours[2] = {&c1, &c2};
                            SignedSum* signs[2] = {&s1, &s2};
                            // Two independent compositions of the same samples, each with its own
                            // ramps and transparency. Colour takes precedence: where its opacity
                            // is not zero, the grey of that voxel is ignored. Grey and colour
                            // lower the same transparency, so each can hide the other.
                            for (int comp = 0; comp < 2; ++comp) {
                                const int64_t ko = tables[2 + comp][ci];
                                const int64_t go = tables[comp][gv];
                                if (ko != 0) {
                                    colour(ko, *Ts[comp], *colours[comp], *signs[comp]);
                                    *Ts[comp] = Attenuate(ko, *Ts[comp]);
                                } else if (go != 0) {
                                    *greys[comp] += go * gv * *Ts[comp];
                                    *Ts[comp] = Attenuate(go, *Ts[comp]);
                                }
                            }
                            endGroup = T1 == 0 && T2 == 0;
                        } else {
                            const int64_t G1 = tables[0][gv], G2 = tables[1][gv];
                            const int64_t K1 = tables[2][ci], K2 = tables[3][ci];
                            // The grey images of modes 28 and 29 hold a maximum, which only grows
                            // while transparency is left.
                            if ((G1 != 0 || K1 != 0) && T1 > 0) {
                                if (K1 != 0) {
                                    colour(K1, T1, c1, s1);
                                    T1 = Attenuate(K1, T1);
                                } else {
                                    gm1 = std::max(gm1, gv);
                                    T1 = Attenuate(G1, T1);
                                }
                            }
                            // The second composition keeps two transparencies. T2 limits the grey
                            // maximum and is lowered by grey and colour; T3 weighs the colour and
                            // is lowered by colour alone, so grey never dims the second colour
                            // image.
                            if (G2 != 0 || K2 != 0) {
                                if (T2 > 0) {
                                    if (K2 != 0) {
                                        T2 = Attenuate(K2, T2);
                                    } else {
                                        gm2 = std::max(gm2, gv);
                                        T2 = Attenuate(G2, T2);
                                    }
                                }
                                if (K2 != 0) {
                                    colour(K2, T3, c2, s2);
                                    T3 = Attenuate(K2, T3);
                                }
                            }
                            endGroup = T1 == 0 && T2 == 0 && T3 == 0;
                        }
                    }
                    if (endGroup) {
                        // Leaves only the current group; the next group still starts. Sums then
                        // gain nothing, as the transparency is 0, but in signed modes 21 and 22 a
                        // later group can still add its first gated sample to the maximum and
                        // mean.
                        break;
                    }
                }
            }
            const size_t at =
                static_cast<size_t>(y) * static_cast<size_t>(in.width) + static_cast<size_t>(x);
            uint8_t out[4] = {};
            if (mode == 20 && !sgn) {
                // Opacity and transparency each carry ten bits, hence the shift by 20: a = 512,
                // colour 200 and T = 1024 give 100. The mask keeps the index inside the table.
                out[0] = L[(sum >> 20) & 255];
                out[1] = D[(dep >> 20) & 255];
            } else if ((mode == 21 || mode == 22) && !sgn) {
                out[0] = L[(sum >> 20) & 255];
                // A ray without samples gets 1 directly, past the curve, which also avoids
                // dividing by a zero count.
                out[1] = mode == 21 ? M[mx] : (total == 0 ? 1 : A[(total / cnt) & 255]);
            } else if (mode == 20) {
                // The depth sums choose the half for both images, so colour and depth agree on
                // direction even if the colour sums lean the other way.
                const bool neg = depN > depP;
                out[0] = neg ? HighHalf(sumN >> 20) : LowHalf(sumP >> 20);
                out[1] = neg ? HighHalf(depN >> 20) : LowHalf(depP >> 20);
            } else if (mode == 21 || mode == 22) {
                // Here the colour sums decide, and the maximum or mean is taken from that same
                // direction.
                const bool neg = sumN > sumP;
                out[0] = neg ? HighHalf(sumN >> 20) : LowHalf(sumP >> 20);
                if (mode == 21) {
                    out[1] = neg ? HighHalf(mxN) : LowHalf(mxP);
                } else if (neg) {
                    out[1] = totN == 0 ? 129 : HighHalf(totN / cntN);
                } else {
                    // A ray that met nothing has equal sums and ends here, with 126 in place of a
                    // division by zero.
                    out[1] = totP == 0 ? 126 : LowHalf(totP / cntP);
                }
            } else if (mode <= 27) {
                out[0] = L[(g1 >> 20) & 255];
                out[1] = L[(g2 >> 20) & 255];
                // Signed colour skips the contrast curve, which would move values across the
                // neutral middle.
                out[2] = sgn ? s1.Out() : L[(c1 >> 20) & 255];
                out[3] = sgn ? s2.Out() : L[(c2 >> 20) & 255];
            } else {
                out[0] = M[gm1];
                out[1] = M[gm2];
                out[2] = sgn ? s1.Out() : L[(c1 >> 20) & 255];
                out[3] = sgn ? s2.Out() : L[(c2 >> 20) & 255];
            }
            // Two-image modes never touch the third and fourth buffers.
            for (int i = 0; i < count; ++i) {
                images[static_cast<size_t>(i)][at] = out[i];
            }
        }
    }
    if (!preview) {
        return;
    }
    // Runs after all rays, because the skipped pixels are made from rendered neighbours.
    reference::FillTwoChannelPreview(images, in.width, in.height, four, sgn);
}

}  // namespace quadrel::geometry_test
