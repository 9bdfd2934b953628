// The mirroring of second-engine view changes onto the engine: the rotation
// axis remapping table and the relative zoom.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "engine/maths/AxisRemap.h"

namespace quadrel {
namespace {

// The remapping table as published: per request axis and grid flag, the
// engine's axis for orientations 0 to 5, "-" for a negated angle.
struct RemapRow {
    // The three orientation-independent keys are the request axis, the grid flag and the position
    // in Cells, so 3 axes x 2 flags x 6 orientations give the 36 cells the first test walks.
    int32_t RequestAxis;
    bool GridFlagIsOne;
    // The cells are text because an integer cannot hold "-0": axis 0 with a negated angle would
    // read the same as plain axis 0.
    std::array<const char*, 6> Cells;
};

constexpr std::array<RemapRow, 6> kRemapTable{{
    {0, true, {"2", "2", "0", "-2", "-2", "-0"}},
    {0, false, {"0", "2", "2", "0", "2", "2"}},
    {1, true, {"-0", "1", "1", "-0", "1", "1"}},
    {1, false, {"1", "1", "0", "-1", "-1", "-0"}},
    {2, true, {"-1", "-0", "2", "1", "0", "-2"}},
    {2, false, {"2", "-0", "1", "-2", "0", "-1"}},
}};

// "-2" is axis 2 with the angle negated.
MappedAxis ParseCell(std::string_view cell)
{
    // The last character is the axis digit and the first tells the sign. For a plain "2" both are
    // the same character, so the sign test is false; "-0" gives axis 0, negated.
    return MappedAxis{cell.back() - '0', cell.front() == '-'};
}

TEST(AxisRemap, AllThirtySixCellsMatchTheTable)
{
    for (const RemapRow& row : kRemapTable) {
        for (int32_t orientation = 0; orientation < 6; ++orientation) {
            SCOPED_TRACE(testing::Message() << "axis " << row.RequestAxis << " grid "
                                            << row.GridFlagIsOne << " orientation "
                                            << orientation);
            const MappedAxis expected = ParseCell(row.Cells[static_cast<size_t>(orientation)]);
            const MappedAxis mapped =
                RemapViewAngleAxis(row.RequestAxis, row.GridFlagIsOne, orientation);
            EXPECT_EQ(mapped.Axis, expected.Axis);
            EXPECT_EQ(mapped.Negated, expected.Negated);
        }
    }
}

TEST(AxisRemap, OtherOrientationsKeepAxisAndSign)
{
    // These values lie on both sides of the table's range 0 to 5, with 6 as the first one past its
    // end. The request has to pass through unchanged there, whatever the grid flag.
    for (const int32_t orientation : {-1, 6, 100}) {
        for (int32_t axis = 0; axis < 3; ++axis) {
            for (const bool grid : {true, false}) {
                const MappedAxis mapped = RemapViewAngleAxis(axis, grid, orientation);
                EXPECT_EQ(mapped.Axis, axis);
                EXPECT_FALSE(mapped.Negated);
            }
        }
    }
}

struct ZoomCase {
    int32_t Requested;
    int32_t Previous;
    // Empty where no zoom can be mirrored: a previous zoom of zero or below, or a result that does
    // not fit 32 bits. For example 2147483647 x 100 / 25 is about 8.6e9, far past the int32_t
    // limit.
    std::optional<int32_t> Mirrored;
};

TEST(AxisRemap, MirroredZoomIsRelativeToThePreviousZoom)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    const std::array<ZoomCase, 10> kCases{{
        {200, 100, 200},  // 200 x 100 / 100 + 0.5 = 200.5
        {200, 150, 133},  // 133.83 truncated
        {150, 200, 75},   // 75.5 truncated
        {100, 100, 100},
        {1, 3, 33},       // 33.83
        {-100, 100, -99},  // -99.5 truncated toward zero
        {200, 0, std::nullopt},
        {200, -5, std::nullopt},
        {kMax, 25, std::nullopt},
        {kMin, 25, std::nullopt},
    }};
    for (const ZoomCase& testCase : kCases) {
        SCOPED_TRACE(testing::Message() << testCase.Requested << " after " << testCase.Previous);
        // Comparing the optionals checks presence and value together, so a refused zoom cannot
        // pass as a zoom of 0.
        EXPECT_EQ(MirroredZoomPercent(testCase.Requested, testCase.Previous), testCase.Mirrored);
    }
}

}  // namespace
}  // namespace quadrel
