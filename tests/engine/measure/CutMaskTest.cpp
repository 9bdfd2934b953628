// The second engine's cut tool on 16 x 16 and 32 x 32 masks: one-point strokes
// of every tool against cells written from the tool rules, the brushes' border
// limits, point scaling, the closing line and contour fill against step-by-step
// references, the history, and every refusal (which changes nothing).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "engine/measure/ContourFill.h"
#include "engine/measure/CutMask.h"
#include "engine/measure/MaskRules.h"
#include "quadrel/msg3d.h"
#include "tests/engine/measure/CutMaskReference.h"

namespace quadrel {
namespace {

using cut_test::RefMask;

// Three channels of distinct seeded bytes.
struct Channels {
    // The tool hands out these very buffers after ShowOriginal, so a Channels object has to
    // outlive the CutMask it is attached to. The tests declare it before the tool for that reason.
    std::array<std::vector<uint8_t>, 3> bytes;

    // One generator runs on through all three channels, so they differ from each other, while the
    // same size and seed give the same bytes on every run. The shift keeps the top 8 of the 32
    // random bits.
    explicit Channels(size_t size, uint32_t seed)
    {
        std::mt19937 random(seed);
        for (std::vector<uint8_t>& channel : bytes) {
            channel.resize(size);
            for (uint8_t& value : channel) {
                value = static_cast<uint8_t>(random() >> 24);
            }
        }
    }
};

// The tests also use 50, which has two channels, and 51, which like 52 is refused without a third
// source.
constexpr uint16_t kThreeChannelCode = 52;

// The byte size is the length of the first channel and has no tie to width x height: many tests
// attach 16 or 64 bytes under a mask of 256 cells.
uint32_t Attach(CutMask& cut, const Channels& channels, int32_t width, int32_t height,
                uint16_t code = kThreeChannelCode)
{
    return cut.AttachImages(channels.bytes[0], channels.bytes[1], channels.bytes[2],
                            static_cast<uint32_t>(channels.bytes[0].size()), width, height, code);
}

std::vector<uint16_t> MaskCells(const CutMask& cut)
{
    // Returns a copy, so a test can keep it and compare it after later strokes. The tool must be
    // attached, since GetMask is null before that.
    const size_t count = static_cast<size_t>(cut.Width()) * static_cast<size_t>(cut.Height());
    return {cut.GetMask(), cut.GetMask() + count};
}

// The shown bytes of channel `channel`.
std::vector<uint8_t> Shown(const CutMask& cut, size_t channel)
{
    // Under code 50 the third pointer stays null, so only channels 0 and 1 may be asked for then.
    // The check is an EXPECT because gtest's ASSERT can't be used in a function that returns a
    // value.
    std::array<const uint8_t*, 3> current = {nullptr, nullptr, nullptr};
    EXPECT_EQ(cut.GetImages(current[0], current[1], current[2]), ERR_OK);
    return {current[channel], current[channel] + cut.ByteSize()};
}

// What a render that cuts does to the shown copies: overwrite some bytes.
void EraseShown(CutMask& cut, size_t first, size_t count)
{
    // Writes straight into the tool's shown copies, so first + count must stay within ByteSize. It
    // can't run while the sources are shown, because GetWritableImages refuses then.
    std::array<uint8_t*, 3> current = {nullptr, nullptr, nullptr};
    ASSERT_EQ(cut.GetWritableImages(current[0], current[1], current[2]), ERR_OK);
    // Code 50 has no third channel, so the loop has to stop before the third pointer, which starts
    // as null.
    for (size_t channel = 0; channel < (cut.ChannelCode() == 50 ? 2u : 3u); ++channel) {
        std::fill_n(current[channel] + first, count, uint8_t{0});
    }
}

// `bytes` with `count` zeros from `first`, as EraseShown leaves them.
std::vector<uint8_t> Erased(std::vector<uint8_t> bytes, size_t first, size_t count)
{
    // Works on the by-value parameter, so the caller's bytes stay whole. The at call throws if the
    // range runs past the end, which turns a wrong constant into a failed test.
    for (size_t i = first; i < first + count; ++i) {
        bytes.at(i) = 0;
    }
    return bytes;
}

// Starts and ends at the same point at zoom 1, so the stroke box is one cell. The empty span means
// no caller mask, so the tool itself runs. EndStroke's answer is returned for the caller to check.
uint32_t OnePointStroke(CutMask& cut, uint16_t tool, int32_t x, int32_t y)
{
    EXPECT_EQ(cut.SetToolMode(tool), ERR_OK);
    EXPECT_EQ(cut.BeginStroke(1.0, 1.0, x, y), ERR_OK);
    return cut.EndStroke(x, y, {});
}

// The cells a one-point stroke at (x, y) leaves, from the tool rules: the end
// cell is a stroke cell (100), the closing line of 60 and 61 is that one cell,
// and the one-cell box holds just it.
RefMask ExpectedOnePoint(uint16_t tool, int32_t width, int32_t height, int32_t x, int32_t y)
{
    RefMask mask(width, height);
    // The end cell is drawn first, then the tool writes over it or leaves it. That is why a brush
    // too near the border still shows 100 here.
    mask.At(x, y) = 100;
    switch (tool) {
        case 61:
            // The fill finds no bounds (its scans run while x < max x), so
            // every cell lies outside them.
            std::fill(mask.cells.begin(), mask.cells.end(), 1);
            break;
        case 62:
            mask.At(x, y) = 1;
            break;
        case 63:
            // The tool cuts everything but the box, and the box cell is reset to 0 rather than
            // left at 100.
            std::fill(mask.cells.begin(), mask.cells.end(), 1);
            mask.At(x, y) = 0;
            break;
        case 64:
            // The brush covers the point and its neighbours to the right and below, so it doesn't
            // fit in the last column or row. It is then skipped as a whole, not clipped: on 16 x
            // 16 the point (15, 3) cuts nothing.
            if (x + 1 < width && y + 1 < height) {
                mask.At(x, y) = mask.At(x + 1, y) = mask.At(x, y + 1) = mask.At(x + 1, y + 1) = 1;
            }
            break;
        case 65:
            // The limits aren't symmetric. The disc reaches 4 cells each way, so at x = 4 it would
            // fit in columns 0 to 8, yet x has to be at least 5. On the far side x = 11 still
            // passes on a mask 16 wide (11 + 4 = 15) and x = 12 doesn't.
            if (x >= 5 && y >= 5 && x + 4 < width && y + 4 < height) {
                // Rows y-1..y+1 span x-4..x+4, y+-2 x-3..x+3, y+-3 x-2..x+2, y+-4 x-1..x+1.
                const std::array<int32_t, 5> half = {4, 4, 3, 2, 1};
                for (int32_t dy = -4; dy <= 4; ++dy) {
                    // Indexed by the distance from the centre row, so one table serves the rows
                    // above and below: dy = -3 and dy = 3 both give 2, a row of 5 cells.
                    const int32_t h = half[static_cast<size_t>(std::abs(dy))];
                    for (int32_t dx = -h; dx <= h; ++dx) {
                        mask.At(x + dx, y + dy) = 1;
                    }
                }
            }
            break;
        default:
            // 60 (a one-cell contour has empty fill bounds) and unknown codes.
            break;
    }
    return mask;
}

// Runs each tool at each point on both sizes and compares the whole mask, so a stray cell anywhere
// fails the case, not just a wrong cell at the point.
TEST(CutMaskTest, OnePointStrokeOfEveryToolWritesTheRulesCells)
{
    // 66, 0 and 0xFFFF are codes without a rule. SetToolMode still answers ERR_OK for them, and
    // the stroke leaves just its end cell at 100.
    const std::array<uint16_t, 9> tools = {60, 61, 62, 63, 64, 65, 66, 0, 0xFFFF};
    for (const int32_t size : {16, 32}) {
        const Channels channels(64, 7);
        const int32_t last = size - 1;
        // Chosen around the brush limits. On size 16, (5, 5), (11, 9) and (9, 11) are the
        // outermost points where the large brush still cuts, while (4, 9), (9, 4), (12, 9) and (9,
        // 12) are one step too far. (14, 14) is the last point for the small brush.
        const std::array<std::array<int32_t, 2>, 12> points = {{{0, 0},
                                                                {7, 9},
                                                                {last, last},
                                                                {last - 1, last - 1},
                                                                {5, 5},
                                                                {4, 9},
                                                                {size - 5, 9},
                                                                {size - 4, 9},
                                                                {9, size - 5},
                                                                {9, size - 4},
                                                                {9, 4},
                                                                {last, 0}}};
        for (const uint16_t tool : tools) {
            for (const auto& point : points) {
                SCOPED_TRACE("size " + std::to_string(size) + ", tool " + std::to_string(tool) +
                             ", point " + std::to_string(point[0]) + "," +
                             std::to_string(point[1]));
                // A new tool for each case, so no cell or history flag of an earlier stroke can
                // help a check to pass.
                CutMask cut;
                ASSERT_EQ(Attach(cut, channels, size, size), ERR_OK);
                ASSERT_EQ(OnePointStroke(cut, tool, point[0], point[1]), ERR_OK);
                EXPECT_EQ(MaskCells(cut),
                          ExpectedOnePoint(tool, size, size, point[0], point[1]).cells);
                // Checked for the unknown codes and skipped brushes as well: a stroke that cuts
                // nothing still counts as a step that can be undone.
                EXPECT_TRUE(cut.GetUndoAvailable());
                EXPECT_FALSE(cut.GetRedoAvailable());
            }
        }
    }
}

// Counts the disc without the row table used above: rows of 9, 9, 9, 7, 7, 5, 5, 3 and 3 cells add
// up to 57.
TEST(CutMaskTest, LargeBrushDiscHas57Cells)
{
    const Channels channels(64, 8);
    CutMask cut;
    ASSERT_EQ(Attach(cut, channels, 16, 16), ERR_OK);
    ASSERT_EQ(OnePointStroke(cut, CUT_TOOL_BRUSH_LARGE, 8, 8), ERR_OK);
    const std::vector<uint16_t> cells = MaskCells(cut);
    EXPECT_EQ(std::count(cells.begin(), cells.end(), uint16_t{1}), 57);
    // 57 ones and 199 zeros fill all 256 cells, so the centre's 100 must have been overwritten by
    // the cut.
    EXPECT_EQ(std::count(cells.begin(), cells.end(), uint16_t{0}), 256 - 57);
}

TEST(CutMaskTest, BrushesCutOnlyWithinTheirBorderLimits)
{
    // Small brush: x + 1 < width and y + 1 < height. Large brush: x >= 5,
    // y >= 5, x + 4 < width, y + 4 < height; otherwise the cell stays 100.
    for (const int32_t size : {16, 32}) {
        const Channels channels(16, 9);
        CutMask cut;
        // One attached tool serves all points of a size. That works because only the point's own
        // cell is compared, and each stroke draws that cell anew.
        ASSERT_EQ(Attach(cut, channels, size, size), ERR_OK);
        for (int32_t y = 0; y < size; ++y) {
            for (int32_t x = 0; x < size; ++x) {
                SCOPED_TRACE(std::to_string(size) + ": " + std::to_string(x) + "," +
                             std::to_string(y));
                ASSERT_EQ(OnePointStroke(cut, CUT_TOOL_BRUSH_SMALL, x, y), ERR_OK);
                const bool smallCuts = x + 1 < size && y + 1 < size;
                EXPECT_EQ(cut.GetMask()[y * size + x], smallCuts ? 1 : 100);
                // The large brush follows on the same cell. At (4, 8) the small brush leaves 1 and
                // the large one is refused, so the cell must go back to 100, which shows that the
                // old cut isn't kept.
                ASSERT_EQ(OnePointStroke(cut, CUT_TOOL_BRUSH_LARGE, x, y), ERR_OK);
                const bool largeCuts = x >= 5 && y >= 5 && x + 4 < size && y + 4 < size;
                EXPECT_EQ(cut.GetMask()[y * size + x], largeCuts ? 1 : 100);
            }
        }
    }
}

// A scaled point is view x zoom + 0.5 cut off toward zero. The same rule is checked for the start,
// the tracked point and the end.
TEST(CutMaskTest, PointsScaleToCellsTruncatingTowardZero)
{
    struct Case {
        double zoom;
        int32_t view;
        int32_t cell;  // trunc(view x zoom + 0.5)
    };
    // Two rows tell truncation from rounding down: 0.5 x -2 + 0.5 = -0.5 gives 0 where a floor
    // would give -1, and 2 x -1 + 0.5 = -1.5 gives -1 where a floor would give -2.
    const Case cases[] = {
        {1.0, 7, 7},   {1.5, 3, 5},  {0.5, 3, 2},  {0.5, 2, 1},   {0.25, 5, 1},
        {0.5, -3, -1}, {0.5, -2, 0}, {0.4, -1, 0}, {2.0, -1, -1}, {0.3, 10, 3},
    };
    const Channels channels(16, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE("zoom " + std::to_string(c.zoom) + ", view " + std::to_string(c.view));
        CutMask cut;
        ASSERT_EQ(Attach(cut, channels, 16, 16), ERR_OK);
        ASSERT_EQ(cut.BeginStroke(c.zoom, c.zoom, c.view, c.view), ERR_OK);
        EXPECT_EQ(cut.StrokeStart().x, c.cell);
        EXPECT_EQ(cut.StrokeStart().y, c.cell);
        // The y of 0 differs from the x in most rows, so a mix-up of the two coordinates would
        // show.
        ASSERT_EQ(cut.TrackPoint(c.view, 0), ERR_OK);
        EXPECT_EQ(cut.CurrentPoint().x, c.cell);
        EXPECT_EQ(cut.CurrentPoint().y, 0);
        // The answer is kept and checked last, because the end point is stored even when the end
        // is refused: cell -1 must be readable from StrokeEnd although EndStroke answers
        // ERR_OUT_OF_RANGE.
        const uint32_t ended = cut.EndStroke(c.view, c.view, {});
        EXPECT_EQ(cut.StrokeEnd().x, c.cell);
        EXPECT_EQ(cut.StrokeEnd().y, c.cell);
        EXPECT_EQ(ended, c.cell >= 0 && c.cell < 16 ? ERR_OK : ERR_OUT_OF_RANGE);
    }
}

TEST(CutMaskTest, TrackPointsWidenTheBoxButDrawNothing)
{
    const Channels channels(16, 11);
    CutMask cut;
    ASSERT_EQ(Attach(cut, channels, 16, 16), ERR_OK);
    ASSERT_EQ(cut.SetToolMode(CUT_TOOL_BOX_INSIDE), ERR_OK);
    // The points (6, 5), (3, 9), (10, 7) and (8, 6) span x 3..10 and y 5..9. Both x limits and the
    // lower y limit come from tracked points only, so a box built from start and end alone would
    // be too small.
    ASSERT_EQ(cut.BeginStroke(1.0, 1.0, 6, 5), ERR_OK);
    ASSERT_EQ(cut.TrackPoint(3, 9), ERR_OK);
    ASSERT_EQ(cut.TrackPoint(10, 7), ERR_OK);
    // Nothing is drawn before the stroke ends, not even the start cell.
    EXPECT_EQ(MaskCells(cut), std::vector<uint16_t>(256, 0));
    ASSERT_EQ(cut.EndStroke(8, 6, {}), ERR_OK);
    const StrokeBox box = cut.StrokeBounds();
    EXPECT_EQ(box.minX, 3);
    EXPECT_EQ(box.maxX, 10);
    EXPECT_EQ(box.minY, 5);
    EXPECT_EQ(box.maxY, 9);
    // The end cell (8, 6) lies in the box, so its 100 gives way to 1 and the expected mask is 40
    // ones and no 100.
    RefMask expected(16, 16);
    for (int32_t y = 5; y <= 9; ++y) {
        for (int32_t x = 3; x <= 10; ++x) {
            expected.At(x, y) = 1;
        }
    }
    EXPECT_EQ(MaskCells(cut), expected.cells);
}

TEST(CutMaskTest, StrokeLineEqualsTheStepByStepWalkInsideTheMask)
{
    // End points anywhere around the mask, far outside too: the cells inside
    // are those of the full walk.
    std::mt19937 random(12);
    // Gives -40 to size + 39, for example -40..55 on size 16, so lines start and end on all sides
    // of the mask and many miss it.
    const auto coordinate = [&](int32_t size) {
        return static_cast<int32_t>(random() % static_cast<uint32_t>(size + 80)) - 40;
    };
    for (const int32_t size : {16, 32}) {
        for (int trial = 0; trial < 3000; ++trial) {
            // Braces fix the order of the two calls, x before y, so the seed gives the same points
            // with every compiler.
            const IntPoint2D from{coordinate(size), coordinate(size)};
            const IntPoint2D to{coordinate(size), coordinate(size)};
            SCOPED_TRACE(std::to_string(from.x) + "," + std::to_string(from.y) + " to " +
                         std::to_string(to.x) + "," + std::to_string(to.y));
            RefMask expected(size, size);
            // The reference walks the whole line and drops the cells outside, while DrawStrokeLine
            // has to arrive at the same cells. A line clipped to the border first and then
            // restarted there would carry another error term and could differ.
            cut_test::ReferenceLine(expected, from.x, from.y, to.x, to.y);
            std::vector<uint16_t> cells(static_cast<size_t>(size * size), 0);
            DrawStrokeLine({cells.data(), size, size}, from, to);
            // ASSERT ends the test at the first line that differs, instead of filling the log with
            // thousands of masks.
            ASSERT_EQ(cells, expected.cells);
        }
    }
}

// These lines are too long to walk step by step: from kMin to kMax is 4294967295 steps, and that
// difference doesn't fit in 32 bits either. The expected cells are therefore listed by hand, and
// the test only ends in good time if the steps outside the mask are skipped.
TEST(CutMaskTest, StrokeLineFromFarOutsideWritesOnlyItsCellsInside)
{
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    struct Case {
        IntPoint2D from;
        IntPoint2D to;
        std::vector<int32_t> expected;  // cell indexes on a 16 x 16 mask
    };
    std::vector<int32_t> row5;
    std::vector<int32_t> diagonal;
    std::vector<int32_t> column3;
    for (int32_t i = 0; i < 16; ++i) {
        // Cell indexes are y x 16 + x: row 5 is 80..95, the diagonal is every 17th cell from 0 to
        // 255, and column 3 is 3, 19, up to 243.
        row5.push_back(5 * 16 + i);
        diagonal.push_back(i * 16 + i);
        column3.push_back(i * 16 + 3);
    }
    // The first two rows draw one line in both directions. The last two miss the mask, one far to
    // the left of it and one just to its right, and must write nothing at all.
    const Case cases[] = {
        {{kMin, 5}, {kMax, 5}, row5},
        {{kMax, 5}, {kMin, 5}, row5},
        {{-1000000000, -1000000000}, {1000000000, 1000000000}, diagonal},
        {{3, kMax}, {3, kMin}, column3},
        {{kMin, kMin}, {kMin, kMax}, {}},
        {{20, 0}, {40, 15}, {}},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> cells(256, 0);
        DrawStrokeLine({cells.data(), 16, 16}, c.from, c.to);
        std::vector<uint16_t> expected(256, 0);
        for (const int32_t index : c.expected) {
            expected[static_cast<size_t>(index)] = 100;
        }
        EXPECT_EQ(cells, expected) << c.from.x << "," << c.from.y;
    }
}

// Draws a closed outline of 100 cells through the corners, with horizontal,
// vertical and 45-degree edges only (written cell by cell here).
void DrawOutline(RefMask& mask, const std::vector<std::array<int32_t, 2>>& corners)
{
    for (size_t i = 0; i < corners.size(); ++i) {
        // The index wraps round, so the last corner is joined to the first and the outline is
        // closed. Corners are written twice, which does no harm.
        const auto& a = corners[i];
        const auto& b = corners[(i + 1) % corners.size()];
        // Each step moves by sx and sy together, so an edge must be straight or at 45 degrees. One
        // from (0, 0) to (4, 2) would take 4 steps and end at (4, 4) instead.
        const int32_t steps = std::max(std::abs(b[0] - a[0]), std::abs(b[1] - a[1]));
        // The difference of the two comparisons is the sign of the distance: 1, 0 or -1. A 0 keeps
        // that coordinate fixed on a straight edge.
        const int32_t sx = (b[0] > a[0]) - (b[0] < a[0]);
        const int32_t sy = (b[1] > a[1]) - (b[1] < a[1]);
        for (int32_t s = 0; s <= steps; ++s) {
            mask.At(a[0] + sx * s, a[1] + sy * s) = 100;
        }
    }
}

std::vector<uint16_t> Filled(const RefMask& outline, const StrokeBox& box, ContourCut cut)
{
    // The fill works on a copy, so one outline can be used for both cuts and then for the
    // reference.
    std::vector<uint16_t> cells = outline.cells;
    FillContour({cells.data(), outline.width, outline.height}, box, cut);
    return cells;
}

// Checks the fill twice: against a formula that was worked out without any scan, and against the
// step-by-step reference, which also compares the marks left outside the shape.
TEST(CutMaskTest, ContourFillCutsRectangleDiamondAndConcaveL)
{
    // Each shape's inside as a closed form: the fill bounds L <= x < R,
    // T <= y < Bm start at the first outline cells the scans meet and end at
    // the last, so the right-most column and bottom row stay 100 (tool 60) and
    // a notch the scans reach from outside is not inside.
    struct Case {
        // The box is the one a stroke along the corners would give, and inBounds is a plain
        // function pointer, so its lambdas can't capture anything.
        const char* name;
        int32_t size;
        std::vector<std::array<int32_t, 2>> corners;
        StrokeBox box;
        bool (*inBounds)(int32_t x, int32_t y);  // inside L..R-1, T..Bm-1 and not marked
    };
    const Case cases[] = {
        {"rectangle",
         16,
         {{3, 4}, {12, 4}, {12, 10}, {3, 10}},
         {3, 12, 4, 10},
         [](int32_t x, int32_t y) { return x >= 3 && x < 12 && y >= 4 && y < 10; }},
        {"diamond",
         16,
         {{8, 3}, {13, 8}, {8, 13}, {3, 8}},
         {3, 13, 3, 13},
         [](int32_t x, int32_t y) {
             // A distance of at most 5 from (8, 8) is the diamond with its outline. The two extra
             // limits take off the tips (13, 8) and (8, 13), which lie on the right and bottom
             // bounds.
             return std::abs(x - 8) + std::abs(y - 8) <= 5 && x < 13 && y < 13;
         }},
        {"concave L",
         16,
         {{2, 2}, {7, 2}, {7, 8}, {13, 8}, {13, 13}, {2, 13}},
         {2, 13, 2, 13},
         [](int32_t x, int32_t y) {
             // The L is its bounding square without the notch at the top right. The outline cells
             // at x = 7 and y = 8 that border the notch still belong to the shape.
             return x >= 2 && x < 13 && y >= 2 && y < 13 && !(x >= 8 && y < 8);
         }},
        {"rectangle on 32",
         32,
         {{1, 1}, {30, 1}, {30, 29}, {1, 29}},
         {1, 30, 1, 29},
         [](int32_t x, int32_t y) { return x >= 1 && x < 30 && y >= 1 && y < 29; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefMask outline(c.size, c.size);
        DrawOutline(outline, c.corners);
        const std::vector<uint16_t> inside = Filled(outline, c.box, ContourCut::Inside);
        const std::vector<uint16_t> outside = Filled(outline, c.box, ContourCut::Outside);
        for (int32_t y = 0; y < c.size; ++y) {
            for (int32_t x = 0; x < c.size; ++x) {
                const size_t index = static_cast<size_t>(y * c.size + x);
                const bool within = c.inBounds(x, y);
                SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
                // Outline cells within the bounds count as inside. In the rectangle, (3, 4)
                // becomes 1 under the inside cut and stays 100 under the outside cut.
                if (within) {
                    EXPECT_EQ(inside[index], 1);
                    EXPECT_EQ(outside[index], 100);
                } else {
                    // Only "not cut" can be said here: the cell may hold 0, the outline's 100 or a
                    // mark of the scans or the growth.
                    EXPECT_NE(inside[index], 1);
                    EXPECT_EQ(outside[index], 1);
                }
                // For the rectangle this is column 12 and row 10. The inside cut leaves them at
                // 100, while the outside cut has already been checked to turn them into 1.
                if (outline.cells[index] == 100 && !within) {
                    EXPECT_EQ(inside[index], 100);  // the outline outside the bounds is kept
                }
            }
        }
        // Both also equal the step-by-step fill.
        RefMask reference = outline;
        cut_test::ReferenceContourFill(reference, c.box.minX, c.box.maxX, c.box.minY, c.box.maxY,
                                       true);
        EXPECT_EQ(inside, reference.cells);
        reference = outline;
        cut_test::ReferenceContourFill(reference, c.box.minX, c.box.maxX, c.box.minY, c.box.maxY,
                                       false);
        EXPECT_EQ(outside, reference.cells);
    }
}

// The top scan comes down the slot and marks x = 5 from y = 2 to 10, but the roof at y = 6 and the
// walls stop every scan before the pocket. Only the growth can enter it, from column 5 to the
// right.
TEST(CutMaskTest, GrowthReachesAPocketNoScanSees)
{
    // A square with a hooked slot: the slot opens at the top (x = 5), runs down
    // to y = 10, then right under a roof to x = 11; the cells under the roof
    // (x 7..10, y 7..9) are outside the contour but no straight scan reaches them.
    RefMask outline(16, 16);
    DrawOutline(
        outline,
        {{{2, 2}, {4, 2}, {4, 11}, {12, 11}, {12, 6}, {6, 6}, {6, 2}, {13, 2}, {13, 13}, {2, 13}}});
    const StrokeBox box{2, 13, 2, 13};
    const std::vector<uint16_t> inside = Filled(outline, box, ContourCut::Inside);
    for (int32_t y = 7; y <= 10; ++y) {
        for (int32_t x = 7; x <= 11; ++x) {
            // The inside cut changes only cells holding 0 or 100, so the growth's mark 30 is still
            // there after the cut and proves which step reached the cell.
            EXPECT_EQ(inside[static_cast<size_t>(y * 16 + x)], 30) << x << "," << y;
        }
    }
    RefMask reference = outline;
    cut_test::ReferenceContourFill(reference, 2, 13, 2, 13, true);
    EXPECT_EQ(inside, reference.cells);
}

// Random corners give crossing edges, thin spikes and boxes of one row or column, shapes that are
// hard to write down by hand.
TEST(CutMaskTest, ContourFillEqualsTheStepByStepFillOnRandomOutlines)
{
    std::mt19937 random(13);
    for (const int32_t size : {16, 32}) {
        for (int trial = 0; trial < 600; ++trial) {
            RefMask outline(size, size);
            // 3 to 7 corners. They may repeat or lie on one line, and the two fills have to agree
            // on such shapes too.
            const int corners = 3 + static_cast<int>(random() % 5);
            // The limits start beyond both ends of the mask, so the first corner replaces all
            // four.
            int32_t minX = size;
            int32_t maxX = -1;
            int32_t minY = size;
            int32_t maxY = -1;
            std::vector<std::array<int32_t, 2>> points;
            for (int i = 0; i < corners; ++i) {
                const int32_t x = static_cast<int32_t>(random() % static_cast<uint32_t>(size));
                const int32_t y = static_cast<int32_t>(random() % static_cast<uint32_t>(size));
                points.push_back({x, y});
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
            for (size_t i = 0; i < points.size(); ++i) {
                const auto& a = points[i];
                const auto& b = points[(i + 1) % points.size()];
                // The outline is drawn with the reference line and not with the engine's, so a
                // failure here points to the fill alone.
                cut_test::ReferenceLine(outline, a[0], a[1], b[0], b[1]);
            }
            // Leftovers of an earlier cut (stroke without a new start) spread too.
            if (trial % 4 == 0) {
                for (int i = 0; i < 6; ++i) {
                    // The cells are picked from the whole mask. A 1 that lands on the outline
                    // opens a gap through which the growth can enter the shape, and one inside the
                    // shape spreads from there; both fills must do this alike.
                    outline.At(random() % static_cast<uint32_t>(size),
                               random() % static_cast<uint32_t>(size)) = 1;
                }
            }
            const StrokeBox box{minX, maxX, minY, maxY};
            for (const bool insideCut : {true, false}) {
                SCOPED_TRACE("size " + std::to_string(size) + " trial " + std::to_string(trial) +
                             (insideCut ? " inside" : " outside"));
                RefMask reference = outline;
                cut_test::ReferenceContourFill(reference, minX, maxX, minY, maxY, insideCut);
                // Compares every cell, the marks 10, 20 and 30 included. Two fills that cut alike
                // but mark differently would therefore fail.
                ASSERT_EQ(
                    Filled(outline, box, insideCut ? ContourCut::Inside : ContourCut::Outside),
                    reference.cells);
            }
        }
    }
}

TEST(CutMaskTest, ContourStrokesClipLineAndBoxToTheMask)
{
    // Through the tool: the mask is the end cell and the closing line from
    // the (maybe far-off) start, then the fill over the box clipped to the mask.
    struct Case {
        uint16_t tool;
        std::vector<std::array<int32_t, 2>> points;  // start, track..., end
    };
    // The first shape lies inside the mask, drawn with both tools. The next goes beyond it on all
    // sides, then comes a start a million cells away, and the last has no tracked point, so its
    // contour is only the closing line.
    const Case cases[] = {
        {60, {{2, 2}, {13, 3}, {12, 12}, {3, 13}}},
        {61, {{2, 2}, {13, 3}, {12, 12}, {3, 13}}},
        {60, {{-30, 4}, {40, -9}, {20, 40}, {14, 9}}},
        {61, {{-30, 4}, {40, -9}, {20, 40}, {14, 9}}},
        {60, {{1000000, 800000}, {0, 0}, {7, 15}}},
        {61, {{15, 0}, {0, 15}}},
    };
    const Channels channels(16, 14);
    for (const Case& c : cases) {
        SCOPED_TRACE("tool " + std::to_string(c.tool) + " from " + std::to_string(c.points[0][0]) +
                     "," + std::to_string(c.points[0][1]));
        CutMask cut;
        ASSERT_EQ(Attach(cut, channels, 16, 16), ERR_OK);
        ASSERT_EQ(cut.SetToolMode(c.tool), ERR_OK);
        const auto& start = c.points.front();
        const auto& end = c.points.back();
        ASSERT_EQ(cut.BeginStroke(1.0, 1.0, start[0], start[1]), ERR_OK);
        int32_t minX = start[0];
        int32_t maxX = start[0];
        int32_t minY = start[1];
        int32_t maxY = start[1];
        for (size_t i = 1; i < c.points.size(); ++i) {
            // The last point goes to EndStroke instead of TrackPoint, but it widens the box like
            // the others.
            if (i + 1 < c.points.size()) {
                ASSERT_EQ(cut.TrackPoint(c.points[i][0], c.points[i][1]), ERR_OK);
            }
            minX = std::min(minX, c.points[i][0]);
            maxX = std::max(maxX, c.points[i][0]);
            minY = std::min(minY, c.points[i][1]);
            maxY = std::max(maxY, c.points[i][1]);
        }
        ASSERT_EQ(cut.EndStroke(end[0], end[1], {}), ERR_OK);
        // At zoom 1 a point scales to trunc(v + 0.5): negative values move up by one.
        const auto cell = [](int32_t v) { return static_cast<int32_t>(std::trunc(v + 0.5)); };
        RefMask expected(16, 16);
        // The same steps as in the tool: end cell, closing line from start to end, then the fill.
        // The line has to run in that direction, because the other one can choose different cells.
        expected.At(end[0], end[1]) = 100;
        cut_test::ReferenceLine(expected, cell(start[0]), cell(start[1]), end[0], end[1]);
        // Only the minima go through the cell function. The maxima in these cases are not
        // negative, and at zoom 1 such values scale to themselves. In the third case the box
        // -30..40 by -9..40 becomes 0..15 by 0..15.
        cut_test::ReferenceContourFill(expected, std::max(cell(minX), 0), std::min(maxX, 15),
                                       std::max(cell(minY), 0), std::min(maxY, 15), c.tool == 60);
        EXPECT_EQ(MaskCells(cut), expected.cells);
    }
}

TEST(CutMaskTest, BoxToolsClipAFarOffBoxToTheMask)
{
    struct Case {
        uint16_t tool;
        // After scaling and clipping the box covers all 16 columns, so both rules depend on y
        // alone and leave x unnamed.
        bool (*cut)(int32_t x, int32_t y);
    };
    // Start (-5, -5), track (40, 3), end (6, 8): the box x -5..40, y -5..8.
    const Case cases[] = {
        {62, [](int32_t, int32_t y) { return y <= 8; }},
        {63, [](int32_t, int32_t y) { return y > 8; }},
    };
    const Channels channels(16, 15);
    for (const Case& c : cases) {
        CutMask cut;
        ASSERT_EQ(Attach(cut, channels, 16, 16), ERR_OK);
        ASSERT_EQ(cut.SetToolMode(c.tool), ERR_OK);
        ASSERT_EQ(cut.BeginStroke(1.0, 1.0, -5, -5), ERR_OK);
        ASSERT_EQ(cut.TrackPoint(40, 3), ERR_OK);
        ASSERT_EQ(cut.EndStroke(6, 8, {}), ERR_OK);
        RefMask expected(16, 16);
        for (int32_t y = 0; y < 16; ++y) {
            for (int32_t x = 0; x < 16; ++x) {
                // The end cell (6, 8) lies in the box, so its 100 doesn't remain: the inside tool
                // turns it into 1 and the outside tool into 0.
                expected.At(x, y) = c.cut(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(MaskCells(cut), expected.cells) << "tool " << c.tool;
    }
}

TEST(CutMaskTest, CallerMaskReplacesTheWholeMaskAndNoToolRuns)
{
    const Channels channels(16, 16);
    std::vector<uint16_t> caller(32 * 32);
    for (size_t i = 0; i < caller.size(); ++i) {
        // Since 101 is prime, any 101 cells in a row hold each value from 0 to 100 once. The mask
        // must come back exactly like this, so a tool that reduced the caller's cells to 0 and 1
        // would fail.
        caller[i] = static_cast<uint16_t>(i * 7919 % 101);
    }
    for (const uint16_t tool : {60, 61, 62, 63, 64, 65}) {
        CutMask cut;
        ASSERT_EQ(Attach(cut, channels, 32, 32), ERR_OK);
        ASSERT_EQ(cut.SetToolMode(tool), ERR_OK);
        ASSERT_EQ(cut.BeginStroke(1.0, 1.0, 3, 3), ERR_OK);
        // An end outside the mask is no refusal here: no end cell is drawn.
        ASSERT_EQ(cut.EndStroke(40, -2, caller), ERR_OK) << tool;
        EXPECT_EQ(MaskCells(cut), caller) << tool;
        EXPECT_TRUE(cut.GetUndoAvailable());
    }
}

// Which copy GetImages shows, told apart by content.
enum class View { Sources, BeforeCut, Cut };

// Attaches and makes two cuts, each rendered: the first zeroes bytes 20..29 of
// every channel (the before-cut state), the second bytes 0..9 (the cut state).
void AttachAndCutTwice(CutMask& cut, const Channels& channels, uint16_t code)
{
    ASSERT_EQ(Attach(cut, channels, 16, 16, code), ERR_OK);
    // The order matters: what is shown when a stroke ends becomes the state that undo returns to.
    // The first erase has to come before the second stroke, so that undo shows bytes 20..29
    // cleared and 0..9 still intact.
    ASSERT_EQ(OnePointStroke(cut, CUT_TOOL_BOX_INSIDE, 4, 4), ERR_OK);
    EraseShown(cut, 20, 10);
    ASSERT_EQ(OnePointStroke(cut, CUT_TOOL_BOX_INSIDE, 5, 5), ERR_OK);
    EraseShown(cut, 0, 10);
}

// The history is one step deep. An undo, redo or show-original that has nowhere to go still
// answers ERR_OK and leaves the flags and the shown copy alone.
TEST(CutMaskTest, HistoryMovesBetweenCutBeforeCutAndSources)
{
    // After two rendered cuts, each operation in turn, with the flags and the
    // shown copy expected after it.
    enum class Op { Undo, Redo, ShowOriginal };
    // The three flags and the view are the state after the operation, not before it.
    struct Step {
        Op op;
        bool undo;
        bool redo;
        bool sourceShown;
        View view;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // ShowOriginal leaves the undo flag as it was and turns redo on, so a redo always leads back
    // to the cut. The last case shows that an undo with nothing left to undo doesn't leave the
    // source view.
    const Case cases[] = {
        {"undo, undo again, redo, redo again",
         {{Op::Undo, false, true, false, View::BeforeCut},
          {Op::Undo, false, true, false, View::BeforeCut},
          {Op::Redo, true, false, false, View::Cut},
          {Op::Redo, true, false, false, View::Cut}}},
        {"redo without undo", {{Op::Redo, true, false, false, View::Cut}}},
        {"original, again, redo",
         {{Op::ShowOriginal, true, true, true, View::Sources},
          {Op::ShowOriginal, true, true, true, View::Sources},
          {Op::Redo, true, false, false, View::Cut}}},
        {"undo, original, undo",
         {{Op::Undo, false, true, false, View::BeforeCut},
          {Op::ShowOriginal, false, true, true, View::Sources},
          {Op::Undo, false, true, true, View::Sources}}},
    };
    const Channels channels(64, 17);
    for (const uint16_t code : {uint16_t{50}, kThreeChannelCode}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", code " + std::to_string(code));
            CutMask cut;
            AttachAndCutTwice(cut, channels, code);
            // Channel 1 is compared because it exists under both codes. The cut state carries both
            // erased ranges, since the second erase was made on top of the first.
            const std::vector<uint8_t> beforeCut = Erased(channels.bytes[1], 20, 10);
            const std::vector<uint8_t> cutBytes = Erased(beforeCut, 0, 10);
            for (const Step& step : c.steps) {
                // The conditional picks one call, so only the step's own operation runs on the
                // tool.
                const uint32_t result = step.op == Op::Undo   ? cut.Undo()
                                        : step.op == Op::Redo ? cut.Redo()
                                                              : cut.ShowOriginal();
                ASSERT_EQ(result, ERR_OK);
                EXPECT_EQ(cut.GetUndoAvailable(), step.undo);
                EXPECT_EQ(cut.GetRedoAvailable(), step.redo);
                EXPECT_EQ(cut.GetSourceShown(), step.sourceShown);
                const std::vector<uint8_t>& expected = step.view == View::Sources
                                                           ? channels.bytes[1]
                                                       : step.view == View::BeforeCut ? beforeCut
                                                                                      : cutBytes;
                EXPECT_EQ(Shown(cut, 1), expected);
            }
        }
    }
}

// A stroke without a render after it changes no byte, so what is shown afterwards is exactly the
// state that the stroke took over.
TEST(CutMaskTest, NewStrokeContinuesFromTheShownState)
{
    struct Case {
        const char* name;
        uint32_t (CutMask::*op)();
        View continuesFrom;
    };
    const Case cases[] = {
        {"after undo", &CutMask::Undo, View::BeforeCut},
        {"after show original", &CutMask::ShowOriginal, View::Sources},
        {"after redo", &CutMask::Redo, View::Cut},
    };
    const Channels channels(64, 18);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutMask cut;
        AttachAndCutTwice(cut, channels, kThreeChannelCode);
        if (c.op == &CutMask::Redo) {
            // Without this undo the tool would already show the cut, and the redo would have
            // nothing to do.
            ASSERT_EQ(cut.Undo(), ERR_OK);
        }
        ASSERT_EQ((cut.*c.op)(), ERR_OK);
        ASSERT_EQ(cut.BeginStroke(1.0, 1.0, 6, 6), ERR_OK);
        ASSERT_EQ(cut.EndStroke(6, 6, {}), ERR_OK);
        for (size_t channel = 0; channel < 3; ++channel) {
            std::vector<uint8_t> expected = channels.bytes[channel];
            // Bytes 20..29 are missing in both cut states and 0..9 only in the last one. From the
            // sources neither range is missing, so both earlier cuts are gone.
            if (c.continuesFrom != View::Sources) {
                expected = Erased(expected, 20, 10);
            }
            if (c.continuesFrom == View::Cut) {
                expected = Erased(expected, 0, 10);
            }
            EXPECT_EQ(Shown(cut, channel), expected) << "channel " << channel;
        }
        EXPECT_TRUE(cut.GetUndoAvailable());
        // The new stroke drops the redo step and leaves the source view, so from here on the shown
        // copies are the tool's own again and may be written.
        EXPECT_FALSE(cut.GetRedoAvailable());
        EXPECT_FALSE(cut.GetSourceShown());
    }
}

TEST(CutMaskTest, TwoChannelCodeNeverReadsTheThirdSource)
{
    const Channels channels(32, 19);
    CutMask cut;
    // An empty third source is accepted here, whereas codes 51 and 52 answer ERR_NULL_OBJECT for
    // it.
    ASSERT_EQ(cut.AttachImages(channels.bytes[0], channels.bytes[1], {}, 32, 16, 16, 50), ERR_OK);
    const uint8_t sentinel = 0;
    const uint8_t* current1 = nullptr;
    const uint8_t* current2 = nullptr;
    // Starts at a real address instead of null, so the test can see that GetImages doesn't touch
    // the third pointer at all, not even to set it to null.
    const uint8_t* current3 = &sentinel;
    ASSERT_EQ(cut.GetImages(current1, current2, current3), ERR_OK);
    EXPECT_EQ(current3, &sentinel);
    EXPECT_EQ(std::vector<uint8_t>(current1, current1 + 32), channels.bytes[0]);
    EXPECT_EQ(std::vector<uint8_t>(current2, current2 + 32), channels.bytes[1]);
    // The shown copies are the tool's own, not the caller's buffers.
    EXPECT_NE(current1, channels.bytes[0].data());
    ASSERT_EQ(cut.ShowOriginal(), ERR_OK);
    ASSERT_EQ(cut.GetImages(current1, current2, current3), ERR_OK);
    // Now the addresses themselves are the caller's, not just equal bytes, so the source buffers
    // must stay alive for as long as the tool may show them.
    EXPECT_EQ(current1, channels.bytes[0].data());
    EXPECT_EQ(current2, channels.bytes[1].data());
    EXPECT_EQ(current3, &sentinel);
}

TEST(CutMaskTest, ClearMaskZeroesEveryCell)
{
    const Channels channels(16, 20);
    CutMask cut;
    cut.ClearMask();  // nothing attached: nothing to clear
    ASSERT_EQ(Attach(cut, channels, 32, 16), ERR_OK);
    // Leaves 511 cells at 1 and only (3, 3) at 0, so the clearing has something to do almost
    // everywhere.
    ASSERT_EQ(OnePointStroke(cut, CUT_TOOL_BOX_OUTSIDE, 3, 3), ERR_OK);
    cut.ClearMask();
    EXPECT_EQ(MaskCells(cut), std::vector<uint16_t>(32 * 16, 0));
}

// ---- Refusals: each answers its code and changes nothing ----

TEST(CutMaskTest, EveryOperationBeforeAttachAnswers1108)
{
    // 256 cells is the right size for the 16 x 16 mask attached below, so a refusal can't be put
    // down to a wrong mask size.
    const std::vector<uint16_t> caller(256, 1);
    struct Case {
        const char* name;
        // Each lambda captures nothing and so converts to a plain function pointer. Only the case
        // with a mask uses the second argument.
        uint32_t (*call)(CutMask&, std::span<const uint16_t>);
    };
    const Case cases[] = {
        {"BeginStroke",
         [](CutMask& c, std::span<const uint16_t>) { return c.BeginStroke(1.0, 1.0, 2, 2); }},
        {"TrackPoint", [](CutMask& c, std::span<const uint16_t>) { return c.TrackPoint(3, 3); }},
        {"EndStroke", [](CutMask& c, std::span<const uint16_t>) { return c.EndStroke(4, 4, {}); }},
        {"EndStroke with a mask",
         [](CutMask& c, std::span<const uint16_t> m) { return c.EndStroke(4, 4, m); }},
        {"Undo", [](CutMask& c, std::span<const uint16_t>) { return c.Undo(); }},
        {"Redo", [](CutMask& c, std::span<const uint16_t>) { return c.Redo(); }},
        {"ShowOriginal", [](CutMask& c, std::span<const uint16_t>) { return c.ShowOriginal(); }},
        {"GetImages",
         [](CutMask& c, std::span<const uint16_t>) {
             const uint8_t* a = nullptr;
             const uint8_t* b = nullptr;
             const uint8_t* d = nullptr;
             return c.GetImages(a, b, d);
         }},
        {"GetWritableImages",
         [](CutMask& c, std::span<const uint16_t>) {
             uint8_t* a = nullptr;
             uint8_t* b = nullptr;
             uint8_t* d = nullptr;
             return c.GetWritableImages(a, b, d);
         }},
    };
    const Channels channels(16, 21);
    for (const bool released : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (released ? " after Release" : " never attached"));
            CutMask cut;
            if (released) {
                ASSERT_EQ(Attach(cut, channels, 16, 16), ERR_OK);
                // Leaves 4 as start, current point and box limit, so the checks below can tell
                // values that were kept from ones that were reset.
                ASSERT_EQ(OnePointStroke(cut, CUT_TOOL_BOX_INSIDE, 4, 4), ERR_OK);
                cut.Release();
            }
            EXPECT_EQ(c.call(cut, caller), ERR_NULL_OBJECT);
            EXPECT_EQ(cut.GetMask(), nullptr);
            EXPECT_FALSE(cut.GetUndoAvailable());
            EXPECT_FALSE(cut.GetRedoAvailable());
            // Release drops the mask and the history but keeps the points and the box of the last
            // stroke. The refused calls with 2, 3 and 4 must not change them either: start stays
            // 4, not 2.
            EXPECT_EQ(cut.StrokeStart().x, released ? 4 : 0);
            EXPECT_EQ(cut.CurrentPoint().x, released ? 4 : 0);
            EXPECT_EQ(cut.StrokeBounds().maxX, released ? 4 : 0);
            // Calling this without a mask must do nothing, after a release as well as before the
            // first attach.
            cut.ClearMask();
        }
    }
    // A released tool attaches again.
    CutMask cut;
    ASSERT_EQ(Attach(cut, channels, 16, 16), ERR_OK);
    cut.Release();
    ASSERT_EQ(Attach(cut, channels, 16, 16), ERR_OK);
    EXPECT_EQ(MaskCells(cut), std::vector<uint16_t>(256, 0));
    EXPECT_EQ(Shown(cut, 2), channels.bytes[2]);
}

TEST(CutMaskTest, BadZoomOrUnrepresentablePointAnswers1111AndChangesNothing)
{
    struct Case {
        double zoomX;
        double zoomY;
        int32_t x;
        int32_t y;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each row spoils one axis only, so a tool that stored x before checking y would be caught.
    // NaN compares false with everything, so a test for zoom <= 0 alone lets it through. The last
    // two zooms are valid, but 1e9 x 10 and 1e12 x -5 don't fit in 32 bits.
    const Case cases[] = {
        {0.0, 1.0, 3, 3},  {1.0, 0.0, 3, 3},  {-0.0, 1.0, 3, 3},  {-1.0, 1.0, 3, 3},
        {1.0, -2.5, 3, 3}, {nan, 1.0, 3, 3},  {1.0, nan, 3, 3},   {inf, 1.0, 3, 3},
        {1.0, -inf, 3, 3}, {1e9, 1.0, 10, 3}, {1.0, 1e12, 3, -5},
    };
    const Channels channels(16, 22);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.zoomX) + " x " + std::to_string(c.zoomY));
        CutMask cut;
        ASSERT_EQ(Attach(cut, channels, 16, 16), ERR_OK);
        // A good stroke first, so that there is a mask, a start point, a zoom and an undo step
        // that the refused start could damage.
        ASSERT_EQ(OnePointStroke(cut, CUT_TOOL_BOX_INSIDE, 7, 8), ERR_OK);
        const std::vector<uint16_t> before = MaskCells(cut);
        EXPECT_EQ(cut.BeginStroke(c.zoomX, c.zoomY, c.x, c.y), ERR_OUT_OF_RANGE);
        EXPECT_EQ(MaskCells(cut), before);
        // The refused start at x = 3 or 10 must not replace the 7 of the last good stroke.
        EXPECT_EQ(cut.StrokeStart().x, 7);
        EXPECT_EQ(cut.StrokeStart().y, 8);
        EXPECT_TRUE(cut.GetUndoAvailable());
        // The zoom of the last good stroke stays: a point still scales by 1.
        ASSERT_EQ(cut.TrackPoint(9, 9), ERR_OK);
        EXPECT_EQ(cut.CurrentPoint().x, 9);
    }
    // A good zoom whose scaled track or end point leaves 32 bits.
    CutMask cut;
    ASSERT_EQ(Attach(cut, channels, 16, 16), ERR_OK);
    ASSERT_EQ(cut.SetToolMode(CUT_TOOL_BOX_INSIDE), ERR_OK);
    // The start itself is fine, since 0 scales to 0. Then 3000 x 1e6 = 3e9 lies above the 32-bit
    // maximum of 2147483647, and -3000 gives -3e9, below the minimum.
    ASSERT_EQ(cut.BeginStroke(1e6, 1e6, 0, 0), ERR_OK);
    EXPECT_EQ(cut.TrackPoint(3000, 1), ERR_OUT_OF_RANGE);
    EXPECT_EQ(cut.EndStroke(-3000, 0, {}), ERR_OUT_OF_RANGE);
    EXPECT_EQ(cut.StrokeBounds().maxX, 0);
    // A point that can't be represented isn't stored and doesn't widen the box. That differs from
    // an end that is merely outside the mask, which is stored although it is refused.
    EXPECT_EQ(cut.StrokeEnd().x, 0);
    EXPECT_FALSE(cut.GetUndoAvailable());
    EXPECT_EQ(MaskCells(cut), std::vector<uint16_t>(256, 0));
}

TEST(CutMaskTest, EndOutsideTheMaskAnswers1111AndKeepsFlagsMaskAndCopies)
{
    struct Case {
        int32_t x;
        int32_t y;
    };
    // At zoom 1, -1 scales to trunc(-0.5) = 0, inside; -2 to -1, outside.
    const Case ends[] = {{-2, 5}, {16, 5}, {5, -2}, {5, 16}, {-40, 100}};
    const Channels channels(64, 23);
    for (const Case& end : ends) {
        SCOPED_TRACE(std::to_string(end.x) + "," + std::to_string(end.y));
        CutMask cut;
        ASSERT_EQ(Attach(cut, channels, 16, 16), ERR_OK);
        // First stroke and attach: nothing to undo, and the refused end does
        // not make the attach-time backups undoable.
        ASSERT_EQ(cut.SetToolMode(CUT_TOOL_BOX_INSIDE), ERR_OK);
        ASSERT_EQ(cut.BeginStroke(1.0, 1.0, 5, 5), ERR_OK);
        // The start was accepted, so only the end is refused. It sets no undo step and draws
        // nothing, and the mask stays all 0.
        EXPECT_EQ(cut.EndStroke(end.x, end.y, {}), ERR_OUT_OF_RANGE);
        EXPECT_FALSE(cut.GetUndoAvailable());
        EXPECT_FALSE(cut.GetRedoAvailable());
        // For a negative whole number, cutting off v + 0.5 toward zero gives v + 1: -2 becomes -1
        // and -40 becomes -39.
        const int32_t endX = end.x < 0 ? end.x + 1 : end.x;
        EXPECT_EQ(cut.StrokeEnd().x, endX);
        EXPECT_EQ(cut.StrokeEnd().y, end.y < 0 ? end.y + 1 : end.y);
        // The refused end still widens the box. For the end (-40, 100) the box reaches from x =
        // -39 to y = 100.
        EXPECT_EQ(cut.StrokeBounds().minX, std::min(5, endX));
        EXPECT_EQ(cut.StrokeBounds().maxY, std::max(5, end.y));
        EXPECT_EQ(MaskCells(cut), std::vector<uint16_t>(256, 0));
        // With nothing to undo the call still answers ERR_OK, and the shown bytes remain those of
        // the source.
        ASSERT_EQ(cut.Undo(), ERR_OK);
        EXPECT_EQ(Shown(cut, 0), channels.bytes[0]);
        // After a cut and its undo, a refused end keeps undo off and redo on.
        ASSERT_EQ(OnePointStroke(cut, CUT_TOOL_BOX_INSIDE, 3, 3), ERR_OK);
        EraseShown(cut, 0, 4);
        ASSERT_EQ(cut.Undo(), ERR_OK);
        // BeginStroke alone must not touch the history either: only a stroke end that is accepted
        // saves a new before-cut state and drops the redo step.
        ASSERT_EQ(cut.BeginStroke(1.0, 1.0, 5, 5), ERR_OK);
        EXPECT_EQ(cut.EndStroke(end.x, end.y, {}), ERR_OUT_OF_RANGE);
        EXPECT_FALSE(cut.GetUndoAvailable());
        EXPECT_TRUE(cut.GetRedoAvailable());
        EXPECT_EQ(Shown(cut, 0), channels.bytes[0]);
    }
}

TEST(CutMaskTest, CallerMaskOfAnotherSizeAnswers1110)
{
    const Channels channels(16, 24);
    CutMask cut;
    ASSERT_EQ(Attach(cut, channels, 16, 16), ERR_OK);
    ASSERT_EQ(OnePointStroke(cut, CUT_TOOL_BOX_INSIDE, 2, 2), ERR_OK);
    // The undo turns the flags to undo off and redo on, the opposite of what an accepted stroke
    // leaves, so a refused call that still touched them would show.
    ASSERT_EQ(cut.Undo(), ERR_OK);
    const std::vector<uint16_t> before = MaskCells(cut);
    // One cell too few, one too many and far too few. An empty mask is not in the list because it
    // means that no mask was given.
    for (const size_t size : {size_t{255}, size_t{257}, size_t{1}}) {
        const std::vector<uint16_t> caller(size, 1);
        EXPECT_EQ(cut.EndStroke(4, 4, caller), ERR_BAD_SIZE) << size;
        EXPECT_EQ(MaskCells(cut), before);
        EXPECT_FALSE(cut.GetUndoAvailable());
        EXPECT_TRUE(cut.GetRedoAvailable());
        // Still 2 and not 4: the size is checked before the end point is stored, unlike the end
        // outside the mask.
        EXPECT_EQ(cut.StrokeEnd().x, 2);
    }
}

TEST(CutMaskTest, RefusedAttachLeavesTheToolAsItWas)
{
    const Channels first(64, 25);
    const Channels second(64, 26);
    // One byte short of the 64 that the cases ask for.
    const std::vector<uint8_t> shortSource(63, 1);
    struct Case {
        const char* name;
        std::span<const uint8_t> source1;
        std::span<const uint8_t> source2;
        std::span<const uint8_t> source3;
        uint32_t byteSize;
        int32_t width;
        int32_t height;
        uint16_t code;
        uint32_t expected;
    };
    // Each row has one kind of error in otherwise good arguments. A missing source answers
    // ERR_NULL_OBJECT, while a source that is there but shorter than the byte size answers
    // ERR_BAD_SIZE, as do a size of 0 and a negative one.
    const Case cases[] = {
        {"no source 1", {}, second.bytes[1], second.bytes[2], 64, 16, 16, 52, ERR_NULL_OBJECT},
        {"no source 2", second.bytes[0], {}, second.bytes[2], 64, 16, 16, 52, ERR_NULL_OBJECT},
        {"no source 3", second.bytes[0], second.bytes[1], {}, 64, 16, 16, 51, ERR_NULL_OBJECT},
        {"no sources, code 50", {}, {}, {}, 64, 16, 16, 50, ERR_NULL_OBJECT},
        {"width 0", second.bytes[0], second.bytes[1], second.bytes[2], 64, 0, 16, 52, ERR_BAD_SIZE},
        {"height -3", second.bytes[0], second.bytes[1], second.bytes[2], 64, 16, -3, 52,
         ERR_BAD_SIZE},
        {"byte size 0", second.bytes[0], second.bytes[1], second.bytes[2], 0, 16, 16, 52,
         ERR_BAD_SIZE},
        {"short source 2", second.bytes[0], shortSource, second.bytes[2], 64, 16, 16, 52,
         ERR_BAD_SIZE},
        {"short source 3", second.bytes[0], second.bytes[1], shortSource, 64, 16, 16, 51,
         ERR_BAD_SIZE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutMask cut;
        ASSERT_EQ(Attach(cut, first, 16, 16), ERR_OK);
        // The outside tool leaves nearly all cells at 1 and the erase makes the copies differ from
        // the sources, so a mask or copy that was reset by the refused attach can't pass for the
        // old one.
        ASSERT_EQ(OnePointStroke(cut, CUT_TOOL_BOX_OUTSIDE, 6, 6), ERR_OK);
        EraseShown(cut, 0, 8);
        const std::vector<uint16_t> mask = MaskCells(cut);
        const std::vector<uint8_t> shown = Shown(cut, 2);
        EXPECT_EQ(cut.AttachImages(c.source1, c.source2, c.source3, c.byteSize, c.width, c.height,
                                   c.code),
                  c.expected);
        EXPECT_EQ(MaskCells(cut), mask);
        EXPECT_EQ(Shown(cut, 2), shown);
        // The cases with codes 50 and 51 must not leave their code behind.
        EXPECT_EQ(cut.ChannelCode(), kThreeChannelCode);
        EXPECT_TRUE(cut.GetUndoAvailable());
        // The before-cut copies have to survive too. The erase came after the stroke, so undo
        // brings back the untouched bytes of the first attach.
        ASSERT_EQ(cut.Undo(), ERR_OK);
        EXPECT_EQ(Shown(cut, 2), first.bytes[2]);
    }
    // A tool that was never attached must not end up with a mask after a refusal.
    CutMask never;
    EXPECT_EQ(never.AttachImages(first.bytes[0], first.bytes[1], first.bytes[2], 64, 0, 0, 52),
              ERR_BAD_SIZE);
    EXPECT_EQ(never.GetMask(), nullptr);
}

TEST(CutMaskTest, LargerAttachReallocatesAndEveryAttachClearsTheHistory)
{
    const Channels small(16 * 16, 27);
    const Channels large(32 * 32 * 3, 28);
    CutMask cut;
    ASSERT_EQ(Attach(cut, small, 16, 16, 51), ERR_OK);
    ASSERT_EQ(OnePointStroke(cut, CUT_TOOL_BOX_OUTSIDE, 6, 6), ERR_OK);
    // Turns redo on, so the checks after the next attach can see that it is switched off again.
    ASSERT_EQ(cut.Undo(), ERR_OK);
    ASSERT_EQ(Attach(cut, large, 32, 32), ERR_OK);
    EXPECT_FALSE(cut.GetUndoAvailable());
    EXPECT_FALSE(cut.GetRedoAvailable());
    EXPECT_FALSE(cut.GetSourceShown());
    EXPECT_EQ(cut.Width(), 32);
    EXPECT_EQ(cut.ByteSize(), 32u * 32u * 3u);
    EXPECT_EQ(MaskCells(cut), std::vector<uint16_t>(32 * 32, 0));
    for (size_t channel = 0; channel < 3; ++channel) {
        EXPECT_EQ(Shown(cut, channel), large.bytes[channel]);
    }
    // The whole larger mask and copies are in use: the far corner and the last bytes.
    ASSERT_EQ(OnePointStroke(cut, CUT_TOOL_BOX_INSIDE, 31, 31), ERR_OK);
    EXPECT_EQ(cut.GetMask()[32 * 32 - 1], 1);
    // The last five bytes, 3067 to 3071, lie far beyond the 256 bytes of the first attach.
    EraseShown(cut, large.bytes[0].size() - 5, 5);
    ASSERT_EQ(cut.Undo(), ERR_OK);
    EXPECT_EQ(Shown(cut, 2), large.bytes[2]);
    // Back to the small size, then the same size again: that keeps the mask.
    ASSERT_EQ(Attach(cut, small, 16, 16, 50), ERR_OK);
    // The byte size is that of the new attach, although the copies before it held 3072 bytes.
    EXPECT_EQ(cut.ByteSize(), 256u);
    EXPECT_EQ(MaskCells(cut), std::vector<uint16_t>(256, 0));
    EXPECT_EQ(Shown(cut, 0), small.bytes[0]);
    ASSERT_EQ(OnePointStroke(cut, CUT_TOOL_BOX_INSIDE, 2, 3), ERR_OK);
    const std::vector<uint16_t> drawn = MaskCells(cut);
    // Only a change of size gives an empty mask. Attaching 16 x 16 again keeps the drawn cells, so
    // a caller who wants an empty mask has to call ClearMask.
    ASSERT_EQ(Attach(cut, small, 16, 16, 50), ERR_OK);
    EXPECT_EQ(MaskCells(cut), drawn);
}

TEST(CutMaskTest, SourcesAreNeverHandedOutForWriting)
{
    const Channels channels(16, 29);
    CutMask cut;
    ASSERT_EQ(Attach(cut, channels, 16, 16), ERR_OK);
    ASSERT_EQ(cut.ShowOriginal(), ERR_OK);
    // The pointers start at a known address, so the test can see that the refused call leaves all
    // three as they were.
    uint8_t sentinel = 0;
    std::array<uint8_t*, 3> current = {&sentinel, &sentinel, &sentinel};
    EXPECT_EQ(cut.GetWritableImages(current[0], current[1], current[2]), ERR_ALREADY_EXISTS);
    EXPECT_EQ(current, (std::array<uint8_t*, 3>{&sentinel, &sentinel, &sentinel}));
    // Redo leads back from the source view to the tool's own copies even though no stroke was
    // made, and from then on writing is allowed.
    ASSERT_EQ(cut.Redo(), ERR_OK);
    EXPECT_EQ(cut.GetWritableImages(current[0], current[1], current[2]), ERR_OK);
    // The writable pointer must not be the caller's buffer, or a render would overwrite the source
    // that ShowOriginal relies on.
    EXPECT_NE(current[0], channels.bytes[0].data());
}

}  // namespace
}  // namespace quadrel
