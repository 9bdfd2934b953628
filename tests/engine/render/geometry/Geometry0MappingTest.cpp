// The run stepper and the geometry-0 mapping against scalar references written
// from the mapping rules, on random runs and points in and around the fixture
// volume, and the mapping's edge cases on a small synthetic acquisition.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "engine/render/geometry/Geometry0Mapping.h"
#include "engine/render/geometry/Geometry0Renderer50.h"
#include "engine/render/geometry/RunStepper.h"
#include "tests/reference/geometry/Geometry0Reference.h"
#include "tests/engine/render/geometry/fixtures/Geometry0Fixtures.h"

namespace quadrel::geometry_test {
namespace {

// The stepper hands out a run in groups of four lanes, and the scalar reference gives the same run
// as a flat list, so lane l of the group starting at i must equal entry i + l. Comparison is
// exact: a change in the order or the precision of the additions shows up as a failure even when
// it only moves the last bit.
TEST(RunStepperTest, SingleCarryMatchesTheScalarRunOnRandomRuns)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-50.0f, 50.0f);
    std::uniform_real_distribution<double> coordinate(-600.0, 600.0);
    std::uniform_int_distribution<int32_t> length(1, 37);
    for (int trial = 0; trial < 500; ++trial) {
        const Vec3f origin{value(random), value(random), value(random)};
        const Vec3f term{value(random) * 0.013f, value(random) * 0.7f, value(random)};
        const Vec3f column{value(random) * 0.0371f, value(random) * 0.011f, value(random) * 0.29f};
        const Vec3f step{value(random) * 0.0173f, value(random) * 0.031f, value(random) * 0.0077f};
        // Truncation keeps the row coordinate a whole number, negative ones included, while still
        // drawing from the full range.
        const double rowCoordinate = std::trunc(coordinate(random));
        const int32_t count = length(random);
        // The term added without a factor pairs with the 1.0 in the reference's factor list, and
        // the column with rowCoordinate; the origin takes no factor. Both sides must list the
        // parts in this same order.
        RunStepper stepper(RunStart(origin).Add(term).Add(column, rowCoordinate).Rounded(), step,
                           LaneCarry::Single);
        const std::vector<ReferenceVec> expected = ReferenceRun(
            {{origin.x, origin.y, origin.z}, {term.x, term.y, term.z}, {column.x, column.y, column.z}},
            {1.0, rowCoordinate}, {step.x, step.y, step.z}, count);
        Point4 lanes;
        for (int32_t i = 0; i < count; i += 4) {
            stepper.Next(lanes);
            // The second condition covers runs that are no multiple of four. A count of 37 takes
            // ten calls of Next, and only lane 0 of the tenth is compared.
            for (int32_t lane = 0; lane < 4 && i + lane < count; ++lane) {
                const ReferenceVec& e = expected[static_cast<size_t>(i + lane)];
                ASSERT_EQ(lanes.x[static_cast<size_t>(lane)], e.x) << trial << " " << i + lane;
                ASSERT_EQ(lanes.y[static_cast<size_t>(lane)], e.y) << trial << " " << i + lane;
                ASSERT_EQ(lanes.z[static_cast<size_t>(lane)], e.z) << trial << " " << i + lane;
            }
        }
    }
}

// The expected values are built by hand: each lane is the running double cast to float, but the
// double itself is cut back to float only after the fourth step. Rounding at every step, or never,
// would be a different rule and could drift away from these values.
TEST(RunStepperTest, ExtendedCarryKeepsTheGroupInDoubleAndStoresBackOnce)
{
    const Vec3f start{0.1f, 1.0e7f, -3.0f};
    const Vec3f step{0.3f, 1.0f, 0.7f};
    RunStepper stepper(start, step, LaneCarry::Extended);
    Point4 lanes;
    // These start from the float values widened to double, so x begins at the float nearest 0.1
    // and not at the double 0.1.
    double x = start.x;
    double y = start.y;
    double z = start.z;
    for (int group = 0; group < 3; ++group) {
        stepper.Next(lanes);
        for (size_t lane = 0; lane < 4; ++lane) {
            EXPECT_EQ(lanes.x[lane], static_cast<float>(x));
            EXPECT_EQ(lanes.y[lane], static_cast<float>(y));
            EXPECT_EQ(lanes.z[lane], static_cast<float>(z));
            x += static_cast<double>(step.x);
            y += static_cast<double>(step.y);
            z += static_cast<double>(step.z);
        }
        // The carry into the next group loses its extra digits here. For y nothing is lost: the
        // groups start at 10000000, 10000004 and 10000008, which a float holds exactly.
        x = static_cast<float>(x);
        y = static_cast<float>(y);
        z = static_cast<float>(z);
    }
}

