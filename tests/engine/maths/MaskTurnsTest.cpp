// The quarter turns and flips of a cut mask, and the orientation fix-up
// table's edges: every cell distinct, odd, even and non-square sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "engine/maths/MaskFixUp.h"
#include "engine/maths/MaskTurns.h"

namespace quadrel {
namespace {

// Cell (r, c) holds 1 + r x 1000 + c, so every cell is told apart.
std::vector<uint16_t> DistinctCells(int32_t width, int32_t height)
{
    // The cells are stored row by row, so the index of (r, c) is r x width + c.
    std::vector<uint16_t> cells(static_cast<size_t>(width * height));
    for (int32_t r = 0; r < height; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            // Values stay distinct while the width is at most 1000, and fit 16 bits for the small
            // heights used here: the tallest mask, 9 rows, ends near 8002. Starting at 1 keeps
            // each cell different from a zero-filled one.
            cells[static_cast<size_t>(r * width + c)] = static_cast<uint16_t>(1 + r * 1000 + c);
        }
    }
    return cells;
}

using Turn = std::function<std::optional<MaskImage>(std::span<const uint16_t>, int32_t, int32_t)>;

// Where old (r, c) lands in an image w wide and h high, and the new sizes.
struct Landing {
    // Row and column are positions in the new image, so they must be turned into an index with the
    // new width, not the old one.
    int32_t Row;
    int32_t Column;
};
using Place = std::function<Landing(int32_t r, int32_t c, int32_t w, int32_t h)>;

struct TurnCase {
    const char* Name;
    Turn Function;
    Place Where;
    // True when the new width is the old height and the reverse, as for the quarter turn and the
    // transpose.
    bool SwapsSizes;
};

std::vector<TurnCase> Cases()
{
    // Each entry pairs a function with an independent formula for its result. On a mask 6 wide and
    // 3 high, the quarter turn takes the top left cell (0, 0) to (0, 2) and the bottom right cell
    // (2, 5) to (5, 0).
    return {
        // A quarter turn clockwise: new (c, w - 1 - r) on a square mask, the
        // same turn on a non-square one (new (c, h - 1 - r), h wide).
        {"QuarterTurn", RotateMaskQuarterTurn,
         [](int32_t r, int32_t c, int32_t, int32_t h) { return Landing{c, h - 1 - r}; }, true},
        {"Transpose", TransposeMask,
         [](int32_t r, int32_t c, int32_t, int32_t) { return Landing{c, r}; }, true},
        {"FlipRows", FlipMaskRows,
         [](int32_t r, int32_t c, int32_t, int32_t h) { return Landing{h - 1 - r, c}; }, false},
        {"FlipColumns", FlipMaskColumns,
         [](int32_t r, int32_t c, int32_t w, int32_t) { return Landing{r, w - 1 - c}; }, false},
    };
}

struct Size {
    int32_t Width;
    int32_t Height;
};
// Square sizes alone would hide a mix-up of width and height, so wide and tall masks are included.
// Odd sizes have a middle row or column that a flip must leave in place.
constexpr Size kSizes[] = {{1, 1}, {4, 4}, {5, 5}, {6, 3}, {3, 7}, {2, 9}};

TEST(MaskTurns, EveryCellLandsWhereTheFormulaSays)
{
    for (const TurnCase& turn : Cases()) {
        for (const Size size : kSizes) {
            SCOPED_TRACE(std::string(turn.Name) + " " + std::to_string(size.Width) + "x" +
                         std::to_string(size.Height));
            const std::vector<uint16_t> cells = DistinctCells(size.Width, size.Height);
            const std::optional<MaskImage> out = turn.Function(cells, size.Width, size.Height);
            ASSERT_TRUE(out.has_value());
            const int32_t newWidth = turn.SwapsSizes ? size.Height : size.Width;
            const int32_t newHeight = turn.SwapsSizes ? size.Width : size.Height;
            // The sizes and the cell count are asserted rather than expected, because the loops
            // below index the output with them and would run outside it if they were wrong.
            ASSERT_EQ(out->Width, newWidth);
            ASSERT_EQ(out->Height, newHeight);
            ASSERT_EQ(out->Cells.size(), cells.size());
            for (int32_t r = 0; r < size.Height; ++r) {
                for (int32_t c = 0; c < size.Width; ++c) {
                    const Landing at = turn.Where(r, c, size.Width, size.Height);
                    // The landing places are all different and as many as the output cells, so
                    // checking each source cell also covers the whole output.
                    EXPECT_EQ(out->Cells[static_cast<size_t>(at.Row * newWidth + at.Column)],
                              cells[static_cast<size_t>(r * size.Width + c)]);
                }
            }
        }
    }
}

// Two flips or two transposes cancel out, and four quarter turns make a full circle.
TEST(MaskTurns, RepeatsRestoreTheMask)
{
    struct Repeat {
        const char* Name;
        Turn Function;
        int Times;
    };
    const Repeat repeats[] = {{"FlipRows", FlipMaskRows, 2},
                              {"FlipColumns", FlipMaskColumns, 2},
                              {"Transpose", TransposeMask, 2},
                              {"QuarterTurn", RotateMaskQuarterTurn, 4}};
    for (const Repeat& repeat : repeats) {
        for (const Size size : kSizes) {
            SCOPED_TRACE(std::string(repeat.Name) + " " + std::to_string(size.Width) + "x" +
                         std::to_string(size.Height));
            const std::vector<uint16_t> cells = DistinctCells(size.Width, size.Height);
            MaskImage image{cells, size.Width, size.Height};
            for (int i = 0; i < repeat.Times; ++i) {
                // The current sizes are passed on each round, not the starting ones: a 6 x 3 mask
                // becomes 3 x 6 after one quarter turn, and the next turn must read it that way.
                std::optional<MaskImage> next = repeat.Function(image.Cells, image.Width,
                                                                image.Height);
                ASSERT_TRUE(next.has_value());
                image = *next;
            }
            EXPECT_EQ(image.Width, size.Width);
            EXPECT_EQ(image.Height, size.Height);
            EXPECT_EQ(image.Cells, cells);
        }
    }
}

TEST(MaskTurns, CellsThatDoNotFitTheSizesAreRefused)
{
    const std::vector<uint16_t> cells(12, 1);
    for (const TurnCase& turn : Cases()) {
        SCOPED_TRACE(turn.Name);
        EXPECT_FALSE(turn.Function(cells, 5, 3).has_value());
        // The product of -4 and -3 is 12, which equals the cell count, so comparing the count
        // alone would accept these sizes; the sign has to be checked as well.
        EXPECT_FALSE(turn.Function(cells, -4, -3).has_value());
        EXPECT_FALSE(turn.Function(std::span<const uint16_t>(), 1, 1).has_value());
        // An empty mask of size 0 x 0 is consistent and gives a result, while no cells for a 1 x 1
        // mask is a mismatch.
        EXPECT_TRUE(turn.Function(std::span<const uint16_t>(), 0, 0).has_value());
    }
}

TEST(MaskFixUp, OnlyPlanes70To72HaveAFixUp)
{
    // 69 and 73 are the direct neighbours of the accepted range, and -70 shows that the sign of
    // the plane counts.
    for (const int16_t plane : {int16_t{0}, int16_t{69}, int16_t{73}, int16_t{-70}}) {
        EXPECT_FALSE(FixUpForPlane(1, 0, plane).has_value()) << plane;
        EXPECT_FALSE(FixUpForPlane(0, 1, plane).has_value()) << plane;
    }
}

TEST(MaskFixUp, OrientationsBeyondFiveKeepMaskAndPlane)
{
    // Grid flag 7 is neither of the usual two values, and the outcome must not depend on it here.
    for (const uint16_t grid : {uint16_t{0}, uint16_t{1}, uint16_t{7}}) {
        for (const uint16_t orientation : {uint16_t{6}, uint16_t{100}, uint16_t{65535}}) {
            for (int16_t plane = 70; plane <= 72; ++plane) {
                const std::optional<MaskFixUp> fixUp = FixUpForPlane(grid, orientation, plane);
                // An accepted plane with nothing to do gives a fix-up with zero steps, which is
                // distinct from the empty optional of a plane outside 70 to 72.
                ASSERT_TRUE(fixUp.has_value());
                EXPECT_EQ(fixUp->StepCount, 0);
                EXPECT_EQ(fixUp->Plane, plane);
            }
        }
    }
}

TEST(MaskFixUp, StepsRunInOrderOnANonSquareMask)
{
    // Grid flag 1, orientation 1, plane 72: a quarter turn, then a row flip.
    const std::optional<MaskFixUp> fixUp = FixUpForPlane(1, 1, 72);
    ASSERT_TRUE(fixUp.has_value());
    const std::vector<uint16_t> cells = DistinctCells(5, 3);
    const std::optional<MaskImage> turned = ApplyMaskFixUp(*fixUp, cells, 5, 3);
    ASSERT_TRUE(turned.has_value());
    const std::optional<MaskImage> quarter = RotateMaskQuarterTurn(cells, 5, 3);
    const std::optional<MaskImage> expected =
        FlipMaskRows(quarter->Cells, quarter->Width, quarter->Height);
    EXPECT_EQ(turned->Width, 3);
    EXPECT_EQ(turned->Height, 5);
    EXPECT_EQ(turned->Cells, expected->Cells);
    // The 15 cells do not fit 4 x 3 = 12, and the refusal must reach the caller of the whole
    // fix-up.
    EXPECT_FALSE(ApplyMaskFixUp(*fixUp, cells, 4, 3).has_value());
}

}  // namespace
}  // namespace quadrel
