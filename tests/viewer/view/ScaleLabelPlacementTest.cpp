// Where the scale bar's label goes: below the bar, moved up only as far as
// the tile's bottom edge and the slice counter make it.
#include <gtest/gtest.h>

#include <optional>

#include "viewer/view/ScaleLabelPlacement.h"

namespace quadrel {
namespace {

TEST(ScaleLabelPlacementTest, LabelStaysInsideTheTileAndOffTheCounter)
{
    // A 40 x 12 label box right-aligned at column 130; the counter's box
    // (outline included) stands at rows 125..140 of a 150-row tile.
    const PixelRect counter{80, 125, 124, 141};
    struct Case {
        const char* name;
        PixelRect label;
        std::optional<PixelRect> counter;
        int32_t tileHeight;
        int32_t top;
    };
    const Case cases[] = {
        {"short bar: the label stays below it", {90, 100, 130, 112}, counter, 150, 100},
        {"touching the counter's top row is not covering", {90, 113, 130, 125}, counter, 150, 113},
        {"over the counter: just above it", {90, 120, 130, 132}, counter, 150, 113},
        {"below the tile and over the counter: above the counter",
         {90, 146, 130, 158},
         counter,
         150,
         113},
        {"beside the counter: only kept inside the tile", {126, 146, 166, 158}, counter, 150, 138},
        {"texts hidden: only kept inside the tile", {90, 146, 130, 158}, std::nullopt, 150, 138},
        {"a tile lower than the label: row 0", {0, 3, 40, 15}, std::nullopt, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ScaleLabelTop(c.label, c.counter, c.tileHeight), c.top);
    }
}

}  // namespace
}  // namespace quadrel
