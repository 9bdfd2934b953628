/*
 * Isolates one structure in a byte mask by flood fills and square-window growing and shrinking.
 * KeepStructureRegion runs the chain: it keeps the crossing regions, closes and fills them, picks
 * the largest, then tries an opening on a copy. FloodLabel serves both the hole filling, which
 * walks the ground from the border, and the region choice, which walks the marks from the centre
 * line. SquareHolds serves both growing and shrinking, since shrinking is a search for unmarked
 * pixels. Masks are edited in place, and labels live only for one call.
 */
#include "engine/measure/RegionRoutines.h"

#include <algorithm>
#include <vector>

#include "engine/exceptions/qexException.h"

namespace quadrel {

namespace {

constexpr uint8_t kMark = 255;
// The share of the structure's region its opening must keep: spurs are a small part of it.
constexpr double kLeastOpenedShare = 0.75;

size_t PixelCount(int32_t width, int32_t height)
{
    return static_cast<size_t>(width) * static_cast<size_t>(height);
}

void RequirePlane(size_t size, int32_t width, int32_t height)
{
    // Dividing instead of multiplying keeps the test free of overflow: for 10 x 3, 29 bytes give 2
    // < 3 and throw, while 30 pass. A longer mask is accepted. The sign test comes first because
    // the casts and the division rely on it.
    if (width < 1 || height < 1 ||
        size / static_cast<size_t>(width) < static_cast<size_t>(height)) {
        throw qex::qexInvalidArgument();
    }
}

// Gives label to every pixel 4-connected to seed through pixels for which joins(at) holds and
// that carry no label yet; answers how many pixels it labelled.
template <typename Joins>
int64_t FloodLabel(std::vector<int32_t>& labels, int32_t width, int32_t height, size_t seed,
                   int32_t label, Joins joins)
{
    const auto stride = static_cast<size_t>(width);
    const size_t size = PixelCount(width, height);
    // An explicit stack, so that a large region does not exhaust the call stack as recursion
    // could.
    std::vector<size_t> open = {seed};
    // A pixel is labelled when it is pushed, not when it is popped, so it enters the stack once
    // and count is the region's size. The seed itself is not tested: the caller must pass an
    // unlabelled pixel that joins, and a label other than 0.
    labels[seed] = label;
    int64_t count = 0;
    while (!open.empty()) {
        const size_t at = open.back();
        open.pop_back();
        ++count;
        const size_t x = at % stride;
        const auto visit = [&](size_t next) {
            if (labels[next] == 0 && joins(next)) {
                labels[next] = label;
                open.push_back(next);
            }
        };
        // The column tests stop the walk from stepping off one row's end onto the neighbouring
        // row, which is adjacent in memory.
        if (x > 0) {
            visit(at - 1);
        }
        if (x + 1 < stride) {
            visit(at + 1);
        }
        if (at >= stride) {
            visit(at - stride);
        }
        if (at + stride < size) {
            visit(at + stride);
        }
    }
    return count;
}

// 1 where a pixel of the (2 radius + 1)^2 square about it, the square clipped to the image, is
// 255 (marked) or is not (!marked), else 0: running counts along the rows, then down the
// columns.
std::vector<uint8_t> SquareHolds(std::span<const uint8_t> mask, int32_t width, int32_t height,
                                 int32_t radius, bool marked)
{
    radius = std::max(radius, 0);
    const auto stride = static_cast<size_t>(width);
    const size_t size = PixelCount(width, height);
    // The mask's 255 as 1 and its other values as 0, or the other way round.
    const uint8_t flip = marked ? 0 : 1;
    // The square is split into a row pass and a column pass with sliding sums, so the cost per
    // pixel does not grow with the radius.
    std::vector<uint8_t> rows(size);
    for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
        const uint8_t* line = mask.data() + y * stride;
        uint8_t* out = rows.data() + y * stride;
        const auto hit = [line, flip](int32_t x) {
            return static_cast<int32_t>((line[x] == kMark ? 1 : 0) ^ flip);
        };
        int32_t sum = 0;
        // Loads all but the leading pixel of the first window. With radius 2, pixels 0 and 1 are
        // summed here and the loop adds pixel 2 before it writes x = 0; pixel x - 2 leaves only
        // after x is written.
        for (int32_t x = 0; x < std::min(radius, width); ++x) {
            sum += hit(x);
        }
        for (int32_t x = 0; x < width; ++x) {
            // Pixels outside the image are not counted as hits of either kind, so shrinking does
            // not eat into a structure at the image's edge.
            if (x + radius < width) {
                sum += hit(x + radius);
            }
            out[x] = sum > 0 ? 1 : 0;
            if (x - radius >= 0) {
                sum -= hit(x - radius);
            }
        }
    }
    std::vector<uint8_t> holds(size);
    std::vector<int32_t> sums(stride, 0);
    const auto addRow = [&](int32_t y, int32_t sign) {
        const uint8_t* line = rows.data() + static_cast<size_t>(y) * stride;
        for (size_t x = 0; x < stride; ++x) {
            sums[x] += sign * line[x];
        }
    };
    // The same sliding window down the image, with one sum per column so that whole rows are added
    // and removed.
    for (int32_t y = 0; y < std::min(radius, height); ++y) {
        addRow(y, 1);
    }
    for (int32_t y = 0; y < height; ++y) {
        if (y + radius < height) {
            addRow(y + radius, 1);
        }
        uint8_t* out = holds.data() + static_cast<size_t>(y) * stride;
        for (size_t x = 0; x < stride; ++x) {
            out[x] = sums[x] > 0 ? 1 : 0;
        }
        if (y - radius >= 0) {
            addRow(y - radius, -1);
        }
    }
    return holds;
}

}  // namespace

