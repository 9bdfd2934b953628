// The bevelled panel's insets, window border widths and what it repaints
// after a move or a size change.
#include <gtest/gtest.h>

#include "viewer/controls/PanelInsets.h"
#include "viewer/controls/PanelRepaintRule.h"

namespace quadrel {
namespace {

TEST(PanelRulesTest, InsetsAddBorderAndBevels)
{
    struct Case {
        const char* name;
        PanelFrameStyle style;
        int32_t inset;
    };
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

}  // namespace
}  // namespace quadrel
