/*
 * Drives a four-component vector through its public calls and compares what comes back. The tests
 * load x, y and z with Set or SetCross, run an operation, and read all four values through
 * Components, so a change to w shows up as a failure too. Status codes are checked beside the
 * values, because a refused operation has to leave the vector as it was.
 */
#include "engine/glview/FrameVector.h"

#include <array>
#include <limits>

#include <gtest/gtest.h>

#include "quadrel/msg3d.h"

namespace {

using Four = std::array<double, 4>;

Four Components(const quadrel::FrameVector& vector)
{
    Four out{};
    vector.CopyTo(out);
    return out;
}

TEST(FrameVectorTest, StartsAtTheOriginWithUnitW)
{
    const quadrel::FrameVector vector;
    EXPECT_EQ(Components(vector), (Four{0.0, 0.0, 0.0, 1.0}));
}

TEST(FrameVectorTest, NormalizeScalesToUnitLengthOrRefusesAShortVector)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    struct Case {
        std::array<double, 3> input;
        uint32_t result;
        Four expected;
    };
    const Case cases[] = {
        {{3.0, 0.0, 4.0}, ERR_OK, {0.6, 0.0, 0.8, 1.0}},
        {{0.0, -2.0, 0.0}, ERR_OK, {0.0, -1.0, 0.0, 1.0}},
        // Squared length 1e-12, below 1e-11: unchanged.
        {{1e-6, 0.0, 0.0}, ERR_VECTOR_TOO_SHORT, {1e-6, 0.0, 0.0, 1.0}},
        {{0.0, 0.0, 0.0}, ERR_VECTOR_TOO_SHORT, {0.0, 0.0, 0.0, 1.0}},
        {{kInfinity, 0.0, 0.0}, ERR_VECTOR_TOO_SHORT, {kInfinity, 0.0, 0.0, 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.input[0] << ", " << c.input[1] << ", " << c.input[2]);
        quadrel::FrameVector vector;
        vector.Set(c.input[0], c.input[1], c.input[2]);
        EXPECT_EQ(vector.Normalize(), c.result);
        const Four actual = Components(vector);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(actual[i], c.expected[i]) << "component " << i;
        }
    }

    // NaN stands apart from the table because it equals nothing, itself included: comparing
    // components would fail even on an untouched vector, so the status alone is checked.
    quadrel::FrameVector notANumber;
    notANumber.Set(kNaN, 1.0, 0.0);
    EXPECT_EQ(notANumber.Normalize(), ERR_VECTOR_TOO_SHORT);
}

TEST(FrameVectorTest, CrossKeepsWAndSnapClearsTinyComponents)
{
    quadrel::FrameVector vector;
    // z cross x gives y: (0*0 - 1*0, 1*1 - 0*0, 0*0 - 0*1) = (0, 1, 0).
    vector.SetCross({0.0, 0.0, 1.0}, {1.0, 0.0, 0.0});
    EXPECT_EQ(Components(vector), (Four{0.0, 1.0, 0.0, 1.0}));

    // The snap goes by magnitude: 5e-12 is cleared with either sign, while 2e-11 stays.
    vector.Set(5e-12, -5e-12, 2e-11);
    vector.SnapSmall();
    EXPECT_EQ(Components(vector), (Four{0.0, 0.0, 2e-11, 1.0}));
}

}  // namespace