void FillMaskHoles(std::span<uint8_t> mask, int32_t width, int32_t height)
{
    RequirePlane(mask.size(), width, height);
    const size_t size = PixelCount(width, height);
    std::vector<int32_t> ground(size, 0);
    // Any value other than 255 counts as ground, not just 0.
    const auto isGround = [&](size_t at) { return mask[at] != kMark; };
    const auto floodFrom = [&](int32_t x, int32_t y) {
        const size_t at =
            static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
        if (ground[at] == 0 && isGround(at)) {
            FloodLabel(ground, width, height, at, 1, isGround);
        }
    };
    // Ground linked to the outside must reach a border pixel, so seeding along the four sides
    // finds all of it. Corners come up twice, but a labelled pixel is skipped.
    for (int32_t x = 0; x < width; ++x) {
        floodFrom(x, 0);
        floodFrom(x, height - 1);
    }
    for (int32_t y = 0; y < height; ++y) {
        floodFrom(0, y);
        floodFrom(width - 1, y);
    }
    // What the flood did not reach is either already 255 or a hole. Ground that touches the
    // outside only across a diagonal counts as a hole too.
    for (size_t at = 0; at < size; ++at) {
        if (ground[at] == 0) {
            mask[at] = kMark;
        }
    }
}

int64_t KeepRegionCrossingBand(std::span<uint8_t> mask, int32_t width, int32_t height,
                               const AxisBand& band, Crossing keep)
{
    RequirePlane(mask.size(), width, height);
    const size_t size = PixelCount(width, height);
    std::vector<int32_t> labels(size, 0);
    const auto isRegion = [&](size_t at) { return mask[at] == kMark; };
    const bool alongX = band.axis == 'X';
    const int32_t lines = alongX ? width : height;
    // A band wholly outside the image leaves first above last: the loop does not run, the mask is
    // cleared and the answer is 0.
    const int32_t first = std::max(std::min(band.start, band.end), 0);
    const int32_t last = std::min(std::max(band.start, band.end), lines - 1);
    int32_t label = 0;
    int32_t kept = 0;
    int64_t keptCount = 0;
    int64_t crossingCount = 0;
    for (int32_t along = first; along <= last; ++along) {
        const int32_t x = alongX ? along : width / 2;
        const int32_t y = alongX ? height / 2 : along;
        const size_t at =
            static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
        if (labels[at] != 0 || !isRegion(at)) {
            continue;
        }
        ++label;
        const int64_t count = FloodLabel(labels, width, height, at, label, isRegion);
        crossingCount += count;
        // On equal sizes the region met first along the line stays.
        if (count > keptCount) {
            keptCount = count;
            kept = label;
        }
    }
    // Labels count only the regions that cross; every other pixel keeps label 0.
    const bool every = keep == Crossing::Every;
    for (size_t at = 0; at < size; ++at) {
        // The test for 0 is needed when nothing crosses: kept is then 0 as well, and comparing
        // labels alone would mark the whole image.
        mask[at] = labels[at] != 0 && (every || labels[at] == kept) ? kMark : 0;
    }
    return every ? crossingCount : keptCount;
}

