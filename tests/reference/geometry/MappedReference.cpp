/*
 * Renders planes and box projections from a precomputed map whose entries hold a voxel offset,
 * three blend fractions and a validity flag. Both renderers take their voxel values from the same
 * eight-neighbour integer interpolation. The view walks one ray along z for each x, y of the box,
 * gathers composites, extremes or totals as the mode asks, and turns them into bytes through fixed
 * curves. Total images are written in a second pass, since their scale depends on the largest
 * total of the whole view.
 */
#include "tests/reference/geometry/MappedReference.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "tests/reference/ReferenceTables.h"

namespace quadrel::geometry_test {

namespace {

// Moves from a towards b by w sixteenths. The shift floors the scaled difference before it is
// subtracted, so fractions round up: 10 to 13 at w = 8 gives 10 - (-24 >> 4) = 12, and 13 to 10
// also gives 12.
int32_t Step(int32_t a, int32_t b, int32_t w)
{
    return a - (((a - b) * w) >> 4);
}

// One transmittance composite: its sum A and transmittance T.
struct Composite {
    int32_t sum = 0;
    int32_t t = 1024;
};

// Front-to-back step in which 1024 means fully transparent or fully opaque. The sum must use the
// transmittance from before this sample, so it is updated first. Opacity 512 with value 100 on a
// fresh ray adds 512 x 100 x 1024, which is 50 after the final shift by 20, and leaves t at 512.
// With opacities from 0 to 1024 the shifted sum cannot exceed 255.
void Composit(Composite& c, const std::array<int32_t, 256>& opacity, int32_t v)
{
    const int32_t a = opacity[static_cast<size_t>(v)];
    c.sum += a * v * c.t;
    c.t = ((1024 - a) * c.t) >> 10;
}

}  // namespace

// Reads the byte at the entry's offset and its neighbours one step on in sample, line and frame,
// so the offset must leave room for all eight. Every blend rounds to an integer, which makes the
// order of lines, depth, then frames part of the result.
int32_t ReferenceMappedSample(const uint8_t* volume, const ReferenceMapEntry& entry,
                              int32_t samplesPerLine, int32_t frameStride)
{
    const size_t base = entry.offset;
    const auto at = [&](int d, int l, int f) {
        return static_cast<int32_t>(
            volume[base + static_cast<size_t>(d) +
                   static_cast<size_t>(l) * static_cast<size_t>(samplesPerLine) +
                   static_cast<size_t>(f) * static_cast<size_t>(frameStride)]);
    };
    // Along lines: (d, f) = (0, 0), (1, 0), (0, 1), (1, 1).
    const int32_t l00 = Step(at(0, 0, 0), at(0, 1, 0), entry.lineFraction);
    const int32_t l10 = Step(at(1, 0, 0), at(1, 1, 0), entry.lineFraction);
    const int32_t l01 = Step(at(0, 0, 1), at(0, 1, 1), entry.lineFraction);
    const int32_t l11 = Step(at(1, 0, 1), at(1, 1, 1), entry.lineFraction);
    // Along depth, then between frames.
    const int32_t d0 = Step(l00, l10, entry.sampleFraction);
    const int32_t d1 = Step(l01, l11, entry.sampleFraction);
    return Step(d0, d1, entry.frameFraction);
}

void ReferenceMappedPlane(const ReferenceMapEntry* map, const uint8_t* grey, int32_t samplesPerLine,
                          int32_t frameStride, int32_t width, int32_t height, uint8_t* out)
{
    for (int32_t r = 0; r < height; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            const ReferenceMapEntry& entry = map[r * width + c];
            // Map row 0 becomes the bottom row of the image. Entries whose flag is not 1 give 0
            // and their offset is not used.
            out[(height - 1 - r) * width + c] = static_cast<uint8_t>(
                entry.flag == 1 ? ReferenceMappedSample(grey, entry, samplesPerLine, frameStride)
                                : 0);
        }
    }
}

