#include "viewer/view/ScaleBarGeometry.h"

#include <cmath>

#include "viewer/numbers/RoundHalfEven.h"

namespace quadrel {

namespace {

// Ticks closer together than this many pixels are too dense: the bar loses
// its last tick interval.
constexpr int32_t kMinTickDistance = 11;

struct TickPlan {
    int32_t count;
    double stepMm;
};

// The largest of the steps 10, 5 and 0.5 mm that gives at least one tick
// over half the image.
std::optional<TickPlan> PlanTicks(double halfImageMm)
{
    for (const double step : {10.0, 5.0, 0.5}) {
        const std::optional<int32_t> count = RoundHalfEven(halfImageMm / step);
        if (!count) {
            return std::nullopt;
        }
        if (*count != 0) {
            return TickPlan{*count, step};
        }
    }
    return std::nullopt;
}

// The first column (or row) after an image centred in a tile of this extent:
// where the bar stands, and the lowest row its last tick can reach.
int32_t PastImageEdge(int32_t imageSize, int32_t tileExtent)
{
    return (tileExtent - imageSize) / 2 + imageSize;
}

}  // namespace

bool ScaleBarFitsTile(int32_t imageSize, int32_t tileWidth, int32_t tileHeight)
{
    // The bar's column and its shadow one column right; the last tick's row
    // and its shadow one row lower.
    constexpr int32_t kBarAndShadow = 2;
    return imageSize > 0 && PastImageEdge(imageSize, tileWidth) + kBarAndShadow <= tileWidth &&
           PastImageEdge(imageSize, tileHeight) + kBarAndShadow <= tileHeight;
}

std::optional<ScaleBar> ComputeScaleBar(double pixelSizeMm, int32_t imageSize, int32_t tileWidth,
                                        int32_t tileHeight)
{
    if (!std::isfinite(pixelSizeMm) || pixelSizeMm <= 0.0 || imageSize <= 0) {
        return std::nullopt;
    }
    const double side = static_cast<double>(imageSize);
    const std::optional<TickPlan> plan = PlanTicks(side / 2.0 * pixelSizeMm);
    if (!plan || plan->count < 0 || plan->count > imageSize) {
        return std::nullopt;
    }
    int32_t count = plan->count;
    const std::optional<int32_t> lengthPixels =
        RoundHalfEven(static_cast<double>(count) * plan->stepMm / pixelSizeMm);
    if (!lengthPixels) {
        return std::nullopt;
    }
    const double fraction = static_cast<double>(*lengthPixels) / side;
    const int32_t top = (tileHeight - imageSize) / 2;
    const double margin = (1.0 - fraction) * side / 2.0;
    const std::optional<int32_t> y0 = RoundHalfEven(margin + top);
    const std::optional<int32_t> y1 = RoundHalfEven(top + side - margin);
    if (!y0 || !y1) {
        return std::nullopt;
    }

    ScaleBar bar;
    bar.x = PastImageEdge(imageSize, tileWidth);
    bar.y0 = *y0;
    bar.tickLength = RoundHalfEven(0.03 * side).value_or(0);
    const double tickDistance = static_cast<double>(*y1 - *y0) / count;
    if (RoundHalfEven(tickDistance).value_or(0) < kMinTickDistance) {
        // Too dense: drop the last interval; the other ticks keep their rows.
        --count;
        if (count == 0) {
            return std::nullopt;
        }
    }
    for (int32_t tick = 0; tick <= count; ++tick) {
        bar.tickYs.push_back(RoundHalfEven(tick * tickDistance + *y0).value_or(*y0));
    }
    bar.y1 = bar.tickYs.back();
    bar.lengthMm = count * plan->stepMm;
    bar.labelTop = bar.y1 + 3;
    return bar;
}

}  // namespace quadrel
