#include "engine/measure/StructureMask.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/measure/RegionRoutines.h"

namespace quadrel {

namespace {

constexpr uint8_t kMark = 255;
// The least half-width of the box mean the mask is cut from: on it a gap of three pixels or
// more between two structures stays below the level.
constexpr int32_t kSplitHalfWidth = 2;
// The ground's ring about the first region: from this far beyond the smoothing's reach (so
// that no window of a ring pixel holds the structure) over this many pixels.
constexpr int32_t kRingGap = 2;
constexpr int32_t kRingWidth = 8;
constexpr double kLeastContrast = 8.0;
constexpr double kSpreadFactor = 2.0;
// The first ground takes the pixels about the range farther from the inside level than this
// many of the inside's spreads (and half the least contrast), on the side that holds more of
// them; fewer than this share of the pixels there is no ground to tell a structure from.
constexpr double kOffInsideSpreads = 3.0;
constexpr double kLeastGroundShare = 0.1;
// The least reach of the pixels about the range, for short ranges.
constexpr int64_t kLeastReach = 12;
// The levels and spreads are read on every second pixel (every second row and column about
// the range): smoothed planes change little from pixel to pixel, and their medians as little.
constexpr int64_t kSampleStep = 2;
// A ground sloped with depth is taken where it leaves at most this share of the spread a flat
// one leaves.
constexpr double kSlopedSpreadShare = 0.8;
// The cut's smoothing grows up to this half-width until half the contrast is kGroundSeparation
// of the ring's spreads on it and kCoreSeparation of the first region's core's: speckle of the
// ground that reaches the midway level frays the outline, troughs inside are closed later.
// Where even the widest leaves the ground's speckle at the level, the outline would follow
// speckle: no structure.
constexpr int32_t kWidestSplitHalfWidth = 5;
constexpr double kGroundSeparation = 2.5;
constexpr double kCoreSeparation = 1.5;

int32_t HalfWidth(char axis, int64_t span)
{
    if (axis == 'X') {
        return span <= 25 ? 3 : span <= 50 ? 5 : 9;
    }
    return span <= 20 ? 2 : span <= 40 ? 3 : 7;
}

// The plane's values on the centre line over the middle half of the range.
std::vector<float> InsideSamples(const GreyPlane& plane, const LogAStageInput& input)
{
    const bool alongX = input.axis == 'X';
    const int64_t first = std::min(input.start, input.end);
    const int64_t last = std::max(input.start, input.end);
    const int64_t quarter = (last - first) / 4;
    const int64_t lines = alongX ? plane.width : plane.height;
    std::vector<float> samples;
    for (int64_t along = std::max<int64_t>(first + quarter, 0);
         along <= std::min(last - quarter, lines - 1); ++along) {
        samples.push_back(alongX ? plane.Value(along, plane.height / 2)
                                 : plane.Value(plane.width / 2, along));
    }
    return samples;
}

// The first ground: of the pixels about the range (a span beyond each end along the axis, a
// span to each side of the centre line; every second row and column) those well off the
// inside level, on the side where
// most of them lie; their median. Nothing when too few lie off the inside level.
std::optional<double> FirstGround(const GreyPlane& smooth, const LogAStageInput& input,
                                  double inside, double margin)
{
    const bool alongX = input.axis == 'X';
    const int64_t first = std::min(input.start, input.end);
    const int64_t last = std::max(input.start, input.end);
    const int64_t reach = std::max(last - first, kLeastReach);
    const int64_t centre = alongX ? smooth.height / 2 : smooth.width / 2;
    const int64_t lines = alongX ? smooth.width : smooth.height;
    const int64_t length = alongX ? smooth.height : smooth.width;
    std::vector<float> below;
    std::vector<float> above;
    int64_t pixels = 0;
    for (int64_t along = std::max<int64_t>(first - reach, 0);
         along <= std::min(last + reach, lines - 1); along += kSampleStep) {
        for (int64_t across = std::max<int64_t>(centre - reach, 0);
             across <= std::min(centre + reach, length - 1); across += kSampleStep) {
            const float value = alongX ? smooth.Value(along, across) : smooth.Value(across, along);
            ++pixels;
            if (value <= inside - margin) {
                below.push_back(value);
            } else if (value >= inside + margin) {
                above.push_back(value);
            }
        }
    }
    std::vector<float>& ground = below.size() > above.size() ? below : above;
    if (ground.empty() || static_cast<double>(ground.size()) < kLeastGroundShare * pixels) {
        return std::nullopt;
    }
    return Median(ground);
}

// The ground about the structure as a level that may change with depth (image rows): a
// ground that brightens down the image leaves the level midway to the structure wrong at
// its top and bottom, so the cut follows the ground's slope where one is plain.
struct Ground {
    double row = 0.0;
    double level = 0.0;
    double slope = 0.0;

