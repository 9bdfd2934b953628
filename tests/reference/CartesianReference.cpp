/*
 * Casts one ray per pixel through a grey and an extra volume and turns what it gathers into two
 * byte images. RenderCartesianView checks the mode, freezes the settings in a Pass, then sends
 * rays through CompositeRay in mode 0 or MarchRay in the other modes. Both place a step with
 * Position, drop it through Inside and Cut, and only then read voxels with Value, so no sample
 * leaves the volume. Modes with a sum image need a second sweep, because their scale depends on
 * the largest ray sum of the whole image. A preview renders every second row and column and ends
 * with FillFromBottom.
 */
#include "tests/reference/CartesianReference.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "tests/reference/ReferenceTables.h"

namespace quadrel::reference {

namespace {

// Settings of one render, filled by RenderCartesianView before the first ray and only read by the
// ray functions afterwards, so a pixel's result carries no state over from its neighbour through
// this struct.
struct Pass {
    const CartesianScene* scene = nullptr;
    bool preview = false;
    int32_t stride = 1;
    // The view transform x1024 in integers; Position uses the first three rows only.
    int32_t m[16] = {};
    // Compared with opacities on the 1024 scale; an entry must be strictly greater to count.
    int32_t threshold = 0;
    // The 1024-scale ceiling: the starting transparency of mode 0, and the accumulated opacity at
    // which Accumulate stops. 1024 in full quality, trunc(0.96 x 1024) = 983 in preview.
    int32_t cap = 0;
    // Mode 0 ends a ray once both transparencies have fallen to this value: 0 in full quality, 50
    // in preview, 100 in an axis-walk preview.
    int32_t previewCode = 0;
    // The object's two curves, both (1.2, 30, 30).
    ByteCurve objectCurve{};
    std::array<uint8_t, 256> maximumCurve{};
    std::array<uint8_t, 256> minimumCurve{};
    std::array<uint8_t, 256> sumCurve{};
    std::array<uint8_t, 256> attenuationCurve{};
    std::vector<int32_t> attenuationTable;
    // Table entry used by the first sampled step of a ray in modes 4 and 17.
    int32_t attenuationStart = 0;
    const AxisCutScene* axis = nullptr;
};

bool InModes(int16_t mode, std::initializer_list<int16_t> modes)
{
    return std::find(modes.begin(), modes.end(), mode) != modes.end();
}

// The modes that show the ray's voxel total. For these the render loop leaves one image unwritten
// and the normalisation sweep fills it from the stored sums.
bool HasSum(int16_t mode)
{
    return InModes(mode, {3, 7, 10, 11, 12, 13, 16});
}

// True when the sum image is the primary one (modes 11 and 16).
bool SumIsPrimary(int16_t mode)
{
    return InModes(mode, {11, 16});
}

// w is 0..15 sixteenths of the way from p to q. The shift floors the part that is subtracted, so
// fractions round up whichever end is larger: p = 10, q = 11, w = 8 gives 10 - (-8 >> 4) = 11, and
// p = 11, q = 10 gives 11 - (8 >> 4) = 11.
int32_t Lerp(int32_t p, int32_t q, int32_t w)
{
    return p - (((p - q) * w) >> 4);
}

// K1: the position of pixel (c, r) at ray step k, voxel coordinates x1024.
void Position(const Pass& pass, int32_t c, int32_t r, int32_t k, int32_t& x, int32_t& y, int32_t& z)
{
    const int32_t* m = pass.m;
    x = m[0] * c + m[1] * r + m[2] * k + m[3];
    y = m[4] * c + m[5] * r + m[6] * k + m[7];
    z = m[8] * c + m[9] * r + m[10] * k + m[11];
}

// K1: only steps inside the volume sample.
bool Inside(const CartesianScene& s, int32_t x, int32_t y, int32_t z)
{
    // The shift floors, so a position of -1 becomes voxel -1 and is refused, where a division
    // would give 0. The upper bound stops one voxel early because a sample also reads the
    // neighbour at +1 on each axis.
    const int32_t vx = x >> 10;
    const int32_t vy = y >> 10;
    const int32_t vz = z >> 10;
    return vx >= 0 && vx < s.nx - 1 && vy >= 0 && vy < s.ny - 1 && vz >= 0 && vz < s.nz - 1;
}

int64_t BaseIndex(const CartesianScene& s, int32_t x, int32_t y, int32_t z)
{
    // Widened before multiplying so that a large volume's index does not overflow 32 bits.
    return static_cast<int64_t>(x >> 10) + static_cast<int64_t>(y >> 10) * s.nx +
           static_cast<int64_t>(z >> 10) * s.sliceSize;
}

// K2: first along y, then along x, then along z.
int32_t Sample(const CartesianScene& s, const uint8_t* volume, int32_t x, int32_t y, int32_t z)
{
    // The top four of the ten fraction bits: x = 5632 is voxel 5 with weight (5632 >> 6) & 15 = 8,
    // half way to voxel 6.
    const int32_t wx = (x >> 6) & 15;
    const int32_t wy = (y >> 6) & 15;
    const int32_t wz = (z >> 6) & 15;
    const int64_t b = BaseIndex(s, x, y, z);
    const auto v = [&](int i, int j, int l) {
        return static_cast<int32_t>(
            volume[b + i + static_cast<int64_t>(j) * s.nx + static_cast<int64_t>(l) * s.sliceSize]);
    };
    // Every Lerp rounds to an integer, so another order of the axes can give another byte.
    const int32_t a00 = Lerp(v(0, 0, 0), v(0, 1, 0), wy);
    const int32_t a10 = Lerp(v(1, 0, 0), v(1, 1, 0), wy);
    const int32_t a01 = Lerp(v(0, 0, 1), v(0, 1, 1), wy);
    const int32_t a11 = Lerp(v(1, 0, 1), v(1, 1, 1), wy);
    const int32_t e0 = Lerp(a00, a10, wx);
    const int32_t e1 = Lerp(a01, a11, wx);
    return Lerp(e0, e1, wz);
}

// Axis-walk loops: preview takes the cell's base voxel; full quality gives 0 when a
// voxel of the cell is 0, else K2.
int32_t Value(const Pass& pass, const uint8_t* volume, int32_t x, int32_t y, int32_t z)
{
    const CartesianScene& s = *pass.scene;
    if (pass.axis != nullptr) {
        const int64_t b = BaseIndex(s, x, y, z);
        if (pass.preview) {
            return volume[b];
        }
        // One empty corner empties the whole cell, so values are not blended across the border of
        // a zeroed region. The loops without an axis cut skip this test and blend zeros in.
        for (int64_t l = 0; l < 2; ++l) {
            for (int64_t j = 0; j < 2; ++j) {
                for (int64_t i = 0; i < 2; ++i) {
                    if (volume[b + i + j * s.nx + l * s.sliceSize] == 0) {
                        return 0;
                    }
                }
            }
        }
    }
    return Sample(s, volume, x, y, z);
}

// Axis-walk loops: the cut test of an inside step (erasing when the cut erases).
bool Cut(const Pass& pass, int32_t c, int32_t r, int32_t k, int32_t x, int32_t y, int32_t z)
{
    // Callers run this after Inside and before sampling, so a cut step adds nothing to the ray.
    // Row comes before column here, unlike in the other calls.
    return pass.axis != nullptr && CutStep(*pass.axis, r, c, k, pass.scene->z0, x, y, z);
}

struct RayOut {
    uint8_t primary = 0;
    uint8_t companion = 0;
    int32_t raySum = 0;
};

// Mode 0: K3 on both volumes with the coarse and fine phases.
RayOut CompositeRay(const Pass& pass, int32_t c, int32_t r)
{
    const CartesianScene& s = *pass.scene;
    // Transparency left for the grey and the extra volume. The two are composited independently,
    // but share the phase and the end of the ray.
    int32_t tg = pass.cap;
    int32_t te = pass.cap;
    int32_t sumG = 0;
    int32_t sumE = 0;
    // The axis-walk loop starts coarse only in a preview without a cut.
    bool fine = pass.axis != nullptr && !(pass.preview && !pass.axis->cutting);
    int32_t k = s.z0;
    while (k <= s.z1) {
        const int32_t step = fine ? 1 : 4;
        int32_t x = 0;
        int32_t y = 0;
        int32_t z = 0;
        Position(pass, c, r, k, x, y, z);
        if (!Inside(s, x, y, z)) {
            k += step;
            continue;
        }
        if (Cut(pass, c, r, k, x, y, z)) {
            k += 1;
            continue;
        }
        const int64_t b = BaseIndex(s, x, y, z);
        bool skipped = false;
        // Preview shortcut: the opacities of the extra voxel here and of the one two rows on are
        // averaged, and a sum of 0 or 1 counts as empty. The step is then skipped for the grey
        // volume too and cannot end the coarse phase. The bound keeps the second read inside the
        // volume.
        if (pass.preview && b + 2 * s.nx < s.voxelCount) {
            skipped = ((s.opacity[s.extra[b]] + s.opacity[s.extra[b + 2 * s.nx]]) >> 1) == 0;
        }
        if (!skipped) {
            const int32_t vg = Value(pass, s.grey, x, y, z);
            const int32_t ve = Value(pass, s.extra, x, y, z);
            const int32_t ag = s.opacity[vg];
            const int32_t ae = s.opacity[ve];
            if (!fine) {
                if (ag != 0 || ae != 0) {
                    fine = true;
                    // The coarse phase only looks for something visible and adds nothing. A hit at
                    // z0 + 8 resumes at z0 + 5, the first step passed over since the last coarse
                    // one; a hit at z0 itself is repeated as a fine step. The ray never returns to
                    // coarse.
                    if (k > s.z0) {
                        k -= 3;
                    }
                    continue;
                }
            } else {
                if (ag != 0) {
                    // Opacity and transparency each carry a factor of 1024, hence the shift by 20
                    // at the end. With ag = 512, vg = 200 and tg = 1024 the sum grows by
                    // 104857600, which is 100 after the shift, and tg drops to 512. The sum must
                    // be updated before tg.
                    sumG = sumG + ag * vg * tg;
                    tg = ((1024 - ag) * tg) >> 10;
                }
                if (ae != 0) {
                    sumE = sumE + ae * ve * te;
                    te = ((1024 - ae) * te) >> 10;
                }
            }
        }
        // Both volumes must be used up, since each fills an image of its own.
        if (tg <= pass.previewCode && te <= pass.previewCode) {
            break;
        }
        k += step;
    }
    RayOut out;
    out.primary = pass.objectCurve[(sumG >> 20) & 255];
    out.companion = pass.objectCurve[(sumE >> 20) & 255];
    return out;
}

// K4 on one volume.
int32_t Accumulate(const Pass& pass, int32_t v, int32_t& acc, int32_t& sum, bool& done)
{
    const int32_t a = pass.scene->opacity[v];
    // Once done is set the volume is closed for the rest of the ray, and the returned 0 keeps
    // later steps out of the depth attenuation as well.
    if (a > pass.threshold && !done) {
        // Front to back: the step gets its share of what is still open. Two steps with a = 512 and
        // v = 200 contribute 512 and 256, so sum is 153600, or 150 after the caller's shift by 10.
        const int32_t contribution = ((1024 - acc) * a) >> 10;
        acc = acc + contribution;
        sum = sum + contribution * v;
        // With the full-quality cap of 1024 an opacity below 1024 never gets here, because the
        // floored contribution stays below the remainder. In preview 983 can be reached gradually.
        if (acc >= pass.cap) {
            done = true;
        }
        return contribution;
    }
    return 0;
}

// Modes 1-17.
RayOut MarchRay(const Pass& pass, int32_t c, int32_t r)
{
    const CartesianScene& s = *pass.scene;
    const int16_t mode = s.mode;
    const bool greyComposite = InModes(mode, {1, 2, 3, 4, 17});
    const bool extraComposite = InModes(mode, {5, 8, 11, 14, 15, 16, 17});
    const bool attenuated = InModes(mode, {4, 17});
    int32_t accG = 0;
    int32_t sumG = 0;
    bool doneG = false;
    int32_t accE = 0;
    int32_t sumE = 0;
    bool doneE = false;
    int32_t maximum = 0;
    // Above every byte value, so the first non-zero sample replaces it.
    int32_t minimum = 1024;
    int32_t raySum = 0;
    int32_t att = 0;
    int32_t attIndex = pass.attenuationStart;
    // The axis-walk loops of modes other than 4 and 17 stop at z1 - 1.
    const int32_t lastStep = pass.axis != nullptr && !attenuated ? s.z1 - 1 : s.z1;
    for (int32_t k = s.z0; k <= lastStep; ++k) {
        int32_t x = 0;
        int32_t y = 0;
        int32_t z = 0;
        Position(pass, c, r, k, x, y, z);
        if (!Inside(s, x, y, z)) {
            continue;
        }
        if (Cut(pass, c, r, k, x, y, z)) {
            continue;
        }
        if (mode == 17) {
            const int32_t ve = Value(pass, s.extra, x, y, z);
            Accumulate(pass, ve, accE, sumE, doneE);
        } else if (extraComposite && !doneE) {
            const int32_t ve = Value(pass, s.extra, x, y, z);
            Accumulate(pass, ve, accE, sumE, doneE);
        }
        const int32_t v = Value(pass, s.grey, x, y, z);
        if (v >= maximum) {
            maximum = v;
        }
        // Zero samples count as empty and do not pull the minimum down.
        if (v > 0 && v <= minimum) {
            minimum = v;
        }
        raySum = raySum + v;
        int32_t contribution = 0;
        if (greyComposite) {
            contribution = Accumulate(pass, v, accG, sumG, doneG);
        }
        if (attenuated) {
            const auto last = static_cast<int32_t>(pass.attenuationTable.size()) - 1;
            // The index advances with every sampled step, contributing or not, so the weight
            // follows depth along the ray. Steps outside the volume or cut away do not advance it.
            // Indexes past the table reuse its last entry.
            att = att + pass.attenuationTable[static_cast<size_t>(std::min(attIndex, last))] *
                            contribution;
            attIndex = attIndex + 1;
        }
        // Modes 4 and 17 show only composited results, which no longer change once done. The other
        // modes must walk the whole ray for their maximum, minimum or sum.
        if (mode == 4 && doneG) {
            break;
        }
        if (mode == 17 && doneG && doneE) {
            break;
        }
    }
    // No non-zero sample was seen; without the reset 1024 would index past the 256-entry curve.
    if (minimum == 1024) {
        minimum = 0;
    }
    const uint8_t greyByte = pass.objectCurve[(sumG >> 10) & 255];
    const uint8_t extraByte = pass.objectCurve[(sumE >> 10) & 255];
    const uint8_t maxByte = pass.maximumCurve[maximum];
    const uint8_t minByte = pass.minimumCurve[minimum];
    const uint8_t attByte = pass.attenuationCurve[(att >> 10) & 255];
    RayOut out;
    out.raySum = raySum;
    // Where the mode has a sum image, the 0 in its place is a filler that the render loop does not
    // store.
    switch (mode) {
        case 1:
            out = {greyByte, maxByte, raySum};
            break;
        case 2:
            out = {greyByte, minByte, raySum};
            break;
        case 3:
            out = {greyByte, 0, raySum};
            break;
        case 4:
            out = {greyByte, attByte, raySum};
            break;
        case 5:
        case 14:
            out = {maxByte, extraByte, raySum};
            break;
        case 6:
        case 9:
            out = {maxByte, minByte, raySum};
            break;
        case 7:
        case 12:
            out = {maxByte, 0, raySum};
            break;
        case 8:
        case 15:
            out = {minByte, extraByte, raySum};
            break;
        case 10:
        case 13:
            out = {minByte, 0, raySum};
            break;
        case 11:
        case 16:
            out = {0, extraByte, raySum};
            break;
        case 17:
            out = {extraByte, attByte, raySum};
            break;
        default:
            break;
    }
    return out;
}

}  // namespace

void FillFromBottom(std::vector<uint8_t>& image, int32_t width, int32_t height, uint8_t empty)
{
    const auto at = [&](int32_t y, int32_t x) -> uint8_t& {
        return image[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    };
    // Rendered pixels sit at even columns of every second row from the bottom. The last column is
    // overwritten even when it was rendered. Width must be at least 1, which the caller checks.
    for (int32_t y = height - 1; y >= 0; y -= 2) {
        for (int32_t x = 1; x < width - 1; x += 2) {
            at(y, x) = static_cast<uint8_t>((at(y, x - 1) + at(y, x + 1)) >> 1);
        }
        at(y, width - 1) = empty;
    }
    // Needs the rows above and below complete, so it follows the column pass.
    for (int32_t y = height - 2; y >= 1; y -= 2) {
        for (int32_t x = 0; x < width; ++x) {
            at(y, x) = static_cast<uint8_t>((at(y - 1, x) + at(y + 1, x)) >> 1);
        }
    }
    for (int32_t x = 0; x < width; ++x) {
        at(0, x) = empty;
    }
}

uint32_t RenderCartesianView(const CartesianScene& s, uint32_t flags, std::vector<uint8_t>& primary,
                             std::vector<uint8_t>& companion)
{
    const uint32_t low = flags & 0xFFFF;
    Pass pass;
    pass.scene = &s;
    const double renderScale = low == 0 ? 0.96 : 1.0;
    pass.axis = s.axis;
    pass.previewCode = low == 0 ? (s.axis != nullptr ? 100 : 50) : 0;
    // Refused before an image is touched.
    if (s.mode < 0 || s.mode > 17 || low > 1) {
        return 1109;
    }
    pass.preview = low == 0;
    pass.stride = pass.preview ? 2 : 1;
    for (int i = 0; i < 16; ++i) {
        // A coefficient of 0.5 becomes 512. Values that are not finite or do not fit 32 bits
        // become 0.
        pass.m[i] = TruncOr(s.transform[static_cast<size_t>(i)] * 1024.0, 0);
    }
    // An unusable weight becomes the largest integer, which no opacity exceeds, so nothing is
    // accumulated.
    pass.threshold = TruncOr(s.opacityCurveWeight * 1024.0, INT32_MAX);
    pass.cap = TruncOr(renderScale * 1024.0, 0);
    pass.objectCurve = GammaCurve(1.2, 30, 30);
    pass.maximumCurve = GammaCurve(-0.96, 49, 35);
    pass.minimumCurve = GammaCurve(1.8, 0, 0);
    pass.sumCurve = GammaCurve(1.0, 35, 45);
    pass.attenuationCurve = GammaCurve(1.4, 40, 40);
    // With z0 beyond z1 the table stays empty, which is harmless because the marching loop of
    // these modes then takes no step.
    if (InModes(s.mode, {4, 17}) && s.z0 <= s.z1) {
        const int32_t d = s.z1 - s.z0;
        // The axis-walk table: (z1 - z0 + 1)^2 + ny^2 + nx^2 in integers.
        const int64_t e = s.axis != nullptr ? int64_t{d} + 1 : d;
        const int64_t squares = e * e + int64_t{s.ny} * s.ny + int64_t{s.nx} * s.nx;
        const int32_t n = TruncOr(std::sqrt(static_cast<double>(squares)), 1);
        pass.attenuationTable = DepthAttenuation(n, false);
        pass.attenuationTable.resize(static_cast<size_t>(std::max(n, 1)), 0);
        // Centres the ray's depth range in a table as long as the box diagonal. With d = 3, ny =
        // 4, nx = 12 and no axis walk, n = sqrt(169) = 13 and the start is (13 - 2) >> 1 = 5.
        pass.attenuationStart = (n - (d - 1)) >> 1;
    }

    const bool hasSum = HasSum(s.mode);
    std::vector<int32_t> work(static_cast<size_t>(s.width) * static_cast<size_t>(s.height), 0);
    int32_t passMaximum = 0;
    std::vector<uint8_t>& sumImage = SumIsPrimary(s.mode) ? primary : companion;
    const auto pixel = [&](int32_t r, int32_t c) {
        return static_cast<size_t>(s.height - 1 - r) * static_cast<size_t>(s.width) +
               static_cast<size_t>(c);
    };
    // Axis-walk loops: only mode 0 keeps to the box's rows and columns; the loops
    // without a sum stop one row and one column short.
    const bool axis = s.axis != nullptr;
    const bool boxBounds = !axis || s.mode == 0;
    const bool shortOfEdges = axis && !hasSum;
    const int32_t rowCount = shortOfEdges ? s.height - 1 : s.height;
    const int32_t columnCount = shortOfEdges ? s.width - 1 : s.width;
    for (int32_t r = 0; r < rowCount; r += pass.stride) {
        if (boxBounds && (r < s.y0 || r > s.y1)) {
            for (int32_t c = 0; c < s.width; ++c) {
                // The sum image is left out here; its pixels come from the zeros put into work.
                if (!hasSum || !SumIsPrimary(s.mode)) {
                    primary[pixel(r, c)] = 0;
                }
                if (!hasSum || SumIsPrimary(s.mode)) {
                    companion[pixel(r, c)] = 0;
                }
                work[pixel(r, c)] = 0;
            }
            continue;
        }
        for (int32_t c = 0; c < columnCount; c += pass.stride) {
            if (boxBounds && (c < s.x0 || c > s.x1)) {
                primary[pixel(r, c)] = 0;
                companion[pixel(r, c)] = 0;
                work[pixel(r, c)] = 0;
                continue;
            }
            const RayOut out = s.mode == 0 ? CompositeRay(pass, c, r) : MarchRay(pass, c, r);
            if (!hasSum || !SumIsPrimary(s.mode)) {
                primary[pixel(r, c)] = out.primary;
            }
            if (!hasSum || SumIsPrimary(s.mode)) {
                companion[pixel(r, c)] = out.companion;
            }
            work[pixel(r, c)] = out.raySum;
            if (hasSum && out.raySum > passMaximum) {
                passMaximum = out.raySum;
            }
        }
    }
    if (hasSum) {
        const double scale = InModes(s.mode, {10, 13}) ? 153.0 : 255.0;
        const bool rounded = !SumIsPrimary(s.mode);
        for (int32_t r = 0; r < s.height; r += pass.stride) {
            for (int32_t c = 0; c < s.width; c += pass.stride) {
                // All sums are 0, so there is nothing to scale and the division below would fail.
                if (passMaximum == 0) {
                    sumImage[pixel(r, c)] = pass.sumCurve[0];
                    continue;
                }
                const double f = scale / static_cast<double>(passMaximum);
                // The brightest ray reaches 255, or 153 in modes 10 and 13. With a maximum of 1020
                // and a sum of 510 the product is 127.5, giving 128 when the sum image is the
                // companion and 127 when it is the primary.
                const double scaled =
                    static_cast<double>(work[pixel(r, c)]) * f + (rounded ? 0.5 : 0.0);
                sumImage[pixel(r, c)] = pass.sumCurve[TruncOr(scaled, 0) & 255];
            }
        }
    }
    // What the short loops leave, image line 0 and the last column, reads 0.
    if (shortOfEdges && s.width > 0 && s.height > 0) {
        for (int32_t c = 0; c < s.width; ++c) {
            primary[static_cast<size_t>(c)] = 0;
            companion[static_cast<size_t>(c)] = 0;
        }
        for (int32_t line = 0; line < s.height; ++line) {
            // pixel flips rows, so this argument addresses image line `line`.
            primary[pixel(s.height - 1 - line, s.width - 1)] = 0;
            companion[pixel(s.height - 1 - line, s.width - 1)] = 0;
        }
    }
    if (pass.preview && s.width > 0 && s.height > 0) {
        FillFromBottom(primary, s.width, s.height, 0);
        FillFromBottom(companion, s.width, s.height, 0);
    }
    return 1;
}

}  // namespace quadrel::reference