void ReferenceMappedView(const ReferenceMappedViewInputs& in, uint8_t* primary, uint8_t* companion)
{
    // The object's two curves, both (1.2, 30, 30), and the mode's own.
    const reference::ByteCurve objectCurve = reference::GammaCurve(1.2, 30, 30);
    const reference::ByteCurve maxTable = reference::GammaCurve(-0.96, 49, 35);
    const reference::ByteCurve minTable = reference::GammaCurve(1.8, 0, 0);
    const reference::ByteCurve totalTable = reference::GammaCurve(1.0, 35, 45);
    const reference::ByteCurve attCurve = reference::GammaCurve(1.4, 40, 40);

    const ReferenceBox& b = in.box;
    const int64_t dx = int64_t{b.x1} - b.x0;
    const int64_t dy = int64_t{b.y1} - b.y0;
    const int64_t dz = int64_t{b.z1} - b.z0;
    // The table is as long as the box's space diagonal, truncated, and falls from 255 at the first
    // entry to 58 at the last. A single-voxel box has length 0 and gets the one entry 255 instead.
    const auto tableLength =
        static_cast<int64_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy + dz * dz)));
    std::vector<int32_t> table;
    for (int64_t i = 0; i < tableLength; ++i) {
        const double x =
            tableLength > 1 ? static_cast<double>(i) / static_cast<double>(tableLength - 1) : 0.0;
        table.push_back(static_cast<int32_t>(std::exp(-1.5 * x) * 254.0 + 1.5));
    }
    if (table.empty()) {
        table.push_back(255);
    }
    // Centres the ray's depth range within the diagonal. A box spanning 10 on each axis has 17
    // entries and start (17 - 9) >> 1 = 4, so its rays read entries 4 to 14.
    const int64_t start = (tableLength - static_cast<int64_t>(static_cast<double>(dz) - 1.0)) >> 1;

    const int m = in.mode;
    const bool pairMax = m == 1 || m == 5 || m == 14 || m == 6 || m == 9 || m == 7 || m == 12;
    const bool pairMin = m == 2 || m == 6 || m == 9 || m == 8 || m == 15 || m == 10 || m == 13;
    const bool pairTotal = m == 3 || m == 7 || m == 12 || m == 10 || m == 13 || m == 11 || m == 16;
    const bool greyComposite = m <= 4 || m == 17;
    const bool extraComposite =
        m == 0 || m == 5 || m == 14 || m == 8 || m == 15 || m == 11 || m == 16;

    // Starts at zero for the whole image, so pixels outside the box count as total 0 in the final
    // pass.
    std::vector<int32_t> work(static_cast<size_t>(in.width) * static_cast<size_t>(in.height), 0);
    int32_t largest = 0;
    const int64_t boxWidth = dx + 1;
    const int64_t boxDepth = dz + 1;
    for (int64_t y = b.y0; y <= b.y1; ++y) {
        for (int64_t x = b.x0; x <= b.x1; ++x) {
            Composite grey;
            Composite extra;
            int32_t maximum = 0;
            // 1024 lies above any byte and marks a ray that has met no nonzero sample.
            int32_t minimum = 1024;
            int32_t total = 0;
            int32_t attenuated = 0;
            // The map is indexed relative to the box with z running fastest, while output pixels
            // use absolute x and y.
            const auto entryAt = [&](int64_t z) -> const ReferenceMapEntry& {
                return in.map[((y - b.y0) * boxWidth + (x - b.x0)) * boxDepth + (z - b.z0)];
            };
            const auto sample = [&](const uint8_t* volume, int64_t z) {
                return ReferenceMappedSample(volume, entryAt(z), in.samplesPerLine, in.frameStride);
            };
            int64_t z = b.z0;
            if (m == 0 && in.coarseSearch) {
                // Every fourth entry until one shows either volume.
                bool hit = false;
                for (; z <= b.z1; z += 4) {
                    if (entryAt(z).flag == 1 && (in.opacity[sample(in.grey, z)] != 0 ||
                                                 in.opacity[sample(in.extra, z)] != 0)) {
                        hit = true;
                        break;
                    }
                }
                // The probe before the hit was empty, so the walk resumes just after it: a hit at
                // z0 + 8 starts at z0 + 5. With no hit the start lies past the end, the main loop
                // is skipped and both sums stay 0.
                z = hit ? (z == b.z0 ? b.z0 : z - 3) : b.z1 + 1;
            }
            for (; z <= b.z1; ++z) {
                // Depth is measured from the box face, not from where the coarse search stopped,
                // so skipping empty entries does not shift the table.
                int64_t p = start + (z - b.z0);
                if (p > static_cast<int64_t>(table.size()) - 1) {
                    p = static_cast<int64_t>(table.size()) - 1;
                }
                if (entryAt(z).flag == 1) {
                    const int32_t v = sample(in.grey, z);
                    // The second volume is sampled in every mode, so it must be supplied even
                    // where its value goes unused.
                    const int32_t e = sample(in.extra, z);
                    if (greyComposite) {
                        if (m == 4) {
                            // Must come before the grey composite, which lowers the transmittance
                            // this sample is weighted with. The table entry takes the place of the
                            // voxel value.
                            attenuated += table[static_cast<size_t>(p)] * in.opacity[v] * grey.t;
                        }
                        Composit(grey, in.opacity, v);
                    }
                    if (extraComposite) {
                        Composit(extra, in.opacity, e);
                    }
                    // Mode 17 is not among the extra composite modes, so the transmittance is
                    // lowered here by hand, and the extra sum stays 0.
                    if (m == 17) {
                        attenuated += table[static_cast<size_t>(p)] * in.opacity[e] * extra.t;
                        extra.t = ((1024 - in.opacity[e]) * extra.t) >> 10;
                    }
                    if (pairMax && v > maximum) {
                        maximum = v;
                    }
                    // Zero samples are ignored, so the minimum is that of the nonzero values.
                    if (pairMin && v > 0 && v <= minimum) {
                        minimum = v;
                    }
                    if (pairTotal) {
                        total += v;
                    }
                }
                // At zero transmittance later samples add nothing. Both rays must be spent, as
                // either may still feed its image; modes that take extremes or totals get no early
                // exit because they need the full ray.
                if ((m == 0 || m == 17) && grey.t == 0 && extra.t == 0) {
                    break;
                }
                if (m == 4 && grey.t == 0) {
                    break;
                }
            }
            const size_t pixel =
                static_cast<size_t>(y) * static_cast<size_t>(in.width) + static_cast<size_t>(x);
            const uint8_t greyByte = objectCurve[(grey.sum >> 20) & 255];
            const uint8_t extraByte = objectCurve[(extra.sum >> 20) & 255];
            const uint8_t maxByte = maxTable[maximum & 255];
            const uint8_t minByte = minTable[minimum == 1024 ? 0 : minimum];
            const uint8_t attByte = attCurve[(attenuated >> 20) & 255];
            if (pairTotal) {
                work[pixel] = total;
                largest = total > largest ? total : largest;
            }
            switch (m) {
                case 0:
                    primary[pixel] = greyByte;
                    companion[pixel] = extraByte;
                    break;
                case 1:
                    primary[pixel] = greyByte;
                    companion[pixel] = maxByte;
                    break;
                case 2:
                    primary[pixel] = greyByte;
                    companion[pixel] = minByte;
                    break;
                case 3:
                    primary[pixel] = greyByte;
                    break;
                case 4:
                    primary[pixel] = greyByte;
                    companion[pixel] = attByte;
                    break;
                case 5:
                case 14:
                    primary[pixel] = maxByte;
                    companion[pixel] = extraByte;
                    break;
                case 6:
                case 9:
                    primary[pixel] = maxByte;
                    companion[pixel] = minByte;
                    break;
                case 7:
                case 12:
                    primary[pixel] = maxByte;
                    break;
                case 8:
                case 15:
                    primary[pixel] = minByte;
                    companion[pixel] = extraByte;
                    break;
                case 10:
                case 13:
                    primary[pixel] = minByte;
                    break;
                case 11:
                case 16:
                    companion[pixel] = extraByte;
                    break;
                // Mode 17 lands here: the grey composite with the attenuated image of the second
                // volume.
                default:
                    primary[pixel] = objectCurve[(grey.sum >> 20) & 255];
                    companion[pixel] = attByte;
                    break;
            }
        }
    }
    if (pairTotal) {
        // Modes 11 and 16 already hold the extra composite in the companion, so their total goes
        // to the primary image.
        uint8_t* image = m == 11 || m == 16 ? primary : companion;
        for (size_t i = 0; i < work.size(); ++i) {
            int32_t index = 0;
            if (largest > 0) {
                // Scales the largest total to 255 and rounds to nearest: with a largest of 1000, a
                // total of 400 gives 102.5 and index 102. If every total is 0 the division is
                // skipped and index 0 is used.
                index = static_cast<int32_t>(static_cast<double>(static_cast<uint32_t>(work[i])) *
                                                 (255.0 / largest) +
                                             0.5) &
                        255;
            }
            image[i] = totalTable[index];
        }
    }
}

}  // namespace quadrel::geometry_test