// Maps four points at once and checks each lane against the per-point reference. Offset and
// weights are compared only for points inside, so the mapping may leave anything in the lanes it
// marks as outside. A failed ASSERT leaves only this helper; the caller's loop goes on with its
// next group.
void ExpectSameAsReference(const Geometry0Mapping& mapping, const ReferenceMappingInputs& in,
                           const Point4& points)
{
    MappedGroup4 group;
    mapping.MapGroup4(points, group);
    for (size_t lane = 0; lane < 4; ++lane) {
        const ReferencePoint expected = ReferenceMap(in, points.x[lane], points.y[lane], points.z[lane]);
        ASSERT_EQ(group.inside[lane], expected.inside)
            << points.x[lane] << " " << points.y[lane] << " " << points.z[lane];
        if (expected.inside) {
            EXPECT_EQ(group.offset[lane], expected.offset);
            EXPECT_EQ(group.lineWeight[lane], expected.lineWeight);
            EXPECT_EQ(group.sampleWeight[lane], expected.sampleWeight);
            EXPECT_EQ(group.frameWeight[lane], expected.frameWeight);
        }
    }
}

class MappingOnFixtureTest : public ::testing::TestWithParam<bool> {};

TEST_P(MappingOnFixtureTest, EqualsThePerPointReferenceInAndAroundTheVolume)
{
    RendererRig rig;
    rig.volume = GetParam() ? DescendingVolume() : StandardVolume();
    rig.channels = ConstantChannels(rig.volume, 1, 1, 1);
    Geometry0Renderer50 renderer(rig.frames);
    ASSERT_TRUE(Prepare(renderer, rig, DATA_CODE_GREY));
    const ReferenceMappingInputs in = ReferenceInputsOf(rig.volume);
    // The constants are taken from the prepared renderer, so the preparation must have succeeded
    // first.
    const Geometry0Mapping mapping(MappingConstantsOf(renderer, in));
    std::mt19937 random(5);
    std::uniform_real_distribution<float> x(-20.0f, 20.0f);
    std::uniform_real_distribution<float> y(-20.0f, 20.0f);
    std::uniform_real_distribution<float> z(-5.0f, 80.0f);
    int inside = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        Point4 p;
        for (size_t lane = 0; lane < 4; ++lane) {
            p.x[lane] = x(random);
            p.y[lane] = y(random);
            p.z[lane] = z(random);
            inside += ReferenceMap(in, p.x[lane], p.y[lane], p.z[lane]).inside ? 1 : 0;
        }
        ExpectSameAsReference(mapping, in, p);
    }
    // Guards against an empty proof: if nearly all of the 80000 random points fell outside, the
    // offsets and weights would hardly be compared at all.
    EXPECT_GT(inside, 1000);
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // The count must stay a multiple of four, now 20, because the loop below reads whole groups
    // without a bounds check.
    const std::vector<std::array<float, 3>> special{
        {0, 0, 0},       {0, 0, 30},     {0, 3, 0},       {0, -3, 0},     {1, 0, -30},
        {kNaN, 0, 30},   {0, kNaN, 30},  {0, 0, kNaN},    {kInf, 0, 30},  {0, kInf, 30},
        {0, 0, kInf},    {-kInf, 0, 30}, {1e30f, 0, 30},  {0, 1e30f, 30}, {0, 0, 1e30f},
        {0, 1e-30f, 30}, {0, 30, 1e-3f}, {-1e30f, 5, 5},  {15.5f, 0, 30}, {-15.5f, 0, 30},
    };
    for (size_t i = 0; i < special.size(); i += 4) {
        Point4 p;
        for (size_t lane = 0; lane < 4; ++lane) {
            p.x[lane] = special[i + lane][0];
            p.y[lane] = special[i + lane][1];
            p.z[lane] = special[i + lane][2];
        }
        ExpectSameAsReference(mapping, in, p);
    }
}

INSTANTIATE_TEST_SUITE_P(LineOrder, MappingOnFixtureTest, ::testing::Bool());

// A synthetic acquisition whose lookups put every point in frame 1 and line 2 with
// weights 3 and 5 (entry 0x13 and 0x25), except marked entries.
struct SyntheticAcquisition {
    std::vector<uint16_t> lineLookup = std::vector<uint16_t>(65536, 0x25);
    std::vector<uint16_t> frameLookup = std::vector<uint16_t>(65536, 0x13);
    Geometry0Constants constants;

    SyntheticAcquisition()
    {
        constants.halfLineSpan = 1.0f;
        constants.modelExtent = 2;
        constants.lineCount = 4;
        constants.sampleCount = 8;
        constants.frameCount = 4;
        constants.frameStride = 40;
        constants.radialOffset1 = 1.0f;
        constants.radialOffset2 = 1.0f;
        // The constants point into this object's own vectors. A copy of the object would still
        // point at the original's lookups, and growing a lookup could leave its pointer dangling;
        // the tests only overwrite entries or assign the same 65536 count.
        constants.lineLookup = lineLookup.data();
        constants.frameLookup = frameLookup.data();
    }

    [[nodiscard]] MappedGroup4 Map(float x, float y, float z) const
    {
        Point4 p;
        p.x.fill(x);
        p.y.fill(y);
        p.z.fill(z);
        MappedGroup4 group;
        // The mapping is built anew on each call, so changes a test makes to the constants or
        // lookups take effect at the next Map. All four lanes hold the same point, which is why
        // the tests read lane 0 alone.
        Geometry0Mapping(constants).MapGroup4(p, group);
        return group;
    }
};