    [[nodiscard]] double At(double y) const { return level + slope * (y - row); }
};

// A ring sample: its value and row.
struct RingSample {
    float value;
    int32_t row;
};

std::vector<float> Residuals(const std::vector<RingSample>& ring, const Ground& ground)
{
    std::vector<float> residuals;
    residuals.reserve(ring.size());
    for (const RingSample& sample : ring) {
        residuals.push_back(static_cast<float>(sample.value - ground.At(sample.row)));
    }
    return residuals;
}

// The median of the values and of the rows of the samples, as a level at a row.
std::pair<double, double> MedianPoint(const std::vector<RingSample>& samples)
{
    std::vector<float> values;
    std::vector<float> rows;
    for (const RingSample& sample : samples) {
        values.push_back(sample.value);
        rows.push_back(static_cast<float>(sample.row));
    }
    return {Median(rows), Median(values)};
}

// The ground through the medians of the ring's upper and lower halves, where that slope
// leaves the ring's robust spread at most kSlopedSpreadShare of the spread about a flat
// median (a reflector in part of the ring moves a half's median, not the spread); else flat.
// The spread is the ring's about the ground chosen.
std::pair<Ground, double> FitGround(const std::vector<RingSample>& ring)
{
    std::vector<float> values;
    for (const RingSample& sample : ring) {
        values.push_back(sample.value);
    }
    const double flatLevel = Median(values);
    const Ground flat{0.0, flatLevel, 0.0};
    std::vector<float> flatResiduals = Residuals(ring, flat);
    const double flatSpread = RobustSpread(flatResiduals, Median(flatResiduals));
    std::vector<float> rows;
    for (const RingSample& sample : ring) {
        rows.push_back(static_cast<float>(sample.row));
    }
    const double middleRow = Median(rows);
    std::vector<RingSample> upper;
    std::vector<RingSample> lower;
    for (const RingSample& sample : ring) {
        (sample.row < middleRow ? upper : lower).push_back(sample);
    }
    if (upper.empty() || lower.empty()) {
        return {flat, flatSpread};
    }
    const auto [upperRow, upperLevel] = MedianPoint(upper);
    const auto [lowerRow, lowerLevel] = MedianPoint(lower);
    if (lowerRow - upperRow < 1.0) {
        return {flat, flatSpread};
    }
    const double slope = (lowerLevel - upperLevel) / (lowerRow - upperRow);
    const Ground sloped{upperRow, upperLevel, slope};
    std::vector<float> slopedResiduals = Residuals(ring, sloped);
    const double slopedSpread = RobustSpread(slopedResiduals, Median(slopedResiduals));
    if (slopedSpread <= kSlopedSpreadShare * flatSpread) {
        return {sloped, slopedSpread};
    }
    return {flat, flatSpread};
}

// Every kSampleStep-th pixel (index) where the mask is not 255.
std::vector<size_t> PixelsOff(const std::vector<uint8_t>& mask)
{
    std::vector<size_t> pixels;
    for (size_t i = 0; i < mask.size(); i += kSampleStep) {
        if (mask[i] != kMark) {
            pixels.push_back(i);
        }
    }
    return pixels;
}

std::vector<RingSample> RingOf(const GreyPlane& plane, const std::vector<size_t>& pixels)
{
    std::vector<RingSample> ring;
    ring.reserve(pixels.size());
    for (const size_t i : pixels) {
        ring.push_back(
            {plane.values[i], static_cast<int32_t>(i / static_cast<size_t>(plane.width))});
    }
    return ring;
}

// The row the inside level was read about: the middle of the range for 'Y', the middle row
// for 'X'.
double InsideRow(const LogAStageInput& input)
{
    return input.axis == 'X' ? input.height / 2
                             : (static_cast<double>(input.start) + input.end) / 2.0;
}

// The first region and what lies about it (its ring and core as every second pixel): the
// region crossing the range on the smoothed image cut midway to the first ground, the ring
// about it (from kRingGap beyond the
// smoothing's reach, kRingWidth wide), all within the ring's outer edge (its reach), and its
// core (farther than the ring's inner edge from its outside).
struct FirstRegion {
    std::vector<uint8_t> reach;
    std::vector<size_t> ring;
    std::vector<size_t> core;
};

std::optional<FirstRegion> FindFirstRegion(const GreyPlane& smooth, const AxisBand& band,
                                           int32_t half, double level, bool darker)
{
    const int32_t width = smooth.width;
    const int32_t height = smooth.height;
    std::vector<uint8_t> region(smooth.values.size());
    std::transform(smooth.values.begin(), smooth.values.end(), region.begin(), [&](float value) {
        return (darker ? value < level : value > level) ? kMark : uint8_t{0};
    });
    if (KeepRegionCrossingBand(region, width, height, band) == 0) {
        return std::nullopt;
    }
    const std::vector<uint8_t> near = GrowMask(region, width, height, half + kRingGap - 1);
    std::vector<uint8_t> reach = GrowMask(region, width, height, half + kRingGap + kRingWidth);
    std::vector<size_t> ring;
    for (size_t i = 0; i < reach.size(); i += kSampleStep) {
        if (reach[i] == kMark && near[i] != kMark) {
            ring.push_back(i);
        }
    }
    if (ring.empty()) {
        return std::nullopt;
    }
    std::transform(region.begin(), region.end(), region.begin(),
                   [](uint8_t value) { return value == kMark ? uint8_t{0} : kMark; });
    const std::vector<uint8_t> outside = GrowMask(region, width, height, half + kRingGap);
    return FirstRegion{std::move(reach), std::move(ring), PixelsOff(outside)};
}

// The speckle left on a box mean of half-width half at the pixels: the robust spread of the
// difference between each and the pixel one window to its right (their windows share no
// pixel), over the square root of 2. What changes slowly (a ground that brightens with depth)
// or only here and there (a rim about the structure, a reflector in part of the ring) moves
// it little; 0 when no pixel has such a partner.
double SpeckleOn(const GreyPlane& plane, const std::vector<size_t>& pixels, int32_t half)
{
    const auto step = static_cast<size_t>(2 * half + 1);
    const auto width = static_cast<size_t>(plane.width);
    std::vector<float> differences;
    differences.reserve(pixels.size());
    for (const size_t i : pixels) {
        if (i % width + step < width) {
            differences.push_back(
                static_cast<float>((plane.values[i] - plane.values[i + step]) / std::sqrt(2.0)));
        }
    }
    return differences.empty() ? 0.0 : RobustSpread(differences, 0.0);
}

// The plane the structure is cut on: the least smoothing at which the speckle of the ring and
// of the first region's core stays clear of the midway level, so that neither the ground frays
// into the structure nor troughs cut into it (the least of all keeps a neighbour a few pixels
// away apart). Nothing when even the widest leaves the ground's speckle at the level: the
// outline would follow speckle.
std::optional<GreyPlane> CutPlane(std::span<const uint8_t> image, int32_t width, int32_t height,
                                  const FirstRegion& first, const Ground& ground, double contrast)
{
    for (int32_t half = kSplitHalfWidth;; ++half) {
        GreyPlane plane = GreyPlane::BoxMean(image, width, height, half);
        std::vector<float> residuals = Residuals(RingOf(plane, first.ring), ground);
        const double ringSpread = RobustSpread(residuals, Median(residuals));
        const bool groundClear =
            contrast / 2.0 >=
            kGroundSeparation * std::min(ringSpread, SpeckleOn(plane, first.ring, half));
        const bool coreClear =
            contrast / 2.0 >= kCoreSeparation * SpeckleOn(plane, first.core, half);
        if (groundClear && (coreClear || half >= kWidestSplitHalfWidth)) {
            return plane;
        }
        if (half >= kWidestSplitHalfWidth) {
            return std::nullopt;
        }
    }
}

}  // namespace

std::optional<double> InsideLevel(const GreyPlane& plane, const LogAStageInput& input)
{
    std::vector<float> inside = InsideSamples(plane, input);
    if (inside.empty()) {
        return std::nullopt;
    }
    return Median(inside);
}

bool MarkStructure(const LogAStageInput& input, std::span<uint8_t> image)
{
    const int32_t width = input.width;
    const int32_t height = input.height;
    // The estimates come from the image smoothed by the axis and span, where speckle has
    // averaged out.
    const int32_t half = HalfWidth(input.axis, static_cast<int64_t>(input.end) - input.start);
    const GreyPlane smooth = GreyPlane::BoxMean(image, width, height, half);
    std::vector<float> insideSamples = InsideSamples(smooth, input);
    if (insideSamples.empty()) {
        return false;
    }
    const double inside = Median(insideSamples);
    const double insideSpread = RobustSpread(insideSamples, inside);
    const std::optional<double> firstGround = FirstGround(
        smooth, input, inside, std::max(kLeastContrast / 2.0, kOffInsideSpreads * insideSpread));
    if (!firstGround) {
        return false;
    }
    const bool darker = inside < *firstGround;
    const AxisBand band{input.axis, input.start, input.end};
    const std::optional<FirstRegion> first =
        FindFirstRegion(smooth, band, half, (inside + *firstGround) / 2.0, darker);
    if (!first) {
        return false;
    }
    // The ground proper lies about the first region.
    const auto [ground, spread] = FitGround(RingOf(smooth, first->ring));
    const double groundAtInside = ground.At(InsideRow(input));
    const double contrast = std::abs(inside - groundAtInside);
    if (!(contrast >= kLeastContrast && contrast >= kSpreadFactor * spread &&
          (groundAtInside > inside) == darker)) {
        return false;
    }
    const std::optional<GreyPlane> plane = CutPlane(image, width, height, *first, ground, contrast);
    if (!plane) {
        return false;
    }
    // The structure is what lies on its side of the level midway to the ground at its row; the
    // ground is held on its own side of the inside level.
    std::vector<uint8_t> cut(plane->values.size());
    for (int32_t y = 0; y < height; ++y) {
        const double groundAt = darker ? std::max(ground.At(y), inside + kLeastContrast)
                                       : std::min(ground.At(y), inside - kLeastContrast);
        const double level = (inside + groundAt) / 2.0;
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
        for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
            const float value = plane->values[row + x];
            cut[row + x] = (darker ? value < level : value > level) ? kMark : 0;
        }
    }
    // Its region must lie where the ground was measured about: one that runs past the ring
    // (along a stripe, through a gap a finer cut opens, into a ground that frays) is not the
    // structure the first cut found. One cut by the image's edge has no ground all round: it
    // is the ground itself, or a structure the image does not hold whole.
    std::vector<uint8_t> region = cut;
    static_cast<void>(KeepRegionCrossingBand(region, width, height, band));
    if (MaskTouchesBorder(region, width, height)) {
        return false;
    }
    for (size_t i = 0; i < region.size(); ++i) {
        if (region[i] == kMark && first->reach[i] != kMark) {
            return false;
        }
    }
    std::copy(cut.begin(), cut.end(), image.begin());
    return true;
}

}  // namespace quadrel
