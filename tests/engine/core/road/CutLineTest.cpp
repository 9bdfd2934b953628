// The cut line on plane A through the contour messages of a prepared engine
// whose plane A is 576 x 576: straight lines by direction class, free-hand
// lines, the row range, the offsets, the clear and points off the image.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/render/CutLine.h"
#include "tests/engine/core/road/RoadSpies.h"
#include "tests/engine/core/road/RoadTestSupport.h"

namespace quadrel::test {
namespace {

// Side of plane A in pixels. Contour points are accepted from 0 to 575, and row ranges are centred
// on row kSide / 2 = 288.
constexpr int32_t kSide = 576;

// Hands back only the result code. The mode matters to a start; extend and finish calls leave it
// at 0.
uint32_t Contour(uint32_t cmd, int32_t x, int32_t y, int32_t mode = 0)
{
    return Msg3DCall(ECM_OBLIQUE_CONTOUR, cmd, x, y, mode).Result;
}

// Every test begins with a prepared engine and a sized plane A. The cut line lives in gEngine, so
// the calls inside one test build on each other and their order counts.
class CutLines : public EngineStateTest {
protected:
    ScratchFolder folder_;

    void SetUp() override
    {
        EngineStateTest::SetUp();
        const std::string path = folder_.File("cut.qdr");
        // The largest value is 7 * 20 = 140, so the cast loses nothing.
        WriteGreyQdr(path, MakeVolume(8, 8, 8, [](int32_t x, int32_t, int32_t) {
                         return static_cast<uint8_t>(x * 20);
                     }));
        // A fatal failure in SetUp keeps gtest from running the test body, so no test draws on an
        // engine that was not prepared.
        ASSERT_EQ(LoadAndPrepare(path).Result, ERR_OK);
        ASSERT_EQ(SetViewSize(0, kSide, kSide), ERR_OK);
    }

    // Gives a reference, not a copy. A test that compares the list across contour calls has to
    // copy it first.
    static const std::vector<CutPoint>& Points()
    {
        return VolumeEngineProbe::Cut(*gEngine).Points();
    }