TEST(Geometry0MappingEdgeTest, EdgeCasesOfTheMapping)
{
    struct Case {
        const char* what;
        float x, y, z;
        bool inside;
    };
    // Sample c = ((r - 2) x 16) >> 4 must lie in 0..6, k = (x + 1) x 32 in 0..63.
    const Case cases[] = {
        {"origin on the X axis: negative sample", 0.0f, 0.0f, 0.0f, false},
        {"inside", 0.0f, 0.0f, 4.5f, true},
        {"Z < 0 with the same radius", 0.0f, 0.0f, -4.5f, false},
        {"Z = 0 is not rejected by the Z rule", 0.0f, 4.5f, 0.0f, true},
        {"X + H at N", 1.0f, 0.0f, 4.5f, false},
        {"X + H just below N", 0.96f, 0.0f, 4.5f, true},
        {"X + H below 0 after truncation", -1.05f, 0.0f, 4.5f, false},
        {"last sample as integer part", 0.0f, 0.0f, 9.0f, false},
        {"sample just below the last", 0.0f, 0.0f, 8.99f, true},
    };
    const SyntheticAcquisition acquisition;
    for (const Case& c : cases) {
        EXPECT_EQ(acquisition.Map(c.x, c.y, c.z).inside[0], c.inside) << c.what;
    }
    const MappedGroup4 inside = acquisition.Map(0.0f, 0.0f, 4.5f);
    EXPECT_EQ(inside.offset[0], 1 * 40 + 2 * 8 + 2);
    EXPECT_EQ(inside.frameWeight[0], 3);
    EXPECT_EQ(inside.lineWeight[0], 5);
    EXPECT_EQ(inside.sampleWeight[0], 8);
}

TEST(Geometry0MappingEdgeTest, ZeroDepthGivesTheLowestTangentEntry)
{
    SyntheticAcquisition acquisition;
    // Entry 32768 is the lowest index when read as a signed 16-bit number, -32768. The mark keeps
    // frame 1 and changes only the weight, so 0xA instead of the usual 3 shows that this entry was
    // read.
    acquisition.frameLookup[32768] = 0x1A;
    EXPECT_EQ(acquisition.Map(0.0f, 4.5f, 0.0f).frameWeight[0], 0xA);
}

TEST(Geometry0MappingEdgeTest, SteepTangentsSaturateToTheLookupEnds)
{
    SyntheticAcquisition acquisition;
    acquisition.frameLookup[32767] = 0x1B;
    acquisition.frameLookup[32768] = 0x1C;
    // Y / Z is about 33.3 here, beyond the lookup's range, so the index stops at 32767 for
    // positive and at 32768 for negative Y instead of wrapping. The small positive Z keeps the Z
    // rule from rejecting the point.
    EXPECT_EQ(acquisition.Map(0.0f, 4.0f, 0.12f).frameWeight[0], 0xB);
    EXPECT_EQ(acquisition.Map(0.0f, -4.0f, 0.12f).frameWeight[0], 0xC);
}

TEST(Geometry0MappingEdgeTest, IntegerPartsWithoutUpperNeighbourAreEmpty)
{
    SyntheticAcquisition lastFrame;
    // 0x30 is integer part 3 with weight 0. With four frames or lines, 3 is the last, and the
    // point is empty even though the weight gives the missing neighbour no share.
    lastFrame.frameLookup.assign(65536, 0x30);
    EXPECT_FALSE(lastFrame.Map(0.0f, 0.0f, 4.5f).inside[0]);
    SyntheticAcquisition lastLine;
    lastLine.lineLookup.assign(65536, 0x30);
    EXPECT_FALSE(lastLine.Map(0.0f, 0.0f, 4.5f).inside[0]);
}

TEST(Geometry0MappingEdgeTest, OneLineOneSampleOrOneFrameIsEmptyEverywhere)
{
    for (int which = 0; which < 3; ++which) {
        SyntheticAcquisition acquisition;
        // One count at a time drops to 1 while the others keep their normal values, so each must
        // empty the volume by itself. The lookups are zeroed to give integer part 0, the lowest
        // there is, which still has no upper neighbour when the count is 1.
        int32_t* counts[3] = {&acquisition.constants.lineCount, &acquisition.constants.sampleCount,
                              &acquisition.constants.frameCount};
        *counts[which] = 1;
        acquisition.lineLookup.assign(65536, 0x00);
        acquisition.frameLookup.assign(65536, 0x00);
        // The step 0.25 is exact in float, and the scan runs from negative Z past 9, where the
        // samples of the normal setup end.
        for (float z = -1.0f; z < 12.0f; z += 0.25f) {
            EXPECT_FALSE(acquisition.Map(0.0f, 0.0f, z).inside[0]) << which << " " << z;
        }
    }
}

}  // namespace
}  // namespace quadrel::geometry_test
