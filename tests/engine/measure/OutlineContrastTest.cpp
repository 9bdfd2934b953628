// Whether a traced outline follows an edge: on a disc's own outline the image
// changes all along it, clean or in speckle, small or in a bright rim, and a
// neighbour 5 px away takes little of it; on an outline the image does not
// change across, or one in speckle alone, nothing changes; the piece of a disc
// up to a dark stripe through it has a long stretch beyond which the disc
// returns.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "engine/exceptions/qexException.h"
#include "engine/measure/ContourTracer.h"
#include "engine/measure/OutlineContrast.h"
#include "tests/engine/measure/OutlineFixtures.h"

namespace quadrel {
namespace {

using measure_test::FieldSection;
using measure_test::kFixtureSide;
using measure_test::TiltedEllipse;

// The range of the disc of radius 30 about (100, 100), along y.
LogAStageInput DiscRange()
{
    return {'Y', 70, 130, kFixtureSide, kFixtureSide, 5};
}

// The closed outline of the region inside(x, y) holds on (pixel centres): its pixels with a
// 4-neighbour outside it, walked from the topmost one.
std::vector<IntPoint2D> OutlineOf(const std::function<bool(double, double)>& inside)
{
    const auto in = [&](int32_t x, int32_t y) { return inside(x + 0.5, y + 0.5); };
    std::vector<uint8_t> boundary(static_cast<size_t>(kFixtureSide * kFixtureSide), 0);
    IntPoint2D start{-1, -1};
    for (int32_t y = 1; y + 1 < kFixtureSide; ++y) {
        for (int32_t x = 1; x + 1 < kFixtureSide; ++x) {
            if (in(x, y) && (!in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1))) {
                boundary[static_cast<size_t>(y * kFixtureSide + x)] = 255;
                if (start.x < 0) {
                    start = {x, y};
                }
            }
        }
    }
    ContourTracer tracer;
    return tracer.Trace(boundary, kFixtureSide, kFixtureSide, start, ContourTracer::kLeft, 255);
}

bool InDisc(double x, double y)
{
    return std::hypot(x - 100.0, y - 100.0) < 30.0;
}

TEST(OutlineContrast, TellsAnEdgeFromNoneAndFromAStripeThroughTheStructure)
{
    const TiltedEllipse disc{100.0, 100.0, 30.0, 30.0, 0.0};
    FieldSection clean;
    clean.shapes = {{disc, 170.0}};
    FieldSection speckled = clean;
    speckled.speckle = FieldSection::Speckle::Rayleigh;
    speckled.grain = 1;
    // Its edge 5 px right of the disc's.
    FieldSection beside = clean;
    beside.sigma = 15.0;
    beside.shapes.push_back({{160.0, 100.0, 25.0, 35.0, 0.0}, 170.0});
    FieldSection uniform;
    uniform.ground = 170.0;
    uniform.sigma = 15.0;
    FieldSection speckleOnly;
    speckleOnly.ground = 100.0;
    speckleOnly.speckle = FieldSection::Speckle::Rayleigh;
    // A dark stripe 6 px wide at x = 106..111 through the disc.
    FieldSection striped = clean;
    striped.sigma = 10.0;
    striped.dropout = {106.0, 0.0, 112.0, 200.0, 5.0};
    const auto leftPiece = [](double x, double y) { return x < 106.0 && InDisc(x, y); };
    // A dark disc in a bright rim 6 px wide on a ground between the two: beyond the rim the
    // image turns back toward the disc's level, but not to it.
    FieldSection rimmed;
    rimmed.ground = 90.0;
    rimmed.sigma = 8.0;
    rimmed.shapes = {{{100.0, 100.0, 36.0, 36.0, 0.0}, 250.0}, {disc, 20.0}};
    // A disc of radius 6 (its range 94..106) and an ellipse 3 px across and 10 px down (its
    // range 90..110): the windows shrink to fit them.
    const auto inSmall = [](double x, double y) { return std::hypot(x - 100.0, y - 100.0) < 6.0; };
    FieldSection small;
    small.sigma = 8.0;
    small.shapes = {{{100.0, 100.0, 6.0, 6.0, 0.0}, 170.0}};
    const auto inSlim = [](double x, double y) {
        return std::hypot((x - 100.0) / 3.0, (y - 100.0) / 10.0) < 1.0;
    };
    FieldSection slim = small;
    slim.shapes = {{{100.0, 100.0, 3.0, 10.0, 0.0}, 170.0}};

    // The search refuses an outline bridged along more than a fifth of it: a neighbour a few
    // pixels away stays below, a stripe through the structure above.
    struct Case {
        const char* name;
        FieldSection field;
        std::function<bool(double, double)> region;
        double leastChanging, mostChanging;
        double leastBridged, mostBridged;
        LogAStageInput range = DiscRange();
    };
    const Case cases[] = {
        {"a clean disc", clean, InDisc, 1.0, 1.0, 0.0, 0.0},
        {"a disc in coarse Rayleigh speckle", speckled, InDisc, 0.9, 1.0, 0.0, 0.05},
        {"a disc with a neighbour 5 px away", beside, InDisc, 0.95, 1.0, 0.05, 0.2},
        {"a disc's outline on a uniform image", uniform, InDisc, 0.0, 0.0, 0.0, 0.0},
        {"a disc's outline in speckle alone", speckleOnly, InDisc, 0.0, 0.0, 0.0, 0.0},
        {"the piece of a disc up to a stripe through it", striped, leftPiece, 0.9, 1.0, 0.25, 0.5},
        {"a dark disc in a bright rim", rimmed, InDisc, 0.95, 1.0, 0.0, 0.05},
        {"a disc of radius 6", small, inSmall, 0.95, 1.0, 0.0, 0.05,
         LogAStageInput{'Y', 94, 106, kFixtureSide, kFixtureSide, 5}},
        {"an ellipse 3 px across", slim, inSlim, 0.9, 1.0, 0.0, 0.05,
         LogAStageInput{'Y', 90, 110, kFixtureSide, kFixtureSide, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<IntPoint2D> outline = OutlineOf(c.region);
        ASSERT_GT(outline.size(), 20u);
        const OutlineContrast contrast = OutlineContrast::Of(c.field.Image(4), c.range, outline);
        std::printf("%-48s: changing %.3f, bridged %.3f\n", c.name, contrast.changing,
                    contrast.bridged);
        EXPECT_GE(contrast.changing, c.leastChanging);
        EXPECT_LE(contrast.changing, c.mostChanging);
        EXPECT_GE(contrast.bridged, c.leastBridged);
        EXPECT_LE(contrast.bridged, c.mostBridged);
    }
}

TEST(OutlineContrast, ShortOutlinesAndShortSources)
{
    FieldSection clean;
    clean.shapes = {{{100.0, 100.0, 30.0, 30.0, 0.0}, 170.0}};
    const std::vector<uint8_t> image = clean.Image(1);
    const std::vector<IntPoint2D> seven = {{100, 70}, {101, 70}, {102, 71}, {102, 72},
                                           {101, 73}, {100, 73}, {99, 72}};
    const OutlineContrast shortOutline = OutlineContrast::Of(image, DiscRange(), seven);
    EXPECT_EQ(shortOutline.changing, 0.0);
    EXPECT_EQ(shortOutline.bridged, 0.0);
    const std::vector<uint8_t> shortImage(image.begin(), image.end() - 1);
    EXPECT_THROW(static_cast<void>(OutlineContrast::Of(shortImage, DiscRange(), OutlineOf(InDisc))),
                 qex::qexInvalidArgument);
}

}  // namespace
}  // namespace quadrel
