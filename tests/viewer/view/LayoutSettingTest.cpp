// Tile counts and sizes of every grid of 1..6 columns by 1..4 rows, margins,
// and counts out of range.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "viewer/view/TLayoutSetting.h"

namespace quadrel {
namespace {

TEST(LayoutSettingTest, TileSizeOfEveryGrid)
{
    // Cells are 800 div columns by 600 div rows (800, 400, 266, 200, 160, 133
    // by 600, 300, 200, 150); the tile takes the smaller side unless its
    // count is 1, 2, 6, 12 or 24, then 133 -> 128, 266 -> 256, > 540 -> 576.
    const int32_t expected[6][4] = {
        {576, 384, 200, 150},  // 1 column
        {384, 300, 256, 150},  // 2 columns
        {256, 256, 200, 192},  // 3 columns: 266 x 600 -> 256; 3 x 2 is six tiles
        {200, 200, 192, 150},  // 4 columns
        {160, 160, 160, 150},  // 5 columns
        {256, 192, 128, 128},  // 6 columns: six tiles of 256 in one row; 133 x 200 -> 128
    };
    for (int32_t columns = 1; columns <= 6; ++columns) {
        for (int32_t rows = 1; rows <= 4; ++rows) {
            SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
            TLayoutSetting layout;
            layout.SetColumnsAndRows(columns, rows);
            EXPECT_EQ(layout.TileCount(), columns * rows);
            EXPECT_EQ(layout.TileSize(), expected[columns - 1][rows - 1]);
        }
    }
}

// A grid fits when its cell leaves at least three pixels beside and below
// the image: the scale bar stands in the first column right of the image with
// its shadow one further (the centring margin (cell - size) div 2 must hold
// both), and its last tick may sit on the row below the image with its shadow
// under it. The five standard grids fit, and so do 3 x 1 (256 in 266 x 600)
// and 6 x 3 (128 in 133 x 200); the other grids fill or overfill a side.
TEST(LayoutSettingTest, GridsFitWhenTheCellHasRoomForTheScaleBar)
{
    const bool fits[6][4] = {
        {true, false, false, false},   // 1 column: 384 > 300; 200 = 200; 150 = 150
        {true, false, false, false},   // 2 columns: 300 = 300; 256 > 200; 150 = 150
        {true, true, false, false},    // 3 columns: 200 = 200; 192 > 150
        {false, false, true, false},   // 4 columns: 200 = 200 wide; 192 in 200 x 200
        {false, false, false, false},  // 5 columns: 160 = 160 wide; 150 = 150 high
        {false, false, true, true},    // 6 columns: 256, 192 > 133
    };
    for (int32_t columns = 1; columns <= 6; ++columns) {
        for (int32_t rows = 1; rows <= 4; ++rows) {
            SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
            EXPECT_EQ(TLayoutSetting::Fits(columns, rows), fits[columns - 1][rows - 1]);
            TLayoutSetting layout;
            layout.SetColumnsAndRows(columns, rows);
            EXPECT_EQ(TLayoutSetting::TileSizeFor(columns, rows), layout.TileSize());
        }
    }
    for (const auto& [columns, rows] : {std::array<int32_t, 2>{0, 1}, {7, 1}, {1, 0}, {1, 5}}) {
        EXPECT_FALSE(TLayoutSetting::Fits(columns, rows)) << columns << " x " << rows;
    }
    EXPECT_EQ(TLayoutSetting::FittingGrids(),
              (std::vector<TLayoutSetting::Grid>{
                  {1, 1}, {2, 1}, {3, 1}, {3, 2}, {4, 3}, {6, 3}, {6, 4}}));
}

TEST(LayoutSettingTest, MarginsCentreTheGrid)
{
    struct Case {
        int32_t columns;
        int32_t rows;
        int32_t cellWidth;
        int32_t cellHeight;
        int32_t leftMargin;
        int32_t top;
    };
    const Case cases[] = {
        {1, 1, 800, 600, 0, 36}, {3, 2, 266, 300, 1, 36}, {6, 4, 133, 150, 1, 36},
        {4, 3, 200, 200, 0, 36}, {5, 4, 160, 150, 0, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
        TLayoutSetting layout;
        layout.SetColumnsAndRows(c.columns, c.rows);
        EXPECT_EQ(layout.CellWidth(), c.cellWidth);
        EXPECT_EQ(layout.CellHeight(), c.cellHeight);
        EXPECT_EQ(layout.LeftMargin(), c.leftMargin);
        EXPECT_EQ(layout.Top(), c.top);
    }
}

TEST(LayoutSettingTest, CountsOutOfRangeAreIgnoredOneByOne)
{
    struct Case {
        int32_t columns;
        int32_t rows;
        int32_t keptColumns;
        int32_t keptRows;
        int32_t size;
    };
    // Each case starts from 3 x 2.
    const Case cases[] = {
        {7, 4, 3, 4, 192}, {0, 1, 3, 1, 256}, {-1, 5, 3, 2, 256},
        {6, 0, 6, 2, 192}, {1, 1, 1, 1, 576}, {2, -3, 2, 2, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
        TLayoutSetting layout;
        layout.SetColumnsAndRows(3, 2);
        int calls = 0;
        layout.OnChange = [&calls](TLayoutSetting&) { ++calls; };
        layout.SetColumnsAndRows(c.columns, c.rows);
        EXPECT_EQ(layout.Columns(), c.keptColumns);
        EXPECT_EQ(layout.Rows(), c.keptRows);
        EXPECT_EQ(layout.TileSize(), c.size);
        EXPECT_EQ(calls, 1);
    }
}

// The five grids the program offers: each cell holds its whole image with a
// free column or row on every side (the tile's frame and the scale bar's
// shadow), and the grid stays inside the area.
TEST(LayoutSettingTest, EveryStandardGridHoldsItsWholeImages)
{
    struct Case {
        int32_t columns;
        int32_t rows;
        int32_t size;
    };
    const Case cases[] = {{1, 1, 576}, {2, 1, 384}, {3, 2, 256}, {4, 3, 192}, {6, 4, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
        TLayoutSetting layout;
        layout.SetColumnsAndRows(c.columns, c.rows);
        EXPECT_EQ(layout.TileSize(), c.size);
        EXPECT_GE(layout.CellWidth(), c.size + 4);
        EXPECT_GE(layout.CellHeight(), c.size + 4);
        EXPECT_LE(layout.LeftMargin() + c.columns * layout.CellWidth(), TLayoutSetting::kAreaWidth);
        EXPECT_LE(layout.Top() + c.rows * layout.CellHeight(),
                  TLayoutSetting::kTopOffset + TLayoutSetting::kAreaHeight);
    }
}

TEST(LayoutSettingTest, DefaultIsOneTileOf576)
{
    const TLayoutSetting layout;
    EXPECT_EQ(layout.Columns(), 1);
    EXPECT_EQ(layout.Rows(), 1);
    EXPECT_EQ(layout.TileSize(), 576);
}

}  // namespace
}  // namespace quadrel
