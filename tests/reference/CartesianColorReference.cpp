/*
 * Renders a colour volume, in some modes together with a grey one, into primary and companion
 * images by casting rays in integer arithmetic. RenderColorView fills a Pass with the scaled
 * matrix, opacity tables and output curves, then picks a mode function for each pixel it casts.
 * These take positions from At and values through Sample, and weight them front to back by a
 * transmittance that starts at the cap. Modes 25 to 29 share the ray loop March. With an axis
 * scene the cut may erase voxels during the render, so later rays read what earlier ones left.
 */
#include "tests/reference/CartesianColorReference.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "tests/reference/CartesianReference.h"
#include "tests/reference/ReferenceTables.h"

namespace quadrel::reference {

namespace {

using Table = std::array<int32_t, 256>;
using Curve = ByteCurve;

// Moves from p towards q by w sixteenths. The shift floors the subtracted part, so fractions round
// up whichever end is larger: (10, 13, 8) gives 10 - (-24 >> 4) = 12, and (13, 10, 8) gives 13 - 1
// = 12.
int32_t Lerp(int32_t p, int32_t q, int32_t w)
{
    return p - (((p - q) * w) >> 4);
}

// The position is scaled by 1024, base is the index of the cell's lowest corner and the weights
// are sixteenths of a voxel. Unless inside holds, base may lie outside the volumes and must not be
// used to read them.
struct Step {
    bool inside = false;
    int64_t x = 0;
    int64_t y = 0;
    int64_t z = 0;
    int64_t base = 0;
    int32_t wx = 0;
    int32_t wy = 0;
    int32_t wz = 0;
};

// Holds what stays fixed for a whole render. g1 and g2 give opacities by grey value, c1 and c2 by
// colour index; the numbers 1 and 2 stand for the two compositions of modes 25 to 29. depthTable
// is filled for mode 20 alone.
struct Pass {
    const ColorScene* scene = nullptr;
    int32_t m[12] = {};
    int32_t cap = 0;
    Table positive{};
    Table negative{};
    Table g1{};
    Table g2{};
    Table c1{};
    Table c2{};
    Curve composite{};
    Curve depthCurve{};
    Curve maximum{};
    Curve mean{};
    std::vector<int32_t> depthTable;
    int32_t depthStart = 0;
    bool preview = false;
    // Axis-walk loops: how channels are sampled, and the stop level of modes 25-29.
    enum class Rule { Trilinear, ZeroTested, ByQuality } rule = Rule::Trilinear;
    int32_t stopLevel = 0;
};

// The position of pixel (c, r) at ray step k, its inside test and cell.
Step At(const Pass& pass, int32_t c, int32_t r, int32_t k)
{
    const ColorScene& s = *pass.scene;
    const int32_t* m = pass.m;
    const auto coordinate = [&](int axis) {
        return static_cast<int32_t>(int64_t{m[4 * axis]} * c + int64_t{m[4 * axis + 1]} * r +
                                    int64_t{m[4 * axis + 2]} * k + m[4 * axis + 3]);
    };
    const int32_t x = coordinate(0);
    const int32_t y = coordinate(1);
    const int32_t z = coordinate(2);
    Step step;
    const int32_t vx = x >> 10;
    const int32_t vy = y >> 10;
    const int32_t vz = z >> 10;
    // One short of each side, since a sample also reads the next voxel on each axis.
    step.inside = vx >= 0 && vx < s.nx - 1 && vy >= 0 && vy < s.ny - 1 && vz >= 0 && vz < s.nz - 1;
    step.base = int64_t{vx} + int64_t{vy} * s.nx + int64_t{vz} * s.sliceSize;
    step.x = x;
    step.y = y;
    step.z = z;
    // The four bits below the voxel number: x = 1500 lies in voxel 1 with 476 left over, and 476 /
    // 64 gives weight 7.
    step.wx = (x >> 6) & 15;
    step.wy = (y >> 6) & 15;
    step.wz = (z >> 6) & 15;
    return step;
}

int32_t Trilinear(const Pass& pass, const uint8_t* volume, const Step& step);

// A channel sample under the pass's rule: trilinear; or 0 when a voxel of the
// cell is 0 (ZeroTested, and ByQuality in full quality); or the cell's base voxel
// (ByQuality in preview).
int32_t Sample(const Pass& pass, const uint8_t* volume, const Step& step)
{
    const ColorScene& s = *pass.scene;
    // Leaves before the zero test, so a preview takes the base voxel even when a neighbour is 0.
    if (pass.rule == Pass::Rule::ByQuality && pass.preview) {
        return volume[step.base];
    }
    // A single 0 among the eight corners makes the sample 0, so values next to empty voxels are
    // not blended down towards 0.
    if (pass.rule != Pass::Rule::Trilinear) {
        for (int64_t l = 0; l < 2; ++l) {
            for (int64_t j = 0; j < 2; ++j) {
                for (int64_t i = 0; i < 2; ++i) {
                    if (volume[step.base + i + j * s.nx + l * s.sliceSize] == 0) {
                        return 0;
                    }
                }
            }
        }
    }
    return Trilinear(pass, volume, step);
}

// Axis-walk loops: the cut test of an inside step (erasing when the cut erases).
bool Cut(const Pass& pass, int32_t c, int32_t r, int32_t k, const Step& step)
{
    // Not a pure test: an erasing cut clears the cell, and rays cast later find it empty. Callers
    // ask it after the inside test, so it is not reached for steps outside the volume.
    const ColorScene& s = *pass.scene;
    return s.axis != nullptr && CutStep(*s.axis, r, c, k, s.z0, step.x, step.y, step.z);
}

// Trilinear: along y, then x, then z.
int32_t Trilinear(const Pass& pass, const uint8_t* volume, const Step& step)
{
    const ColorScene& s = *pass.scene;
    const auto v = [&](int64_t i, int64_t j, int64_t l) -> int32_t {
        return volume[step.base + i + j * s.nx + l * s.sliceSize];
    };
    // The order matters: each Lerp rounds to an integer, so taking the axes in another order can
    // give a different byte.
    const int32_t a00 = Lerp(v(0, 0, 0), v(0, 1, 0), step.wy);
    const int32_t a10 = Lerp(v(1, 0, 0), v(1, 1, 0), step.wy);
    const int32_t a01 = Lerp(v(0, 0, 1), v(0, 1, 1), step.wy);
    const int32_t a11 = Lerp(v(1, 0, 1), v(1, 1, 1), step.wy);
    const int32_t e0 = Lerp(a00, a10, step.wx);
    const int32_t e1 = Lerp(a01, a11, step.wx);
    return Lerp(e0, e1, step.wz);
}

// Reads the unsigned colour volume at the base voxel, without interpolation, although it decides
// whether the signed volume is sampled.
bool Gate(const Pass& pass, const Step& step)
{
    return pass.scene->color[step.base] > 2;
}

// The signed sample, 128 within the threshold of neutral.
int32_t SignedSample(const Pass& pass, const Step& step)
{
    const int32_t s = Sample(pass, pass.scene->signedColor, step);
    // With threshold 5, a sample of 124 becomes 128, while 134 is kept because it is 6 away.
    return std::abs(s - 128) <= pass.scene->threshold ? 128 : s;
}

// The index of the colour tables in modes 25-29: c' or the gated signed sample.
int32_t ColorIndex(const Pass& pass, const Step& step)
{
    if (pass.scene->signedFamily) {
        // A closed gate gives 128, whose entry is 0 in both the positive and the negative table.
        return Gate(pass, step) ? SignedSample(pass, step) : 128;
    }
    const int32_t c = Sample(pass, pass.scene->color, step);
    return c > pass.scene->threshold ? c : 0;
}

// Gives the transmittance left after a step of opacity a, both in 1024ths: a = 256 takes 1024 to
// 768. The shift floors, so a positive opacity lowers a positive t by at least 1.
int32_t Attenuate(int32_t a, int32_t t)
{
    return ((1024 - a) * t) >> 10;
}

// The clamp keeps the two sides apart: high gives 129 to 255, low gives 126 down to 0, and a
// magnitude of 0 still marks its side. Neither 127 nor 128 comes out of here.
uint8_t Magnitude(bool high, int32_t magnitude)
{
    const int32_t m = std::min(std::max(magnitude, 1), 127);
    return static_cast<uint8_t>(high ? 128 + m : 127 - m);
}

struct Pixel {
    uint8_t primary = 0;
    uint8_t companion = 0;
    uint8_t colorPrimary = 0;
    uint8_t colorCompanion = 0;
};

// Primary gets the weighted sample value, companion the weighted entry of the depth table. Opacity
// and transmittance are both 1024ths, hence the shift by 20 at the end: one step with a = 512, t =
// 1024 and v = 200 sums to 104857600, which shifts down to 100.
Pixel Mode20(const Pass& pass, int32_t c, int32_t r)
{
    const ColorScene& s = *pass.scene;
    int32_t t = pass.cap;
    int32_t sum = 0;
    int32_t depth = 0;
    int32_t sn = 0;
    int32_t sp = 0;
    int32_t dn = 0;
    int32_t dp = 0;
    // Advances over steps that are inside and uncut, whether or not their sample counted, but not
    // over the others. The table is therefore read from the ray's first usable step on, not from
    // z0.
    size_t index = static_cast<size_t>(pass.depthStart);
    for (int32_t k = s.z0; k < s.z1; ++k) {
        const Step step = At(pass, c, r, k);
        if (!step.inside || Cut(pass, c, r, k, step)) {
            continue;
        }
        if (s.signedFamily) {
            if (Gate(pass, step)) {
                const int32_t v = SignedSample(pass, step);
                const int32_t a = pass.c1[static_cast<size_t>(v)];
                if (a != 0) {
                    const int32_t w = a * t;
                    // Index 128 is 0 in both tables, so a neutral sample that has an opacity takes
                    // the else branch: it adds no value there, yet it adds depth and dims what
                    // follows.
                    if (pass.negative[static_cast<size_t>(v)] != 0) {
                        sn += w * pass.negative[static_cast<size_t>(v)];
                        dn += pass.depthTable.at(index) * w;
                    } else {
                        sp += w * pass.positive[static_cast<size_t>(v)];
                        dp += pass.depthTable.at(index) * w;
                    }
                    t = Attenuate(a, t);
                }
            }
        } else {
            const int32_t v = Sample(pass, s.color, step);
            const int32_t a = s.opacity[static_cast<size_t>(v)];
            if (v > s.threshold && a != 0) {
                const int32_t w = a * t;
                sum += w * v;
                depth += pass.depthTable.at(index) * w;
                t = Attenuate(a, t);
            }
        }
        // Later steps would have weight 0 and could not change the sums.
        if (t == 0) {
            break;
        }
        ++index;
    }
    Pixel pixel;
    if (s.signedFamily) {
        // The side is chosen by the depth sums, not by the value sums as in SignedOutput, and both
        // bytes use it. A tie goes low, so an empty ray gives 126 in both.
        if (dn > dp) {
            pixel.primary = Magnitude(true, sn >> 20);
            pixel.companion = Magnitude(true, dn >> 20);
        } else {
            pixel.primary = Magnitude(false, sp >> 20);
            pixel.companion = Magnitude(false, dp >> 20);
        }
    } else {
        pixel.primary = pass.composite[static_cast<size_t>((sum >> 20) & 255)];
        pixel.companion = pass.depthCurve[static_cast<size_t>((depth >> 20) & 255)];
    }
    return pixel;
}

// Modes 21 and 22.
Pixel Mode21Or22(const Pass& pass, int32_t c, int32_t r)
{
    const ColorScene& s = *pass.scene;
    // Both modes composite the primary alike. They differ in the companion, which is the largest
    // value in mode 21 and the mean in mode 22.
    const bool mean = s.mode == 22;
    int32_t t = pass.cap;
    int32_t sum = 0;
    int32_t maximum = 0;
    int32_t q = 0;
    int32_t n = 0;
    int32_t sn = 0;
    int32_t sp = 0;
    int32_t mn = 0;
    int32_t mp = 0;
    int32_t qn = 0;
    int32_t cn = 0;
    int32_t qp = 0;
    int32_t cp = 0;
    for (int32_t k = s.z0; k < s.z1; ++k) {
        const Step step = At(pass, c, r, k);
        if (!step.inside || Cut(pass, c, r, k, step)) {
            continue;
        }
        if (s.signedFamily) {
            if (!Gate(pass, step)) {
                continue;
            }
            const int32_t v = SignedSample(pass, step);
            const int32_t a = pass.c1[static_cast<size_t>(v)];
            // A signed step needs an opacity to enter the maximum and the mean, whereas the
            // unsigned branch counts a value above the threshold even if its opacity is 0.
            if (a != 0) {
                const int32_t w = a * t;
                const int32_t neg = pass.negative[static_cast<size_t>(v)];
                const int32_t pos = pass.positive[static_cast<size_t>(v)];
                if (neg != 0) {
                    sn += w * neg;
                    mn = std::max(mn, neg);
                    qn += neg;
                    ++cn;
                } else {
                    sp += w * pos;
                    mp = std::max(mp, pos);
                    qp += pos;
                    ++cp;
                }
                t = Attenuate(a, t);
            }
            // The signed ray ends once it is opaque, so its maximum and mean cover the visible
            // part. The unsigned ray runs on to z1, where t guards the composition alone.
            if (t == 0) {
                break;
            }
        } else {
            const int32_t v = Sample(pass, s.color, step);
            if (v > s.threshold) {
                maximum = std::max(maximum, v);
                q += v;
                ++n;
                if (t != 0) {
                    const int32_t a = s.opacity[static_cast<size_t>(v)];
                    sum += a * t * v;
                    t = Attenuate(a, t);
                }
            }
        }
    }
    Pixel pixel;
    if (s.signedFamily) {
        pixel.primary = SignedOutput(sn, sp);
        if (sn > sp) {
            pixel.companion = Magnitude(true, mean ? (qn == 0 ? 1 : qn / cn) : mn);
        } else {
            // The zero test also covers the division: a ray without samples has cp = 0 and takes
            // the fixed 1. The mean truncates, so a sum of 7 over 2 steps gives 3.
            pixel.companion = Magnitude(false, mean ? (qp == 0 ? 1 : qp / cp) : mp);
        }
    } else {
        pixel.primary = pass.composite[static_cast<size_t>((sum >> 20) & 255)];
        if (mean) {
            // The 1 of an empty ray is written as it is, without passing through the curve.
            pixel.companion = q == 0 ? 1 : pass.mean[static_cast<size_t>((q / n) & 255)];
        } else {
            pixel.companion = pass.maximum[static_cast<size_t>(maximum & 255)];
        }
    }
    return pixel;
}

// A colour composition of modes 25-29: one sum, or the signed family's two sides.
struct ColorPart {
    int32_t sum = 0;
    int32_t high = 0;
    int32_t low = 0;
};

// Expects t as it was before this step attenuates it. An unsigned index is itself the brightness;
// a signed one is replaced by its distance from the middle and added to the side it lies on.
void AddColor(const Pass& pass, ColorPart& part, int32_t a, int32_t index, int32_t t)
{
    const int32_t w = a * t;
    if (!pass.scene->signedFamily) {
        part.sum += a * index * t;
    } else if (pass.negative[static_cast<size_t>(index)] != 0) {
        part.high += w * pass.negative[static_cast<size_t>(index)];
    } else {
        part.low += w * pass.positive[static_cast<size_t>(index)];
    }
}

uint8_t ColorByte(const Pass& pass, const ColorPart& part)
{
    if (pass.scene->signedFamily) {
        return SignedOutput(part.high, part.low);
    }
    return pass.composite[static_cast<size_t>((part.sum >> 20) & 255)];
}

// The steps of a ray of modes 25-29: `composite(grey, index)` composites one step
// and answers the largest remaining transmittance. The plain loops take z0 .. z1 -
// 1 and end when it is 0. The axis-walk loops take z0 .. z1, pass the cut steps,
// end when it is at or below the stop level, and in a preview without a cut start
// coarse: steps of four, a step whose extra voxel and the one two rows on are
// transparent skipped unsampled, and at the first grey opacity back to the step
// after the previous coarse sample (the same step at z0), nothing composited.
// Only the grey channel ends the coarse phase, not a non-empty extra value: the
// extra volume just decides the skipped steps, as in the acquisition families.
template <typename Composite>
void March(const Pass& pass, int32_t c, int32_t r, const Composite& composite)
{
    const ColorScene& s = *pass.scene;
    const bool axis = s.axis != nullptr;
    // The axis-walk range includes z1, so it has one step more than the plain range.
    const int32_t last = axis ? s.z1 : s.z1 - 1;
    const bool coarse = axis && pass.preview && !s.axis->cutting;
    const int32_t stop = axis ? pass.stopLevel : 0;
    bool fine = !coarse;
    int32_t k = s.z0;
    while (k <= last) {
        const int32_t advance = fine ? 1 : 4;
        const Step step = At(pass, c, r, k);
        if (!step.inside || Cut(pass, c, r, k, step)) {
            k += advance;
            continue;
        }
        // Two rows on may lie past the end of the volume, and then the step is sampled normally.
        // Halving the sum lets opacities 0 and 1 count as transparent too. The test depends on
        // coarse, not fine, so it still applies after the march has turned fine.
        if (coarse && step.base + 2 * s.nx < s.voxelCount &&
            ((s.opacity[s.extra[step.base]] + s.opacity[s.extra[step.base + 2 * s.nx]]) >> 1) ==
                0) {
            k += advance;
            continue;
        }
        const int32_t g = Sample(pass, s.grey, step);
        const int32_t index = ColorIndex(pass, step);
        if (!fine) {
            if (pass.g1[static_cast<size_t>(g)] != 0 || pass.g2[static_cast<size_t>(g)] != 0) {
                fine = true;
                if (k > s.z0) {
                    // With z0 = 0 and coarse samples at 4 and 8, a hit at 8 resumes at 5, so steps
                    // 5 to 8 are taken one by one. At z0 there is no earlier sample to go back to.
                    k -= 3;
                }
                continue;
            }
            k += advance;
            continue;
        }
        if (composite(g, index) <= stop) {
            break;
        }
        k += advance;
    }
}

Pixel Mode25To27(const Pass& pass, int32_t c, int32_t r)
{
    int32_t t1 = pass.cap;
    int32_t t2 = pass.cap;
    int32_t sg1 = 0;
    int32_t sg2 = 0;
    ColorPart sc1;
    ColorPart sc2;
    // Colour wins over grey within a step, and both dim the same transmittance, so opaque grey
    // hides colour behind it and the reverse. The two compositions see the same samples through
    // different tables.
    March(pass, c, r, [&](int32_t g, int32_t index) {
        const int32_t a1 = pass.c1[static_cast<size_t>(index)];
        const int32_t b1 = pass.g1[static_cast<size_t>(g)];
        if (a1 != 0) {
            AddColor(pass, sc1, a1, index, t1);
            t1 = Attenuate(a1, t1);
        } else if (b1 != 0) {
            sg1 += b1 * g * t1;
            t1 = Attenuate(b1, t1);
        }
        const int32_t a2 = pass.c2[static_cast<size_t>(index)];
        const int32_t b2 = pass.g2[static_cast<size_t>(g)];
        if (a2 != 0) {
            AddColor(pass, sc2, a2, index, t2);
            t2 = Attenuate(a2, t2);
        } else if (b2 != 0) {
            sg2 += b2 * g * t2;
            t2 = Attenuate(b2, t2);
        }
        // Taking the larger one keeps the ray going until both compositions have reached the stop
        // level.
        return std::max(t1, t2);
    });
    Pixel pixel;
    pixel.primary = pass.composite[static_cast<size_t>((sg1 >> 20) & 255)];
    pixel.companion = pass.composite[static_cast<size_t>((sg2 >> 20) & 255)];
    pixel.colorPrimary = ColorByte(pass, sc1);
    pixel.colorCompanion = ColorByte(pass, sc2);
    return pixel;
}

// Unlike modes 25 to 27, the grey images hold the largest grey value met before their composition
// turns opaque, while the colour images are still weighted sums.
Pixel Mode28Or29(const Pass& pass, int32_t c, int32_t r)
{
    int32_t t1 = pass.cap;
    int32_t t2 = pass.cap;
    int32_t t3 = pass.cap;
    int32_t mg1 = 0;
    int32_t mg2 = 0;
    ColorPart sc1;
    ColorPart sc2;
    March(pass, c, r, [&](int32_t g, int32_t index) {
        const int32_t a1 = pass.c1[static_cast<size_t>(index)];
        const int32_t b1 = pass.g1[static_cast<size_t>(g)];
        // A maximum is not weighted by t1, so without this test a grey value hidden behind opaque
        // steps could still raise mg1.
        if ((a1 != 0 || b1 != 0) && t1 != 0) {
            if (a1 != 0) {
                AddColor(pass, sc1, a1, index, t1);
                t1 = Attenuate(a1, t1);
            } else {
                mg1 = std::max(mg1, g);
                t1 = Attenuate(b1, t1);
            }
        }
        const int32_t a2 = pass.c2[static_cast<size_t>(index)];
        const int32_t b2 = pass.g2[static_cast<size_t>(g)];
        if ((a2 != 0 || b2 != 0) && t2 != 0) {
            if (a2 != 0) {
                t2 = Attenuate(a2, t2);
            } else {
                mg2 = std::max(mg2, g);
                t2 = Attenuate(b2, t2);
            }
        }
        // The second colour sum has its own transmittance, dimmed by colour alone. Grey in front
        // does not darken it, although grey does lower t2 and so can end the search for mg2.
        if (a2 != 0) {
            AddColor(pass, sc2, a2, index, t3);
            t3 = Attenuate(a2, t3);
        }
        return std::max(t1, std::max(t2, t3));
    });
    Pixel pixel;
    pixel.primary = pass.maximum[static_cast<size_t>(mg1 & 255)];
    pixel.companion = pass.maximum[static_cast<size_t>(mg2 & 255)];
    pixel.colorPrimary = ColorByte(pass, sc1);
    pixel.colorCompanion = ColorByte(pass, sc2);
    return pixel;
}

}  // namespace

// The full sums are compared before the shift, and a tie goes low. Sums of 3 << 20 and 2 << 20
// give 128 + 3 = 131; two zero sums give 126.
uint8_t SignedOutput(int32_t highSum, int32_t lowSum)
{
    return highSum > lowSum ? Magnitude(true, highSum >> 20) : Magnitude(false, lowSum >> 20);
}


// Answers 1109 before touching the images when the mode is not 20 to 22 or 25 to 29, or when the
// low half of flags is above 1; the upper half is ignored. A low half of 0 asks for a preview that
// casts every second row and column, 1 for full quality. The images must already have room for
// width x height bytes, the two colour ones for modes 25 to 29.
uint32_t RenderColorView(const ColorScene& s, uint32_t flags, ColorImages& images)
{
    const uint32_t low = flags & 0xFFFF;
    const bool twoPass = s.mode >= 25 && s.mode <= 29;
    if (!(twoPass || (s.mode >= 20 && s.mode <= 22)) || low > 1) {
        return 1109;
    }
    Pass pass;
    pass.scene = &s;
    const bool preview = low == 0;
    const int32_t stride = preview ? 2 : 1;
    // 0.96 x 1024 is 983.04, cut to 983, so a preview ray starts slightly dimmed.
    pass.cap = static_cast<int32_t>((preview ? 0.96 : 1.0) * 1024.0);
    pass.preview = preview;
    if (s.axis != nullptr) {
        // Modes 25 to 29 decide by quality. Of modes 20 to 22, the unsigned family uses the zero
        // test; the signed one stays trilinear, as its neutral value is 128 and not 0.
        pass.rule = twoPass ? Pass::Rule::ByQuality
                            : (s.signedFamily ? Pass::Rule::Trilinear : Pass::Rule::ZeroTested);
        // A preview ray gives up with about a tenth of the full transmittance left (105 of 1024).
        // March reads this level; modes 20 to 22 do not.
        pass.stopLevel = preview ? 105 : 0;
    }
    for (int i = 0; i < 12; ++i) {
        pass.m[i] = TruncOr(s.transform[static_cast<size_t>(i)] * 1024.0, 0);
    }
    for (int32_t k = 0; k < 256; ++k) {
        // Each table holds the distance from the middle on its own side: index 0 gives 127 in
        // positive and 255 gives 127 in negative, while 127 and 128 are 0 in both.
        pass.positive[static_cast<size_t>(k)] = k <= 127 ? 127 - k : 0;
        pass.negative[static_cast<size_t>(k)] = k >= 128 ? k - 128 : 0;
    }
    pass.composite = GammaCurve(1.2, 30, 30);
    pass.depthCurve = GammaCurve(1.4, 40, 40);
    pass.maximum = GammaCurve(-0.96, 49, 35);
    pass.mean = GammaCurve(1.0, 35, 45);
    const auto ramp = [&](int32_t start, double slope, bool signedRamp) {
        return signedRamp ? SignedColorRamp(start, slope, s.colorEnd)
                          : ColorRamp(start, slope, s.colorEnd);
    };
    const int32_t us = s.colorStart;
    const double ue = s.colorExponent;
    const bool sc = s.signedFamily;
    // The scene's own start and slope go to grey in mode 25 and to colour in modes 26 and 28; the
    // other ramps have fixed ones. In modes 25 to 27 and 29, slopes of 2.5 and 0.2 make the two
    // compositions differ. In mode 28 both share their tables, yet the second colour sum still
    // differs because grey does not dim it.
    switch (s.mode) {
        case 25:
            pass.g1 = ramp(us, ue, false);
            pass.g2 = ramp(us, ue, false);
            pass.c1 = ramp(40, 2.5, sc);
            pass.c2 = ramp(40, 0.2, sc);
            break;
        case 26:
            pass.g1 = ramp(20, 2.5, false);
            pass.g2 = ramp(20, 0.2, false);
            pass.c1 = ramp(us, ue, sc);
            pass.c2 = ramp(us, ue, sc);
            break;
        case 27:
            pass.g1 = ramp(20, 2.5, false);
            pass.g2 = ramp(20, 0.2, false);
            pass.c1 = ramp(40, 2.5, sc);
            pass.c2 = ramp(40, 0.2, sc);
            break;
        case 28:
            pass.g1 = ramp(20, 0.2, false);
            pass.g2 = pass.g1;
            pass.c1 = ramp(us, ue, sc);
            pass.c2 = pass.c1;
            break;
        case 29:
            pass.g1 = ramp(20, 0.2, false);
            pass.g2 = pass.g1;
            pass.c1 = ramp(40, 2.5, sc);
            pass.c2 = ramp(40, 0.2, sc);
            break;
        default:
            // Unsigned modes 20 to 22 read the scene's opacity table directly, so c1 stays zero
            // for them.
            if (sc) {
                pass.c1 = ramp(us, ue, true);
            }
            break;
    }
    if (s.mode == 20 && s.z1 > s.z0) {
        const int32_t d = s.z1 - s.z0;
        // The axis-walk table: (z1 - z0 + 1)^2 + ny^2 + nx^2 in integers.
        const int64_t e = s.axis != nullptr ? int64_t{d} + 1 : d;
        const auto n = static_cast<int32_t>(
            std::sqrt(static_cast<double>(e * e + int64_t{s.nx} * s.nx + int64_t{s.ny} * s.ny)));
        pass.depthTable = DepthAttenuation(n, sc);
        // Centres the d steps within n, the length of the volume's diagonal. With nx = ny = 100,
        // z0 = 0, z1 = 100 and no axis scene, n is 173 and the start is (173 - 99) >> 1 = 37.
        pass.depthStart = (n - (d - 1)) >> 1;
    }

    const size_t pixels = static_cast<size_t>(s.width) * static_cast<size_t>(s.height);
    const uint8_t neutral = sc ? 128 : 0;
    // In modes 25 to 29 the loop writes nothing for pixels it skips, so their images are cleared
    // up front. Modes 20 to 22 write the neutral value at the box tests instead.
    if (twoPass) {
        std::fill_n(images.primary.begin(), pixels, 0);
        std::fill_n(images.companion.begin(), pixels, 0);
        std::fill_n(images.colorPrimary.begin(), pixels, neutral);
        std::fill_n(images.colorCompanion.begin(), pixels, neutral);
    }
    for (int32_t r = 0; r < s.height; r += stride) {
        const size_t line = static_cast<size_t>(s.height - 1 - r) * static_cast<size_t>(s.width);
        for (int32_t c = 0; c < s.width; ++c) {
            const size_t at = line + static_cast<size_t>(c);
            // The axis-walk loops cast every row and column.
            const bool boxBounds = s.axis == nullptr;
            // Tested before the column stride, so an outside row gets the neutral value in the
            // columns a preview skips as well. Rows y0 and y1 themselves belong to the box, as do
            // columns x0 and x1.
            const bool rowOutside = boxBounds && (r < s.y0 || r > s.y1);
            if (rowOutside) {
                if (!twoPass) {
                    images.primary[at] = neutral;
                    images.companion[at] = neutral;
                }
                continue;
            }
            if (c % stride != 0) {
                continue;
            }
            if (boxBounds && (c < s.x0 || c > s.x1)) {
                if (!twoPass) {
                    images.primary[at] = neutral;
                    images.companion[at] = neutral;
                }
                continue;
            }
            Pixel pixel;
            switch (s.mode) {
                case 20:
                    pixel = Mode20(pass, c, r);
                    break;
                case 21:
                case 22:
                    pixel = Mode21Or22(pass, c, r);
                    break;
                case 25:
                case 26:
                case 27:
                    pixel = Mode25To27(pass, c, r);
                    break;
                default:
                    pixel = Mode28Or29(pass, c, r);
                    break;
            }
            images.primary[at] = pixel.primary;
            images.companion[at] = pixel.companion;
            if (twoPass) {
                images.colorPrimary[at] = pixel.colorPrimary;
                images.colorCompanion[at] = pixel.colorCompanion;
            }
        }
    }
    // The rows and columns a preview did not cast are left to this fill, which is passed over for
    // an image without pixels. The last argument is the empty value of the image: 0 for grey in
    // modes 25 to 29, neutral otherwise.
    if (preview && s.width > 0 && s.height > 0) {
        if (twoPass) {
            FillFromBottom(images.colorPrimary, s.width, s.height, neutral);
            FillFromBottom(images.colorCompanion, s.width, s.height, neutral);
        }
        const uint8_t firstEmpty = twoPass ? 0 : neutral;
        FillFromBottom(images.primary, s.width, s.height, firstEmpty);
        FillFromBottom(images.companion, s.width, s.height, firstEmpty);
    }
    return 1;
}

}  // namespace quadrel::reference
