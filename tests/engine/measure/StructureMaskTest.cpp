// The first cut of the contour search: the structure the box holds marked 255
// whether it is brighter or darker than its ground, beside a reflector, on a
// ground that brightens with depth and apart from a neighbour a few pixels
// away; no mark at all, the image untouched, when the box holds no structure.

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

// The box of the disc of radius 30 about (100, 100), range along y.
LogAStageInput DiscBox()
{
    return {'Y', 70, 130, kFixtureSide, kFixtureSide, 5, 70, 130};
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
    const Case cases[] = {{"bright", bright},
                          {"dark", dark},
                          {"on a ramp", ramp},
                          {"a reflector beside", reflector},
                          {"a neighbour 4 px away", beside}};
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

TEST(StructureMask, NoStructureInTheBoxLeavesTheImage)
{
    FieldSection speckle;
    speckle.ground = 100.0;
    speckle.sigma = 20.0;
    FieldSection rayleigh = speckle;
    rayleigh.speckle = FieldSection::Speckle::Rayleigh;
    FieldSection aside;
    aside.shapes = {{{150.0, 100.0, 20.0, 30.0, 0.0}, 170.0}};
    struct Case {
        const char* name;
        std::vector<uint8_t> image;
        LogAStageInput box;
    };
    const std::vector<uint8_t> grey(static_cast<size_t>(kFixtureSide * kFixtureSide), 128);
    LogAStageInput covering = DiscBox();
    covering.start = -20;
    covering.end = 220;
    covering.acrossStart = -20;
    covering.acrossEnd = 220;
    const Case cases[] = {
        {"flat 0", std::vector<uint8_t>(grey.size(), 0), DiscBox()},
        {"flat 128", grey, DiscBox()},
        {"flat 255", std::vector<uint8_t>(grey.size(), 255), DiscBox()},
        {"Gaussian speckle", speckle.Image(1), DiscBox()},
        {"Rayleigh speckle", rayleigh.Image(1), DiscBox()},
        {"a structure off column 100", aside.Image(1), DiscBox()},
        {"a box whose ring lies off the image", grey, covering},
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