    // First and last row of the line, both inclusive. The check is an EXPECT because ASSERT cannot
    // be used in a function that returns a value.
    static std::pair<int32_t, int32_t> Range()
    {
        const Msg3DReply reply = Msg3DCall(ECM_GET_OBLIQUE_MARKER_POS, 0);
        EXPECT_EQ(reply.Result, ERR_OK);
        return {reply.Param0, reply.Param1};
    }
};

// Straight lines from (100, 100): the direction class decides which steps
// join rows (flag 1); class 3 joins none.
TEST_F(CutLines, StraightLinesByDirectionClass)
{
    // Count is the longer of the two distances plus one: (160, 180) is 60 across and 80 down from
    // the start, which gives 81 points.
    struct Case {
        int32_t EndX;
        int32_t EndY;
        uint16_t Class;
        size_t Count;
    };
    const Case cases[] = {
        {300, 110, 2, 201},
        {110, 300, 1, 201},
        {120, 100, 3, 21},
        {160, 180, 0, 81},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.EndX << ", " << c.EndY);
        // A start drops the line of the previous case, otherwise the exact counts below would add
        // up from case to case.
        ASSERT_EQ(Contour(ECC_CONTOUR_START, 100, 100, CUT_LINE_STRAIGHT), ERR_OK);
        ASSERT_EQ(Contour(ECC_CONTOUR_FINISH, c.EndX, c.EndY), ERR_OK);
        const CutLine& line = VolumeEngineProbe::Cut(*gEngine);
        EXPECT_EQ(line.DirectionClass(), c.Class);
        EXPECT_EQ(line.ReadyFlag(), 1);
        ASSERT_EQ(Points().size(), c.Count);
        EXPECT_EQ(Points().front(), (CutPoint{100, 100, 0}));
        EXPECT_EQ(Points().back().X, c.EndX);
        EXPECT_EQ(Points().back().Y, c.EndY);
        // Starts at 1 because each point is judged against the one before it; the first point's
        // flag of 0 is checked above.
        for (size_t index = 1; index < Points().size(); ++index) {
            const CutPoint& previous = Points()[index - 1];
            const CutPoint& point = Points()[index];
            // Neighbouring points may touch by a side or a corner but leave no gap.
            ASSERT_LE(std::abs(point.X - previous.X), 1);
            ASSERT_LE(std::abs(point.Y - previous.Y), 1);
            const bool xChanged = point.X != previous.X;
            const bool yChanged = point.Y != previous.Y;
            // Class 0 flags steps that move in x and y at once, class 1 steps that move in x,
            // class 2 steps that move in y. On the way to (300, 110) only the steps that change y
            // carry the flag.
            const uint8_t expected = c.Class == 0   ? (xChanged && yChanged ? 1 : 0)
                                     : c.Class == 1 ? (xChanged ? 1 : 0)
                                     : c.Class == 2 ? (yChanged ? 1 : 0)
                                                    : 0;
            EXPECT_EQ(point.Continuation, expected) << index;
        }
        const auto count = static_cast<int32_t>(c.Count);
        // Integer halves: 21 points give 288 - 10 = 278 to 298, and 81 points give 288 - 40 = 248
        // to 328.
        const int32_t first = kSide / 2 - count / 2;
        EXPECT_EQ(Range(), std::make_pair(first, first + count - 1));
    }
    // The 201-point line of the first case in a 576-row image: rows 188 to 388.
    ASSERT_EQ(Contour(ECC_CONTOUR_START, 100, 100, CUT_LINE_STRAIGHT), ERR_OK);
    ASSERT_EQ(Contour(ECC_CONTOUR_FINISH, 300, 110), ERR_OK);
    EXPECT_EQ(Range(), std::make_pair(188, 388));
}

// Free-hand: moves to (10, 0) and (10, 10) from (0, 0) give 11 + 10 points,
// every point after the first joined; the release appends its point again.
// Moves in straight mode and moves or releases without a start do nothing.
TEST_F(CutLines, FreeHandLines)
{
    // Ignored calls still answer ERR_OK, so only the empty list shows that nothing was recorded.
    ASSERT_EQ(Contour(ECC_CONTOUR_EXTEND, 5, 5), ERR_OK);
    ASSERT_EQ(Contour(ECC_CONTOUR_FINISH, 5, 5), ERR_OK);
    EXPECT_TRUE(Points().empty());
    ASSERT_EQ(Contour(ECC_CONTOUR_START, 0, 0, CUT_LINE_FREEHAND), ERR_OK);
    ASSERT_EQ(Contour(ECC_CONTOUR_EXTEND, 10, 0), ERR_OK);
    ASSERT_EQ(Contour(ECC_CONTOUR_EXTEND, 10, 10), ERR_OK);
    // The corner (10, 0) ends the first move and is not repeated by the second, hence 11 + 10 and
    // not 22.
    ASSERT_EQ(Points().size(), 21u);
    ASSERT_EQ(Contour(ECC_CONTOUR_FINISH, 10, 10), ERR_OK);
    ASSERT_EQ(Points().size(), 22u);
    EXPECT_EQ(Points().front().Continuation, 0);
    for (size_t index = 1; index < Points().size(); ++index) {
        EXPECT_EQ(Points()[index].Continuation, 1) << index;
    }
    EXPECT_EQ(Points().back(), (CutPoint{10, 10, 1}));
    ASSERT_EQ(Contour(ECC_CONTOUR_START, 0, 0, CUT_LINE_STRAIGHT), ERR_OK);
    ASSERT_EQ(Contour(ECC_CONTOUR_EXTEND, 50, 50), ERR_OK);
    // Only the start point is left: the start replaced the free-hand line, and the straight-mode
    // move added nothing although it answered ERR_OK.
    EXPECT_EQ(Points().size(), 1u);
}

// A free-hand line taller than the image answers 1111 and keeps growing.
TEST_F(CutLines, FreeHandPastTheImageHeight)
{
    ASSERT_EQ(Contour(ECC_CONTOUR_START, 0, 0, CUT_LINE_FREEHAND), ERR_OK);
    // Rows 0 to 575 make 576 points, exactly the image height, so this move is still accepted.
    ASSERT_EQ(Contour(ECC_CONTOUR_EXTEND, 0, kSide - 1), ERR_OK);
    EXPECT_EQ(Contour(ECC_CONTOUR_EXTEND, 1, 0), ERR_OUT_OF_RANGE);
    EXPECT_GT(Points().size(), static_cast<size_t>(kSide));
    ASSERT_EQ(Contour(ECC_CONTOUR_FINISH, 1, 0), ERR_OK);
    // With more than 576 points, centring on row 288 would put the first row below 0; the range
    // begins at row 0 instead.
    EXPECT_EQ(Range().first, 0);
}

// Offsets are taken only while a cut line exists: they are refused before the first start and
// again after the clear.
TEST_F(CutLines, OffsetsClearAndPointsOffTheImage)
{
    EXPECT_EQ(Msg3DCall(ECM_SET_OBLIQUE_OFFSET, ECC_OFFSET_1, 3).Result, ERR_OUT_OF_RANGE);
    EXPECT_EQ(Msg3DCall(ECM_SET_OBLIQUE_OFFSET, ECC_OFFSET_2, 3).Result, ERR_OUT_OF_RANGE);
    ASSERT_EQ(Contour(ECC_CONTOUR_START, 10, 10, CUT_LINE_STRAIGHT), ERR_OK);
    ASSERT_EQ(Contour(ECC_CONTOUR_FINISH, 10, 40), ERR_OK);
    EXPECT_EQ(Msg3DCall(ECM_SET_OBLIQUE_OFFSET, ECC_OFFSET_1, 3).Result, ERR_OK);
    EXPECT_EQ(Msg3DCall(ECM_SET_OBLIQUE_OFFSET, ECC_OFFSET_2, -4).Result, ERR_OK);
    // A refused value leaves the stored offset alone, so OffsetY is still -4 below.
    EXPECT_EQ(Msg3DCall(ECM_SET_OBLIQUE_OFFSET, ECC_OFFSET_2, INT32_MIN).Result,
              ERR_OUT_OF_RANGE);
    // This sub-code answers ERR_OK, and the offsets read back afterwards are still 3 and -4.
    EXPECT_EQ(Msg3DCall(ECM_SET_OBLIQUE_OFFSET, 0x20, 3).Result, ERR_OK);
    const CutLine& line = VolumeEngineProbe::Cut(*gEngine);
    EXPECT_EQ(line.OffsetX(), 3);
    EXPECT_EQ(line.OffsetY(), -4);
    // Points off the image change nothing.
    const std::vector<CutPoint> before = Points();
    // One step past the left, bottom and right edges, then the extremes of the integer range.
    for (const auto& [x, y] : {std::pair{-1, 0}, std::pair{0, kSide}, std::pair{kSide, 0},
                               std::pair{INT32_MAX, INT32_MIN}}) {
        // A start normally replaces the line, so the point has to be checked before the old line
        // is dropped.
        EXPECT_EQ(Contour(ECC_CONTOUR_START, x, y, CUT_LINE_STRAIGHT), ERR_OUT_OF_RANGE);
        EXPECT_EQ(Contour(ECC_CONTOUR_FINISH, x, y), ERR_OUT_OF_RANGE);
    }
    EXPECT_EQ(Points(), before);
    // The point is on the image, so the refusal comes from the mode alone.
    EXPECT_EQ(Contour(ECC_CONTOUR_START, 1, 1, 112), ERR_BAD_INDEX);
    ASSERT_EQ(Msg3DCall(ECM_OBLIQUE_CONTOUR_CLEAR, 0).Result, ERR_OK);
    EXPECT_TRUE(Points().empty());
    EXPECT_EQ(Msg3DCall(ECM_SET_OBLIQUE_OFFSET, ECC_OFFSET_1, 3).Result, ERR_OUT_OF_RANGE);
    CanaryBuffer cut(static_cast<size_t>(kSide) * kSide);
    // The clear takes the cut image away together with the points.
    EXPECT_EQ(Msg3DCall(ECM_GET_IMAGE, ECC_IMAGE_EXTRA_1, 0, 0, 0, nullptr, cut.Data()).Result,
              ERR_NULL_OBJECT);
    // The next sizing makes the cut images again.
    ASSERT_EQ(SetViewSize(0, kSide, kSide), ERR_OK);
    // No line has been drawn since the clear; sizing alone is enough for the read-back to succeed.
    EXPECT_EQ(Msg3DCall(ECM_GET_IMAGE, ECC_IMAGE_EXTRA_1, 0, 0, 0, nullptr, cut.Data()).Result,
              ERR_OK);
}

// Without a sized plane A there is no image to draw on.
TEST_F(CutLines, UnsizedPlaneAnswersBadSize)
{
    const std::string path = folder_.File("unsized.qdr");
    WriteGreyQdr(path, MakeVolume(8, 8, 8, [](int32_t, int32_t, int32_t) { return uint8_t{1}; }));
    // SetUp had already sized plane A. Loading and preparing again discards that size, so a size
    // must be set again before drawing.
    ASSERT_EQ(LoadAndPrepare(path).Result, ERR_OK);
    EXPECT_EQ(Contour(ECC_CONTOUR_START, 0, 0, CUT_LINE_STRAIGHT), ERR_BAD_SIZE);
}

}  // namespace
}  // namespace quadrel::test
