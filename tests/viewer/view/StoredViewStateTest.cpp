// The view stored in a user block: whether one is held (the record's marker
// and whether its matrices, quaternion and frames can be used) and the zoom
// it gives in the program's range.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "quadrel/msg3d.h"
#include "tests/viewer/support/StoredViewBlock.h"
#include "viewer/view/StoredViewState.h"

namespace quadrel {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// The program's zoom range.
constexpr int32_t kLowest = 100;
constexpr int32_t kHighest = 400;

// A user block with a usable record of `marker` and the zoom.
std::vector<uint8_t> BlockWithView(double marker, double zoomPercent)
{
    std::vector<uint8_t> block(USER_INFO_BLOCK_BYTES, 0);
    testing::PutStoredView(block, marker, zoomPercent);
    return block;
}

std::optional<int32_t> ZoomOf(const std::vector<uint8_t>& block)
{
    const std::optional<StoredViewState> stored = StoredViewState::Read(block);
    if (!stored) {
        return std::nullopt;
    }
    return stored->ZoomWithin(kLowest, kHighest);
}

TEST(StoredViewStateTest, AViewIsHeldFromMarker130WhenItsRecordIsUsable)
{
    const struct {
        const char* name;
        double marker;
        size_t brokenOffset;  // 0: nothing broken
        double brokenValue;
        bool held;
    } cases[] = {
        {"no record", 0.0, 0, 0.0, false},
        {"a fresh file's marker", 100.0, 0, 0.0, false},
        {"just below", 129.999, 0, 0.0, false},
        {"not a number", kNaN, 0, 0.0, false},
        {"a scanner import's marker", 130.0, 0, 0.0, true},
        {"a save's marker", 180.0, 0, 0.0, true},
        {"above the frames' markers", 250.0, 0, 0.0, true},
        {"a matrix not finite", 130.0, USER_SAVED_MATRICES + 3 * USER_SAVED_MATRIX_BYTES + 8, kNaN,
         false},
        {"quaternion zero", 130.0, USER_SAVED_QUATERNION, 0.0, false},
        {"quaternion not finite", 130.0, USER_SAVED_QUATERNION + 24, kInfinity, false},
        // Markers 170 to 180 carry the orientation frames; others rebuild them.
        {"frame zero, marker 175", 175.0, USER_SAVED_FRAMES, 0.0, false},
        {"vector A not finite, marker 180", 180.0, USER_SAVED_FRAMES + 4 * 24, kNaN, false},
        {"frame zero, marker 130", 130.0, USER_SAVED_FRAMES, 0.0, true},
        {"frame zero, marker 181", 181.0, USER_SAVED_FRAMES, 0.0, true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        std::vector<uint8_t> block = BlockWithView(each.marker, 200.0);
        if (each.brokenOffset != 0) {
            testing::PutBlockDouble(block, each.brokenOffset, each.brokenValue);
        }
        EXPECT_EQ(StoredViewState::Read(block).has_value(), each.held);
    }
}

TEST(StoredViewStateTest, TheZoomComesInThePercentTheProgramTakes)
{
    const struct {
        double stored;
        int32_t zoom;
    } cases[] = {
        {200.0, 200},
        {137.4, 137},
        {150.5, 150},
        {151.5, 152},
        {400.0, 400},
        {1000.0, 400},
        {50.0, 100},
        {100.0, 100},
        // Not a zoom at all: the neutral 100 %.
        {0.0, 100},
        {-20.0, 100},
        {kNaN, 100},
        {kInfinity, 100},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.stored);
        EXPECT_EQ(ZoomOf(BlockWithView(130.0, each.stored)), each.zoom);
    }
}

TEST(StoredViewStateTest, AShortBlockHoldsNoView)
{
    std::vector<uint8_t> block = BlockWithView(180.0, 200.0);
    block.resize(USER_SAVED_VIEW_MARKER + 4);
    EXPECT_FALSE(StoredViewState::Read(block));
    EXPECT_FALSE(StoredViewState::Read({}));
}

}  // namespace
}  // namespace quadrel
