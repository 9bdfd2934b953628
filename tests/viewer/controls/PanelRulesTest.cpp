// The bevelled panel's insets, window border widths, what it repaints after
// a move or a size change and how it makes room for a docked client.
#include <gtest/gtest.h>

#include "viewer/controls/PanelDockRule.h"
#include "viewer/controls/PanelInsets.h"
#include "viewer/controls/PanelRepaintRule.h"

namespace quadrel {
namespace {

// Checks the panel's layout rules as plain functions, with no widget involved. Each test walks a
// table of named cases and puts the name in a trace, so a failing row can be told from the others.
// The insets come first because the repaint strips are derived from the same frame width, and the
// docking rule follows on its own. Rectangles are written as left, top, right and bottom edges, so
// {0, 60, 100, 80} is 20 high.
TEST(PanelRulesTest, InsetsAddBorderAndBevels)
{
    struct Case {
        const char* name;
        PanelFrameStyle style;
        int32_t inset;
    };
    // A style lists the outer bevel, the inner bevel, the bevel width and the border width. Each
    // bevel that is not None adds the bevel width once and the border is added once: both bevels
    // of 2 with a border of 3 give 2 + 2 + 3 = 7.
    const Case cases[] = {
        {"default raised outer bevel", {}, 1},
        {"no bevels, no border", {BevelCut::None, BevelCut::None, 1, 0}, 0},
        {"border only", {BevelCut::None, BevelCut::None, 3, 4}, 4},
        {"both bevels and a border", {BevelCut::Lowered, BevelCut::Raised, 2, 3}, 7},
        {"a space bevel counts", {BevelCut::Space, BevelCut::None, 2, 0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PanelInset(c.style), c.inset);
    }
    // The 3D flag matters only when there is a border: None stays 0 even with the flag set, while
    // Single goes from 1 to 2.
    EXPECT_EQ(WindowBorderWidth(PanelBorderStyle::None, true), 0);
    EXPECT_EQ(WindowBorderWidth(PanelBorderStyle::Single, false), 1);
    EXPECT_EQ(WindowBorderWidth(PanelBorderStyle::Single, true), 2);
}

TEST(PanelRulesTest, RepaintAfterAMoveOrSizeChange)
{
    const PanelFrameStyle bare{BevelCut::None, BevelCut::None, 1, 0};
    const PanelFrameStyle framed{BevelCut::Raised, BevelCut::None, 1, 2};  // w = 3
    struct Case {
        const char* name;
        PanelFrameStyle style;
        bool fullRepaint;
        bool caption;
        PanelSize before;
        PanelSize after;
        PanelRepaint repaint;
    };
    // The strips are w + 1 = 4 pixels thick and lie along the right and bottom edges of the
    // smaller of the two sizes. Going from 100 to 120 or from 120 to 100 therefore gives the same
    // strip, 96 to 100. With both sizes shrinking to 90 x 30, the strips start at 86 and 26.
    const Case cases[] = {
        {"full repaint", bare, true, false, {100, 40}, {100, 40}, {true, {}}},
        {"caption", framed, false, true, {100, 40}, {120, 40}, {true, {}}},
        {"nothing of its own", bare, false, false, {100, 40}, {150, 60}, {false, {}}},
        {"moved only", framed, false, false, {100, 40}, {100, 40}, {false, {}}},
        {"wider", framed, false, false, {100, 40}, {120, 40}, {false, {{96, 0, 100, 40}}}},
        {"narrower", framed, false, false, {120, 40}, {100, 40}, {false, {{96, 0, 100, 40}}}},
        {"taller", framed, false, false, {100, 40}, {100, 50}, {false, {{0, 36, 100, 40}}}},
        {"both",
         framed,
         false,
         false,
         {100, 40},
         {90, 30},
         {false, {{86, 0, 90, 30}, {0, 26, 90, 30}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PanelRepaintAfterMove(c.style, c.fullRepaint, c.caption, c.before, c.after),
                  c.repaint);
    }
}

TEST(PanelRulesTest, DockedClientSizesAnEmptyAutoSizedPanel)
{
    // A 30 x 20 client docks into a panel in its parent.
    const DockClientSize client{30, 20};
    struct Case {
        const char* name;
        PixelRect panel;
        PanelAlign align;
        bool autoSize;
        PixelRect bounds;
    };
    // Only the dimension the alignment leaves free may grow, and only from zero. The edge that
    // touches the parent stays put: the bottom panel keeps 80 and its top moves to 80 - 20 = 60,
    // and the right one keeps 90 and starts at 90 - 30 = 60.
    const Case cases[] = {
        {"top, zero high: takes the height",
         {0, 0, 100, 0},
         PanelAlign::Top,
         true,
         {0, 0, 100, 20}},
        {"bottom, zero high: grows upward",
         {0, 80, 100, 80},
         PanelAlign::Bottom,
         true,
         {0, 60, 100, 80}},
        {"left, zero wide: takes the width", {0, 0, 0, 50}, PanelAlign::Left, true, {0, 0, 30, 50}},
        {"right, zero wide: grows to the left",
         {90, 0, 90, 50},
         PanelAlign::Right,
         true,
         {60, 0, 90, 50}},
        {"top with a height already: kept", {0, 0, 100, 5}, PanelAlign::Top, true, {0, 0, 100, 5}},
        {"left, zero high but not zero wide: kept",
         {0, 0, 10, 0},
         PanelAlign::Left,
         true,
         {0, 0, 10, 0}},
        {"not aligned: kept", {5, 5, 5, 5}, PanelAlign::None, true, {5, 5, 5, 5}},
        {"filling its parent: kept", {0, 0, 0, 0}, PanelAlign::Client, true, {0, 0, 0, 0}},
        {"AutoSize off: kept", {0, 80, 100, 80}, PanelAlign::Bottom, false, {0, 80, 100, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BoundsForDockedClient(c.panel, c.align, c.autoSize, client), c.bounds);
    }
}

}  // namespace
}  // namespace quadrel
