// The first cut of the contour search: the structure the range lies on marked
// 255 whether it is brighter or darker than its ground, beside a reflector, on a
// ground that brightens with depth (steeply too), apart from a neighbour a few
// pixels away, twice as wide as its range and in speckle of a coarse grain; no
// mark at all, the image untouched, when the range lies on no structure, when
// the speckle leaves the structure no edge, or when the structure runs off
// along a stripe.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/exceptions/qexException.h"
#include "engine/measure/StructureMask.h"
#include "tests/engine/measure/OutlineFixtures.h"

namespace quadrel {
namespace {

using measure_test::FieldSection;
using measure_test::kFixtureSide;
using measure_test::TiltedEllipse;

// The range of the disc of radius 30 about (100, 100), along y.
LogAStageInput DiscBox()
{
    return {'Y', 70, 130, kFixtureSide, kFixtureSide, 5};
}

uint8_t At(const std::vector<uint8_t>& image, int32_t x, int32_t y)
{
    return image[static_cast<size_t>(y * kFixtureSide + x)];
}

TEST(StructureMask, MarksTheBoxedStructureOnEitherSideOfItsGround)
{
    const TiltedEllipse disc{100.0, 100.0, 30.0, 30.0, 0.0};
    struct Case {
        const char* name;
        FieldSection field;
    };
    FieldSection bright;
    bright.shapes = {{disc, 170.0}};
    bright.sigma = 10.0;
    FieldSection dark = bright;
    dark.ground = 150.0;
    dark.shapes = {{disc, 30.0}};
    FieldSection ramp = bright;
    ramp.ground = 20.0;
    ramp.rampPerRow = 0.5;
    FieldSection reflector = bright;
    reflector.reflector = {136.0, 0.0, 171.0, 200.0, 255.0};
    // Its edge 4 px right of the disc's.
    FieldSection beside = bright;
    beside.shapes.push_back({{154.0, 100.0, 20.0, 30.0, 0.0}, 170.0});
    // A ground brightening by 0.8 a row: below the disc it is within 40 grey levels of it.
    FieldSection steep = bright;
    steep.ground = 0.0;
    steep.rampPerRow = 0.8;
    steep.shapes = {{disc, 175.0}};
    // Speckle correlated over 3 pixels, as an imaging system's is: the cut is taken on a
    // wider mean.
    FieldSection grainy = bright;
    grainy.speckle = FieldSection::Speckle::Rayleigh;
    grainy.grain = 1;
    const Case cases[] = {{"bright", bright},
                          {"dark", dark},
                          {"on a ramp", ramp},
                          {"on a steep ramp", steep},
                          {"a reflector beside", reflector},
                          {"a neighbour 4 px away", beside},
                          {"in speckle of a grain of 3 px", grainy}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> image = c.field.Image(3);
        ASSERT_TRUE(MarkStructure(DiscBox(), image));
        // Inside the disc, at its centre and 3 px in from each side.
        for (const auto& [x, y] : {std::pair{100, 100}, {73, 100}, {126, 100}, {100, 73}}) {
            EXPECT_EQ(At(image, x, y), 255) << x << "," << y;
        }
        // The ground around it, the bottom of the ramp and the gap to the neighbour.
        for (const auto& [x, y] :
             {std::pair{66, 100}, {100, 134}, {100, 190}, {20, 180}, {132, 100}}) {
            EXPECT_EQ(At(image, x, y), 0) << x << "," << y;
        }
    }
}

TEST(StructureMask, MarksAStructureWiderThanItsRangeWhole)
{
    // At another key angle the section of a structure boxed round is twice as wide as its
    // range is long: the ground lies about the structure found, not about a box.
    const TiltedEllipse wide{100.0, 100.0, 60.0, 30.0, 0.0};
    for (const bool bright : {true, false}) {
        SCOPED_TRACE(bright ? "bright" : "dark");
        FieldSection field;
        field.ground = bright ? 50.0 : 150.0;
        field.shapes = {{wide, bright ? 170.0 : 30.0}};
        field.speckle = FieldSection::Speckle::Rayleigh;
        std::vector<uint8_t> image = field.Image(5);
        ASSERT_TRUE(MarkStructure(DiscBox(), image));
        for (const auto& [x, y] : {std::pair{100, 100}, {45, 100}, {155, 100}, {100, 75}}) {
            EXPECT_EQ(At(image, x, y), 255) << x << "," << y;
        }
        for (const auto& [x, y] : {std::pair{35, 100}, {165, 100}, {100, 136}, {100, 64}}) {
            EXPECT_EQ(At(image, x, y), 0) << x << "," << y;
        }
    }
}

TEST(StructureMask, NoStructureOnTheRangeLeavesTheImage)
{
    FieldSection speckle;
    speckle.ground = 100.0;
    speckle.sigma = 20.0;
    FieldSection rayleigh = speckle;
    rayleigh.speckle = FieldSection::Speckle::Rayleigh;
    FieldSection aside;
    aside.shapes = {{{150.0, 100.0, 20.0, 30.0, 0.0}, 170.0}};
    // 20 grey levels above its ground in Rayleigh speckle of a grain of 5 px: no smoothing up
    // to 11 x 11 keeps the ground's speckle off the level midway, so no edge could be told.
    FieldSection faint;
    faint.ground = 60.0;
    faint.shapes = {{{100.0, 100.0, 30.0, 30.0, 0.0}, 80.0}};
    faint.speckle = FieldSection::Speckle::Rayleigh;
    faint.grain = 2;
    // A dark disc with a dark stripe through it from the top of the image to the bottom: a
    // finer cut than the first runs along the stripe past the ground's ring.
    FieldSection striped;
    striped.ground = 150.0;
    striped.shapes = {{{100.0, 100.0, 30.0, 30.0, 0.0}, 30.0}};
    striped.dropout = {104.0, 0.0, 108.0, 200.0, 0.0};
    striped.sigma = 10.0;
    struct Case {
        const char* name;
        std::vector<uint8_t> image;
        LogAStageInput box;
    };
    const std::vector<uint8_t> grey(static_cast<size_t>(kFixtureSide * kFixtureSide), 128);
    LogAStageInput covering = DiscBox();
    covering.start = -20;
    covering.end = 220;
    const Case cases[] = {
        {"flat 0", std::vector<uint8_t>(grey.size(), 0), DiscBox()},
        {"flat 128", grey, DiscBox()},
        {"flat 255", std::vector<uint8_t>(grey.size(), 255), DiscBox()},
        {"Gaussian speckle", speckle.Image(1), DiscBox()},
        {"Rayleigh speckle", rayleigh.Image(1), DiscBox()},
        {"a structure off column 100", aside.Image(1), DiscBox()},
        {"a range running off the image", grey, covering},
        {"a faint structure in coarse speckle", faint.Image(2), DiscBox()},
        {"a dark structure on a dark stripe", striped.Image(2), DiscBox()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> image = c.image;
        EXPECT_FALSE(MarkStructure(c.box, image));
        EXPECT_EQ(image, c.image);
    }
    std::vector<uint8_t> shortImage(grey.size() - 1, 0);
    EXPECT_THROW(static_cast<void>(MarkStructure(DiscBox(), shortImage)), qex::qexInvalidArgument);
}

}  // namespace
}  // namespace quadrel
