#include "engine/measure/OutlineContrast.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/measure/GreyPlane.h"
#include "engine/measure/StructureMask.h"

namespace quadrel {

namespace {

// The half-width of the box mean the samples are read on: 7 x 7, wider than speckle of a grain
// up to 5 pixels, on a structure that holds such windows; less on a smaller one.
constexpr int32_t kWidestProbeHalfWidth = 3;
// The outline's direction at a pixel: from the pixel this many before to this many after.
constexpr size_t kTangentReach = 3;
// Each sample is the mean of those at the outline pixels this many before to this many after,
// so that the window runs along the outline as well.
constexpr size_t kAlongReach = 4;
constexpr double kChangeShare = 0.4;
constexpr double kReturnShare = 0.5;
constexpr double kNoiseFactor = 3.0;
constexpr double kLeastContrast = 8.0;
constexpr size_t kShortestOutline = 8;

// The mean of each 2 reach + 1 neighbouring values around the closed outline.
std::vector<float> AlongOutline(const std::vector<float>& values, size_t reach)
{
    const size_t n = values.size();
    const size_t window = 2 * reach + 1;
    std::vector<float> means(n);
    double sum = 0.0;
    for (size_t k = 0; k < window; ++k) {
        sum += values[(n - reach % n + k) % n];
    }
    for (size_t i = 0; i < n; ++i) {
        means[i] = static_cast<float>(sum / static_cast<double>(window));
        sum += values[(i + reach + 1) % n] - values[(n - reach % n + i) % n];
    }
    return means;
}

}  // namespace

OutlineContrast OutlineContrast::Of(std::span<const uint8_t> source, const LogAStageInput& input,
                                    std::span<const IntPoint2D> outline)
{
    const size_t n = outline.size();
    if (n < kShortestOutline) {
        return {};
    }
    // The sign of the enclosed area says on which side of the walk the outside lies; the area
    // over the walk's length, the structure's half-thickness, how wide the windows may be.
    double twiceArea = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const IntPoint2D& a = outline[i];
        const IntPoint2D& b = outline[(i + 1) % n];
        twiceArea += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    const double outward = twiceArea > 0.0 ? 1.0 : -1.0;
    const double halfThickness = std::abs(twiceArea) / static_cast<double>(n);
    const auto probeHalfWidth = static_cast<int32_t>(
        std::clamp(std::floor((halfThickness - 1.0) / 2.0), 1.0, double{kWidestProbeHalfWidth}));
    // Inside and just outside, the windows stay clear of the outline; far outside, the window
    // reaches past a dark stripe or a gap up to about 5 pixels wide (on the widest windows) to
    // what lies beyond.
    const double insideReach = probeHalfWidth + 1.0;
    const double nearReach = probeHalfWidth + 1.0;
    const double farReach = 4.0 * probeHalfWidth;
    const GreyPlane mean = GreyPlane::BoxMean(source, input.width, input.height, probeHalfWidth);
    const std::optional<double> inside = InsideLevel(mean, input);
    if (!inside) {
        return {};
    }
    std::vector<float> insides(n);
    std::vector<float> nears(n);
    std::vector<float> fars(n);
    for (size_t i = 0; i < n; ++i) {
        const IntPoint2D& before = outline[(i + n - kTangentReach) % n];
        const IntPoint2D& after = outline[(i + kTangentReach) % n];
        const double tx = after.x - before.x;
        const double ty = after.y - before.y;
        const double length = std::hypot(tx, ty);
        const double nx = length > 0.0 ? outward * ty / length : 0.0;
        const double ny = length > 0.0 ? -outward * tx / length : 0.0;
        const IntPoint2D& p = outline[i];
        insides[i] = mean.NearestValue(p.x - insideReach * nx, p.y - insideReach * ny);
        nears[i] = mean.NearestValue(p.x + nearReach * nx, p.y + nearReach * ny);
        fars[i] = mean.NearestValue(p.x + farReach * nx, p.y + farReach * ny);
    }
    insides = AlongOutline(insides, kAlongReach);
    nears = AlongOutline(nears, kAlongReach);
    fars = AlongOutline(fars, kAlongReach);
    std::vector<float> ordered = nears;
    const double ground = Median(ordered);
    const double contrast = std::abs(*inside - ground);
    if (contrast < kLeastContrast) {
        return {};
    }
    // The speckle left on the samples: the spread of the difference between samples one
    // window apart along the outline, over which the image itself changes little.
    std::vector<float> steps;
    const size_t apart = 2 * kAlongReach + 1;
    for (size_t i = 0; i < n; ++i) {
        steps.push_back(static_cast<float>((nears[i] - nears[(i + apart) % n]) / std::sqrt(2.0)));
        steps.push_back(
            static_cast<float>((insides[i] - insides[(i + apart) % n]) / std::sqrt(2.0)));
    }
    const double speckle = RobustSpread(steps, 0.0);
    const double change = std::max(kChangeShare * contrast, kNoiseFactor * speckle);
    const double towardInside = *inside > ground ? 1.0 : -1.0;
    // How far the far samples lie from the inside level as a rule: a far sample well closer to
    // it is the structure again (a bright rim about a dark structure puts its ground between
    // the two, which does not count).
    std::vector<float> farOrdered = fars;
    const double farContrast = std::abs(*inside - Median(farOrdered));
    size_t changing = 0;
    size_t bridged = 0;
    for (size_t i = 0; i < n; ++i) {
        changing += std::abs(insides[i] - nears[i]) >= change ? 1 : 0;
        const bool returns = (fars[i] - nears[i]) * towardInside >= kChangeShare * contrast &&
                             std::abs(fars[i] - *inside) <= kReturnShare * farContrast;
        bridged += returns ? 1 : 0;
    }
    const auto share = [n](size_t count) {
        return static_cast<double>(count) / static_cast<double>(n);
    };
    return {share(changing), share(bridged)};
}

}  // namespace quadrel
