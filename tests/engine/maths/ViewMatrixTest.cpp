/*
 * Pins down the lookup tables that turn a plane or view code into axes and centre offsets, under
 * two conventions chosen by an acquisition flag. AxesOfPlane and CentreOffsets return an empty
 * optional for codes outside their tables, so callers have to test the result first. Offsets are
 * built from the same (size - 1) / 2 rule that SliceCentre applies to one side.
 */
#include "engine/maths/ViewMatrix.h"

#include <array>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

using quadrel::kAxisX;
using quadrel::kAxisY;
using quadrel::kAxisZ;

TEST(ViewMatrixTest, IsSixteenPackedDoubles)
{
    // Sixteen 8-byte doubles without padding: 16 x 8 = 128.
    EXPECT_EQ(sizeof(quadrel::ViewMatrix), 128u);
    EXPECT_EQ(std::tuple_size_v<quadrel::ViewMatrix>, 16u);
}

TEST(ViewMatrixTest, PlaneAxesFollowTheTwoConventions)
{
    struct Case {
        int32_t plane;
        bool acquisition;
        int32_t slice;
        int32_t first;
        int32_t second;
    };
    // Switching convention exchanges the rows of 70 and 72 completely, while 71 keeps X as its
    // slice axis and only swaps first and second.
    const Case cases[] = {
        {70, false, kAxisZ, kAxisX, kAxisY}, {71, false, kAxisX, kAxisZ, kAxisY},
        {72, false, kAxisY, kAxisX, kAxisZ}, {70, true, kAxisY, kAxisX, kAxisZ},
        {71, true, kAxisX, kAxisY, kAxisZ},  {72, true, kAxisZ, kAxisX, kAxisY},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE("plane " + std::to_string(testCase.plane) +
                     (testCase.acquisition ? " acquisition" : " Cartesian"));
        const std::optional<quadrel::PlaneAxes> axes =
            quadrel::AxesOfPlane(testCase.plane, testCase.acquisition);
        ASSERT_TRUE(axes.has_value());
        EXPECT_EQ(axes->slice, testCase.slice);
        EXPECT_EQ(axes->first, testCase.first);
        EXPECT_EQ(axes->second, testCase.second);
    }
    // 73 is refused here although CentreOffsets accepts it.
    for (const int32_t code : {69, 73, 0, -70}) {
        EXPECT_FALSE(quadrel::AxesOfPlane(code, false).has_value()) << code;
        EXPECT_FALSE(quadrel::AxesOfPlane(code, true).has_value()) << code;
    }
    // Evaluated by the compiler, so AxesOfPlane must stay constexpr.
    static_assert(quadrel::AxesOfPlane(71, false)->first == kAxisZ);
}

TEST(ViewMatrixTest, SliceCentreIsHalfTheClampedWidthLessOne)
{
    EXPECT_EQ(quadrel::SliceCentre(600), 299.5);
    EXPECT_EQ(quadrel::SliceCentre(401), 200.0);
    EXPECT_EQ(quadrel::SliceCentre(1), 0.0);
    // A width of 0 is not raised to 1: (0 - 1) / 2 = -0.5.
    EXPECT_EQ(quadrel::SliceCentre(0), -0.5);
    static_assert(quadrel::SliceCentre(200) == 99.5);
}

TEST(ViewMatrixTest, CentreOffsetsFollowTheTable)
{
    // w = 401, h = 201: a = (w - 1) / 2 = 200, b = (h - 1) / 2 = 100.
    using Offsets = std::array<double, 3>;
    struct Case {
        int32_t view;
        bool acquisition;
        Offsets expected;
    };
    // The first offset is a in every row; the code and the flag only decide between a and b for
    // the other two. 71 and 73 give the same offsets with either flag. Unequal sides make a mix-up
    // of width and height visible.
    const Case cases[] = {
        {70, false, {200, 100, 200}}, {70, true, {200, 200, 100}},
        {71, false, {200, 200, 100}}, {71, true, {200, 200, 100}},
        {72, false, {200, 100, 100}}, {72, true, {200, 100, 200}},
        {73, false, {200, 100, 100}}, {73, true, {200, 100, 100}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE("view " + std::to_string(testCase.view) +
                     (testCase.acquisition ? " acquisition" : " Cartesian"));
        const std::optional<Offsets> offsets =
            quadrel::CentreOffsets(testCase.view, testCase.acquisition, 401, 201);
        ASSERT_TRUE(offsets.has_value());
        EXPECT_EQ(*offsets, testCase.expected);
    }
    // Even sizes give half-pixel centres: w = 200, h = 100.
    EXPECT_EQ(quadrel::CentreOffsets(70, false, 200, 100), (Offsets{99.5, 49.5, 99.5}));
    for (const int32_t code : {69, 74, 0}) {
        EXPECT_FALSE(quadrel::CentreOffsets(code, false, 401, 201).has_value()) << code;
        EXPECT_FALSE(quadrel::CentreOffsets(code, true, 401, 201).has_value()) << code;
    }
}

}  // namespace