std::vector<uint8_t> GrowMask(std::span<const uint8_t> mask, int32_t width, int32_t height,
                              int32_t by)
{
    RequirePlane(mask.size(), width, height);
    std::vector<uint8_t> grown = SquareHolds(mask, width, height, by, true);
    std::transform(grown.begin(), grown.end(), grown.begin(),
                   [](uint8_t near) { return near != 0 ? kMark : uint8_t{0}; });
    return grown;
}

void CloseMask(std::span<uint8_t> mask, int32_t width, int32_t height, int32_t radius)
{
    const std::vector<uint8_t> grown = GrowMask(mask, width, height, radius);
    // Shrinks by searching the grown mask for an unmarked pixel; a pixel stays only where its
    // square holds none.
    const std::vector<uint8_t> nearGap = SquareHolds(grown, width, height, radius, false);
    for (size_t at = 0; at < grown.size(); ++at) {
        mask[at] = nearGap[at] == 0 ? kMark : 0;
    }
}

void OpenMask(std::span<uint8_t> mask, int32_t width, int32_t height, int32_t radius)
{
    // SquareHolds does not check sizes, so this must come before it; CloseMask gets the check
    // through GrowMask.
    RequirePlane(mask.size(), width, height);
    std::vector<uint8_t> core = SquareHolds(mask, width, height, radius, false);
    std::transform(core.begin(), core.end(), core.begin(),
                   [](uint8_t nearGap) { return nearGap == 0 ? kMark : uint8_t{0}; });
    const std::vector<uint8_t> opened = GrowMask(core, width, height, radius);
    std::copy(opened.begin(), opened.end(), mask.begin());
}

int64_t KeepStructureRegion(std::span<uint8_t> mask, int32_t width, int32_t height,
                            const AxisBand& band)
{
    if (KeepRegionCrossingBand(mask, width, height, band, Crossing::Every) == 0) {
        return 0;
    }
    // Radius 5: a gap of 10 pixels is closed from both sides, while one of 11 keeps a single open
    // column, which the shrinking widens back to 11.
    CloseMask(mask, width, height, kTroughWidth / 2);
    // Filling follows the closing because a notch whose mouth was just sealed has only now become
    // a hole.
    FillMaskHoles(mask, width, height);
    const int64_t closed = KeepRegionCrossingBand(mask, width, height, band, Crossing::Largest);
    // Spurs are a small part of a structure; a structure narrower than the square would lose
    // most of itself, and keeps its spurs instead.
    std::vector<uint8_t> opened(
        mask.begin(), mask.begin() + static_cast<std::ptrdiff_t>(PixelCount(width, height)));
    // Radius 3: a spur 6 pixels wide vanishes, one 7 wide keeps a one-pixel core and grows back.
    // The copy leaves the closed region in mask for the fallback below.
    OpenMask(opened, width, height, kSpurWidth / 2);
    // The opening can cut a neck and split the region, so the largest crossing part is chosen
    // again.
    const int64_t kept = KeepRegionCrossingBand(opened, width, height, band, Crossing::Largest);
    // With 1000 closed pixels, 749 kept fall back to the closed region and 750 are accepted. An
    // opening that leaves nothing on the centre line keeps 0 and falls back too.
    if (static_cast<double>(kept) < kLeastOpenedShare * static_cast<double>(closed)) {
        return closed;
    }
    std::copy(opened.begin(), opened.end(), mask.begin());
    return kept;
}

bool MaskTouchesBorder(std::span<const uint8_t> mask, int32_t width, int32_t height)
{
    RequirePlane(mask.size(), width, height);
    const auto at = [&](int32_t x, int32_t y) {
        return mask[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] ==
               kMark;
    };
    // Only the four sides are read, and the search ends at the first mark.
    for (int32_t x = 0; x < width; ++x) {
        if (at(x, 0) || at(x, height - 1)) {
            return true;
        }
    }
    for (int32_t y = 0; y < height; ++y) {
        if (at(0, y) || at(width - 1, y)) {
            return true;
        }
    }
    return false;
}

}  // namespace quadrel
