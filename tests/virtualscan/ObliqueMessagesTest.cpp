// The oblique slicing messages against the recording engine: set-up, the
// drawing state machine and its bounds, offsets, line control, rotation, the
// oblique section render, its two images, and the stored contour.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <random>
#include <vector>

#include "tests/virtualscan/PostProcessReference.h"
#include "tests/virtualscan/SweepcastFixture.h"
#include "virtualscan/ObliqueLine.h"

namespace sweepcast::test {
namespace {

// Drives the oblique messages through a controller and checks answers, reported end points and
// recorded engine messages. A drawing opens with Down, follows Move and closes with Up;
// LineControl does the opening and closing in one message. Offsets and rotations then act on the
// finished line, and the execute and image tests build on that state. ReferenceRotate and
// ExecuteSequence supply expected values, and ReportedLine reads the stored line back.
// Table-driven tests end the controller and reset the engine after a row, so that neither state
// nor scripted replies reach the next one.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
// Added to a coordinate, the two extremes leave the 32-bit range, so cases with them check that
// bounds tests do not rely on a wrapped sum.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// The defaulted comparison also serves std::pair, so two end points can be compared with one
// EXPECT_EQ.
struct Point {
    int32_t X = 0;
    int32_t Y = 0;
    bool operator==(const Point&) const = default;
};

// The test library finds this by argument-dependent lookup, which is why it stands in the
// namespace of Point. Without it a failure would print raw bytes.
std::ostream& operator<<(std::ostream& out, const Point& p)
{
    return out << "(" << p.X << ", " << p.Y << ")";
}

// The turn of an end point, step by step: turned about the middle, truncated,
// and a point beyond the image moved along its ray onto the border; a
// divisor of 0 clamps the turned point into the image.
Point ReferenceRotate(Point p, Point m, int32_t degrees, int32_t width, int32_t height)
{
    const double t = degrees * std::numbers::pi / 180.0;
    // Widened before subtracting, because the difference of two int32_t values can need 33 bits.
    const int64_t dx = int64_t{p.X} - m.X;
    const int64_t dy = int64_t{p.Y} - m.Y;
    // Truncation absorbs the rounding error of the cosine: for (20, 50) about (50, 50) by 90
    // degrees, cos x -30 is a tiny negative number and becomes 0, while ry is -30. The result is
    // (50, 20).
    const auto rx = static_cast<int64_t>(std::trunc(std::cos(t) * static_cast<double>(dx) -
                                                    std::sin(t) * static_cast<double>(dy)));
    const auto ry = static_cast<int64_t>(std::trunc(std::cos(t) * static_cast<double>(dy) +
                                                    std::sin(t) * static_cast<double>(dx)));
    // Negative values go to 0 and values beyond the last index go to it, so the result fits an
    // int32_t.
    const auto limit = [](int64_t v, int64_t last) {
        return static_cast<int32_t>(v < 0 ? 0 : (v > last ? last : v));
    };
    // The x border is tested first. A point beyond two borders is put on the left or right one,
    // and its y is then clamped.
    const int64_t bigX = rx + m.X;
    if (bigX < 0 || bigX >= width) {
        const int64_t x = bigX < 0 ? 0 : width - 1;
        // The signed distance from the middle to the border column. Its ratio to rx is how far
        // along the ray the border lies.
        const int64_t reach = bigX < 0 ? -int64_t{m.X} : width - int64_t{m.X} - 1;
        // Adding 0.5 and then truncating rounds positive values to nearest but shifts negative
        // ones towards 0: -29 becomes -28.5 and then -28. A zero rx outside the columns means that
        // the middle itself is off the image, and there is no ratio to take.
        const int64_t y =
            rx == 0 ? ry + m.Y
                    : static_cast<int64_t>(std::trunc(static_cast<double>(ry) /
                                                          static_cast<double>(rx) *
                                                          static_cast<double>(reach) +
                                                      0.5)) +
                          m.Y;
        return {static_cast<int32_t>(x), limit(y, height - 1)};
    }
    // From here on the column is known to be inside, so just the rows can be exceeded.
    const int64_t bigY = ry + m.Y;
    if (bigY >= 0 && bigY < height) {
        return {static_cast<int32_t>(bigX), static_cast<int32_t>(bigY)};
    }
    const int64_t y = bigY < 0 ? 0 : height - 1;
    // The same step with the axes exchanged. For (2, 30) about (50, 30) by 45 degrees in 100 x 60,
    // rx and ry are -33, the row is -3 and the reach -30; x is trunc(-29.5) + 50 = 21 on row 0.
    const int64_t reach = bigY < 0 ? -int64_t{m.Y} : height - int64_t{m.Y} - 1;
    const int64_t x =
        ry == 0 ? rx + m.X
                : static_cast<int64_t>(std::trunc(static_cast<double>(rx) / static_cast<double>(ry) *
                                                      static_cast<double>(reach) +
                                                  0.5)) +
                      m.X;
    return {limit(x, width - 1), static_cast<int32_t>(y)};
}

// Halves are truncated: (0, 0) and (199, 99) give (99, 49). The sum is plain 32-bit, which
// suffices for the small points used here; LineCentre is tested separately with extreme ones.
Point Centre(Point a, Point b)
{
    return {(a.X + b.X) / 2, (a.Y + b.Y) / 2};
}

// Turns mouse, line, offset and rotation messages into short calls, so that a test reads like a
// drawing session. The helpers are static because they hold nothing: the line and the mode live in
// the controller.
class ObliqueMessagesTest : public SweepcastTest {
protected:
    // The style travels with the mouse-down alone; Move and Up have no parameter for it and
    // continue the drawing that was begun.
    static int32_t Down(int32_t style, int32_t x, int32_t y)
    {
        return Result({.Msg = ICM_OBLIQUE_MOUSE_DOWN, .Cmd = style, .Param0 = x, .Param1 = y});
    }
    static int32_t Move(int32_t x, int32_t y)
    {
        return Result({.Msg = ICM_OBLIQUE_MOUSE_MOVE, .Param0 = x, .Param1 = y});
    }
    static int32_t Up(int32_t x, int32_t y)
    {
        return Result({.Msg = ICM_OBLIQUE_MOUSE_UP, .Param0 = x, .Param1 = y});
    }
    static int32_t LineControl(Point a, Point b)
    {
        return Result({.Msg = ICM_SET_OBLIQUE_LINE_CONTROL_XY,
                       .Param0 = a.X,
                       .Param1 = a.Y,
                       .Param2 = b.X,
                       .Param3 = b.Y});
    }
    // Returns the whole reply, not just the result, because the end points come back in its
    // parameters. Rotate does so for the same reason.
    static Msg2DReply Offset(int32_t cmd, int32_t step)
    {
        return Send({.Msg = ICM_SET_OBLIQUE_OFFSET, .Cmd = cmd, .Param0 = step});
    }
    static Msg2DReply Rotate(int32_t degrees)
    {
        return Send({.Msg = ICM_OBLIQUE_LINE_ROTATION, .Param0 = degrees});
    }
    // Start point in Param0 and Param1, end point in Param2 and Param3, the layout that
    // LineControl uses for its request.
    static std::pair<Point, Point> Ends(const Msg2DReply& reply)
    {
        return {{reply.Param0, reply.Param1}, {reply.Param2, reply.Param3}};
    }
    // The controller's line as an offset that moves nothing reports it
    // (nothing is sent in line mode).
    static std::pair<Point, Point> ReportedLine()
    {
        // A step of kMax puts the line beyond any display width, so it is refused with result 1
        // and the reply carries the ends as stored.
        const Msg2DReply reply = Offset(ICC_OBLIQUE_OFFSET_1, kMax);
        EXPECT_EQ(reply.Result, 1);
        return Ends(reply);
    }
    // A finished line in line mode, with a clean call record.
    void DrawLine(Point a, Point b)
    {
        // A failed ASSERT leaves just this helper, not the calling test. The clearing below drops
        // the two contour messages of the drawing.
        ASSERT_EQ(LineControl(a, b), 1);
        Engine().ClearCalls();
    }
};

// ---- Set-up ---------------------------------------------------------------

TEST_F(ObliqueMessagesTest, InitRunsTheFirstSetUpByTheColourFlag)
{
    struct Case {
        int32_t Flag;
        std::vector<Sent> Expected;
    };
    const Case cases[] = {
        {0, {{ECM_PREPARE_RENDER, 0x10}, {ECM_PREPARE_RENDER, 0x00}, {ECM_GET_INFO, 0x00}}},
        {1,
         {{ECM_PREPARE_RENDER, 0x10},
          {ECM_PREPARE_RENDER, 0x00},
          {ECM_GET_INFO, 0x00},
          {ECM_UPDATE_TRANSFORM, 0x00},
          {ECM_UPDATE_TRANSFORM, 0x10},
          {ECM_UPDATE_TRANSFORM, 0x20},
          {ECM_GET_VIEW_VECTORS, 0x00}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Flag);
        Create();
        Engine().Answer(ECM_PREPARE_RENDER, 0x10, {.Param0 = c.Flag});
        // An unusual code on the info message shows whose result is reported: with flag 0 it is
        // the last message and 1121 comes back, with flag 1 the view vectors follow and give 1.
        Engine().Answer(ECM_GET_INFO, 0x00, {.Result = 1121});
        EXPECT_EQ(Result({.Msg = ICM_OBLIQUE_INIT}), c.Flag == 1 ? 1 : 1121) << "the last result";
        EXPECT_EQ(SentWords(), c.Expected);
        EXPECT_NE(Engine().Calls()[2].ReplyPtr, nullptr);
        Engine().ClearCalls();
        EXPECT_EQ(Result({.Msg = ICM_OBLIQUE_INIT}), 1) << "nothing sent";
        EXPECT_TRUE(Engine().Calls().empty());
        // The next row needs a fresh first set-up, so the controller goes; the engine is reset as
        // well because scripted replies outlive it.
        Send({.Msg = ICM_EXIT_VIRTUALSCAN});
        Engine().Reset();
    }
}

// The same fixture check as for ICM_INIT_MSV, run with the oblique start message.
TEST_F(ObliqueMessagesTest, AFailedPreparationKeepsTheFirstSetUp)
{
    ExpectFailedPreparationsEnd(ICM_OBLIQUE_INIT);
}

// PrepareView has already been through the first set-up, so this init sends nothing and its effect
// shows in later answers alone.
TEST_F(ObliqueMessagesTest, ASecondInitResetsModeAndDrawing)
{
    PrepareView(100, 80);
    ASSERT_EQ(Down(ICC_OBLIQUE_STYLE_2, 10, 10), 1);
    Engine().ClearCalls();
    EXPECT_EQ(Result({.Msg = ICM_OBLIQUE_INIT}), 1);
    EXPECT_TRUE(Engine().Calls().empty());
    EXPECT_EQ(Move(11, 11), 1114) << "drawing flag cleared";
    // The drawing was begun in style 2, and such a contour answers a rotation with 1114. A result
    // of 1 therefore proves the change of mode.
    EXPECT_EQ(Rotate(0).Result, 1) << "line mode again";
}

// ---- Drawing ---------------------------------------------------------------

TEST_F(ObliqueMessagesTest, DrawingStateMachineForEachStyle)
{
    enum class State { NoLine, Drawing, Finished };
    struct Case {
        uint32_t Msg;
        State From;
        int32_t Expected;
        bool SendsContour;
    };
    // Three messages from three states. A mouse-down starts a drawing from any of them; move and
    // up need one in progress and otherwise answer 1114 without an engine message.
    const Case cases[] = {
        {ICM_OBLIQUE_MOUSE_DOWN, State::NoLine, 1, true},
        {ICM_OBLIQUE_MOUSE_DOWN, State::Drawing, 1, true},
        {ICM_OBLIQUE_MOUSE_DOWN, State::Finished, 1, true},
        {ICM_OBLIQUE_MOUSE_MOVE, State::NoLine, 1114, false},
        {ICM_OBLIQUE_MOUSE_MOVE, State::Drawing, 1, true},
        {ICM_OBLIQUE_MOUSE_MOVE, State::Finished, 1114, false},
        {ICM_OBLIQUE_MOUSE_UP, State::NoLine, 1114, false},
        {ICM_OBLIQUE_MOUSE_UP, State::Drawing, 1, true},
        {ICM_OBLIQUE_MOUSE_UP, State::Finished, 1114, false},
    };
    for (const int32_t style : {ICC_OBLIQUE_STYLE_1, ICC_OBLIQUE_STYLE_2}) {
        // The two styles reach the engine as modes 110 and 111.
        const int32_t mode = style == ICC_OBLIQUE_STYLE_1 ? 110 : 111;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << std::hex << c.Msg << std::dec << " from "
                                            << static_cast<int>(c.From) << " style " << mode);
            PrepareView(100, 80);
            if (c.From != State::NoLine) {
                ASSERT_EQ(Down(style, 5, 6), 1);
            }
            if (c.From == State::Finished) {
                ASSERT_EQ(Up(50, 60), 1);
            }
            Engine().ClearCalls();
            // The style is passed with all three messages, so the zero expected below for move and
            // up shows that they ignore it.
            EXPECT_EQ(Result({.Msg = c.Msg, .Cmd = style, .Param0 = 40, .Param1 = 30}), c.Expected);
            std::vector<Sent> expected;
            if (c.SendsContour) {
                // The sub-code tells the engine the phase of the drawing: 0x00 begins, 0x10
                // continues and 0x20 ends it.
                const uint32_t sub = c.Msg == ICM_OBLIQUE_MOUSE_DOWN   ? 0x00
                                     : c.Msg == ICM_OBLIQUE_MOUSE_MOVE ? 0x10
                                                                       : 0x20;
                expected.push_back(
                    {ECM_OBLIQUE_CONTOUR, sub, 40, 30, c.Msg == ICM_OBLIQUE_MOUSE_DOWN ? mode : 0});
            }
            EXPECT_EQ(SentWords(), expected);
            Send({.Msg = ICM_EXIT_VIRTUALSCAN});
            Engine().Reset();
        }
    }
}

// Runs a whole session on one controller, move included, and then shows that neither a move nor a
// second mouse-up finds a drawing.
TEST_F(ObliqueMessagesTest, MouseUpEndsTheDrawing)
{
    PrepareView(100, 80);
    ASSERT_EQ(Down(ICC_OBLIQUE_STYLE_2, 1, 1), 1);
    ASSERT_EQ(Move(2, 2), 1);
    ASSERT_EQ(Up(3, 3), 1);
    EXPECT_EQ(Move(4, 4), 1114);
    EXPECT_EQ(Up(4, 4), 1114);
}

TEST_F(ObliqueMessagesTest, PointsOutsideTheImageAnswer1111AndSendNothing)
{
    constexpr int32_t kW = 100;
    constexpr int32_t kH = 80;
    // Both sides of each border plus the 32-bit extremes. Of the 36 pairs just the four corners of
    // the image are inside.
    const int32_t xs[] = {-1, 0, kW - 1, kW, kMin, kMax};
    const int32_t ys[] = {-1, 0, kH - 1, kH, kMin, kMax};
    for (const uint32_t msg : {ICM_OBLIQUE_MOUSE_DOWN, ICM_OBLIQUE_MOUSE_MOVE, ICM_OBLIQUE_MOUSE_UP}) {
        for (const int32_t x : xs) {
            for (const int32_t y : ys) {
                SCOPED_TRACE(testing::Message() << std::hex << msg << std::dec << " at " << x << ", " << y);
                PrepareView(kW, kH);
                // A drawing must be running first, or move and up would answer 1114 before their
                // coordinates could matter.
                ASSERT_EQ(Down(ICC_OBLIQUE_STYLE_1, 10, 10), 1);
                Engine().ClearCalls();
                // Valid points run from 0 to width - 1 and from 0 to height - 1; the sizes
                // themselves are already outside.
                const bool inside = x >= 0 && x < kW && y >= 0 && y < kH;
                EXPECT_EQ(Result({.Msg = msg, .Cmd = ICC_OBLIQUE_STYLE_1, .Param0 = x, .Param1 = y}),
                          inside ? 1 : 1111);
                EXPECT_EQ(Engine().Calls().size(), inside ? 1u : 0u);
                if (!inside) {
                    // The drawing goes on as it was.
                    EXPECT_EQ(Move(20, 20), 1);
                }
                Send({.Msg = ICM_EXIT_VIRTUALSCAN});
                Engine().Reset();
            }
        }
    }
    // Without a drawing, a refused mouse-down starts none.
    PrepareView(kW, kH);
    EXPECT_EQ(Down(ICC_OBLIQUE_STYLE_1, kW, 0), 1111);
    EXPECT_EQ(Move(1, 1), 1114);
}

// A failed move does not end the drawing: the mouse-up after it still reaches the engine and
// returns 1111, where 1114 would mean that nothing was being drawn.
TEST_F(ObliqueMessagesTest, EngineResultsOfTheDrawingPassThrough)
{
    PrepareView(100, 80);
    Engine().Answer(ECM_OBLIQUE_CONTOUR, 0x10, {.Result = 1110});
    Engine().Answer(ECM_OBLIQUE_CONTOUR, 0x20, {.Result = 1111});
    ASSERT_EQ(Down(ICC_OBLIQUE_STYLE_2, 1, 1), 1);
    EXPECT_EQ(Move(2, 2), 1110);
    EXPECT_EQ(Up(3, 3), 1111);
}

// ---- Offsets ---------------------------------------------------------------

TEST_F(ObliqueMessagesTest, OffsetsMoveALineThatStaysOnTheImage)
{
    // A step is taken whole or not at all. With the right end at x = 30, a step of 69 reaches the
    // last column, 99, and 70 is refused without shortening. For kMax - 20 the left end's sum
    // still fits 32 bits while the right end's does not, so both ends need a check that cannot
    // overflow.
    struct Case {
        int32_t Cmd;
        int32_t Step;
        bool Sent;
        std::pair<Point, Point> Reported;
    };
    // Line (10, 20) - (30, 40) on 100 x 80.
    const Case cases[] = {
        {ICC_OBLIQUE_OFFSET_1, 5, true, {{15, 20}, {35, 40}}},
        {ICC_OBLIQUE_OFFSET_1, -10, true, {{0, 20}, {20, 40}}},
        {ICC_OBLIQUE_OFFSET_1, 69, true, {{79, 20}, {99, 40}}},
        {ICC_OBLIQUE_OFFSET_1, 70, false, {{10, 20}, {30, 40}}},
        {ICC_OBLIQUE_OFFSET_1, -11, false, {{10, 20}, {30, 40}}},
        {ICC_OBLIQUE_OFFSET_2, -20, true, {{10, 0}, {30, 20}}},
        {ICC_OBLIQUE_OFFSET_2, 39, true, {{10, 59}, {30, 79}}},
        {ICC_OBLIQUE_OFFSET_2, 40, false, {{10, 20}, {30, 40}}},
        {ICC_OBLIQUE_OFFSET_1, kMax, false, {{10, 20}, {30, 40}}},
        {ICC_OBLIQUE_OFFSET_1, kMax - 20, false, {{10, 20}, {30, 40}}},
        {ICC_OBLIQUE_OFFSET_2, kMin, false, {{10, 20}, {30, 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.Cmd << std::dec << " by " << c.Step);
        PrepareView(100, 80);
        DrawLine({10, 20}, {30, 40});
        const Msg2DReply reply = Offset(c.Cmd, c.Step);
        // A refused step also answers 1. The caller can tell it from a taken one by the unchanged
        // end points.
        EXPECT_EQ(reply.Result, 1);
        EXPECT_EQ(Ends(reply), c.Reported);
        std::vector<Sent> expected;
        if (c.Sent) {
            expected.push_back(
                {ECM_SET_OBLIQUE_OFFSET, c.Cmd == ICC_OBLIQUE_OFFSET_1 ? 0x00u : 0x10u, c.Step});
        }
        EXPECT_EQ(SentWords(), expected);
        Send({.Msg = ICM_EXIT_VIRTUALSCAN});
        Engine().Reset();
    }
}

// The step of 3 would fit on the image, so it is the contour mode that holds it back. The first
// and last points are still reported.
TEST_F(ObliqueMessagesTest, OffsetsOfAContourSendNothing)
{
    PrepareView(100, 80);
    ASSERT_EQ(Down(ICC_OBLIQUE_STYLE_2, 10, 20), 1);
    ASSERT_EQ(Up(30, 40), 1);
    Engine().ClearCalls();
    const Msg2DReply reply = Offset(ICC_OBLIQUE_OFFSET_2, 3);
    EXPECT_EQ(reply.Result, 1);
    EXPECT_EQ(Ends(reply), (std::pair<Point, Point>{{10, 20}, {30, 40}}));
    EXPECT_TRUE(Engine().Calls().empty());
}

TEST_F(ObliqueMessagesTest, AnOffsetPassesTheEnginesResultAndTurnsFromTheMovedLine)
{
    PrepareView(100, 80);
    DrawLine({10, 20}, {30, 20});
    Engine().AnswerOnce(ECM_SET_OBLIQUE_OFFSET, 0x10, {.Result = 1108});
    // The engine's failure is reported, but the line has moved all the same: two steps of 10 take
    // y from 20 to 40.
    EXPECT_EQ(Offset(ICC_OBLIQUE_OFFSET_2, 10).Result, 1108);
    EXPECT_EQ(Offset(ICC_OBLIQUE_OFFSET_2, 10).Result, 1);
    Engine().ClearCalls();
    // Rotations start from the line as moved: (10, 40) - (30, 40).
    const Msg2DReply reply = Rotate(0);
    EXPECT_EQ(Ends(reply), (std::pair<Point, Point>{{10, 40}, {30, 40}}));
}

// ---- Line control ----------------------------------------------------------

TEST_F(ObliqueMessagesTest, LineControlDrawsTheLineInLineMode)
{
    PrepareView(100, 80);
    ASSERT_EQ(Down(ICC_OBLIQUE_STYLE_2, 1, 1), 1);
    Engine().ClearCalls();
    EXPECT_EQ(LineControl({10, 20}, {99, 79}), 1);
    EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_OBLIQUE_CONTOUR, 0x00, 10, 20, 110},
                                              {ECM_OBLIQUE_CONTOUR, 0x20, 99, 79, 0}}));
    EXPECT_EQ(ReportedLine(), (std::pair<Point, Point>{{10, 20}, {99, 79}}));
}

// After a failed mouse-down no mouse-up is sent. When the first succeeds, the answer is that of
// the second.
TEST_F(ObliqueMessagesTest, LineControlStopsAtAFailingMouseDown)
{
    PrepareView(100, 80);
    Engine().AnswerOnce(ECM_OBLIQUE_CONTOUR, 0x00, {.Result = 1108});
    EXPECT_EQ(LineControl({10, 20}, {30, 40}), 1108);
    EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_OBLIQUE_CONTOUR, 0x00, 10, 20, 110}}));
    Engine().ClearCalls();
    Engine().AnswerOnce(ECM_OBLIQUE_CONTOUR, 0x20, {.Result = 1111});
    EXPECT_EQ(LineControl({10, 20}, {30, 40}), 1111) << "the mouse-up's result";
}

TEST_F(ObliqueMessagesTest, LineControlRefusesPointsOffTheImageBeforeStoringThem)
{
    PrepareView(100, 80);
    DrawLine({10, 20}, {30, 40});
    // The first four rows put one coordinate each off the image; both points have to be checked
    // before the mouse-down is sent, or a bad end would leave a half-drawn line.
    const std::pair<Point, Point> refused[] = {
        {{-1, 20}, {30, 40}}, {{10, -1}, {30, 40}}, {{10, 20}, {100, 40}},
        {{10, 20}, {30, 80}}, {{kMin, kMin}, {kMax, kMax}},
    };
    for (const auto& [a, b] : refused) {
        SCOPED_TRACE(testing::Message() << a << " " << b);
        EXPECT_EQ(LineControl(a, b), 1111);
        EXPECT_TRUE(Engine().Calls().empty());
    }
    // The shown line is still the old one.
    EXPECT_EQ(Ends(Rotate(0)), (std::pair<Point, Point>{{10, 20}, {30, 40}}));
}

// ---- Rotation --------------------------------------------------------------

TEST_F(ObliqueMessagesTest, RotatedEndsFollowTheTurnAndTheBorder)
{
    // The rows cover turns that stay inside, ends that leave through each of the four borders, a
    // negative angle and one beyond a full turn.
    struct Case {
        int32_t W;
        int32_t H;
        Point A;
        Point B;
        int32_t Degrees;
    };
    const Case cases[] = {
        {100, 100, {20, 50}, {80, 50}, 0},
        {100, 100, {20, 50}, {80, 50}, 90},
        {100, 100, {20, 50}, {80, 50}, -30},
        {100, 100, {20, 50}, {80, 50}, 180},
        {100, 60, {2, 30}, {98, 30}, 45},     // start above the top, end below the bottom
        {60, 100, {30, 2}, {30, 98}, 45},     // start right of the image, end left of it
        {60, 100, {30, 2}, {30, 98}, -135},
        {200, 100, {0, 0}, {199, 99}, 17},
        {7, 5, {0, 4}, {6, 0}, 360 + 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.A << " " << c.B << " by " << c.Degrees);
        PrepareView(c.W, c.H);
        DrawLine(c.A, c.B);
        // The turn is about the truncated middle, so for lines with an odd extent the two ends are
        // not at equal distances from it.
        const Point m = Centre(c.A, c.B);
        const Point start = ReferenceRotate(c.A, m, c.Degrees, c.W, c.H);
        const Point end = ReferenceRotate(c.B, m, c.Degrees, c.W, c.H);
        const Msg2DReply reply = Rotate(c.Degrees);
        EXPECT_EQ(reply.Result, 1);
        EXPECT_EQ(Ends(reply), (std::pair<Point, Point>{start, end}));
        // A turned line is sent as a fresh drawing in line mode: mouse-down at the new start,
        // mouse-up at the new end.
        EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_OBLIQUE_CONTOUR, 0x00, start.X, start.Y, 110},
                                                  {ECM_OBLIQUE_CONTOUR, 0x20, end.X, end.Y, 0}}));
        Send({.Msg = ICM_EXIT_VIRTUALSCAN});
        Engine().Reset();
    }
}

// Pins the reference itself to known numbers, so that it cannot agree with the controller by
// sharing a mistake.
TEST_F(ObliqueMessagesTest, EachBorderBranchGivesTheWorkedPoint)
{
    // Worked by hand, one border branch per row.
    EXPECT_EQ(ReferenceRotate({2, 30}, {50, 30}, 45, 100, 60), (Point{21, 0}));
    // Both offsets turn to 33, so the row is 63 and beyond 59. The reach is 60 - 30 - 1 = 29, and
    // x is trunc(29.5) + 50 = 79.
    EXPECT_EQ(ReferenceRotate({98, 30}, {50, 30}, 45, 100, 60), (Point{79, 59}));
    // The turn gives rx 33 and ry -33, and column 63 exceeds 59. The reach is 29, so y is
    // trunc(-28.5) + 50 = 22.
    EXPECT_EQ(ReferenceRotate({30, 2}, {30, 50}, 45, 60, 100), (Point{59, 22}));
    // The turn gives rx -33 and ry 33, and column -3 is left of the image. The reach is -30, so y
    // is trunc(30.5) + 50 = 80.
    EXPECT_EQ(ReferenceRotate({30, 98}, {30, 50}, 45, 60, 100), (Point{0, 80}));
    EXPECT_EQ(ReferenceRotate({20, 50}, {50, 50}, 90, 100, 100), (Point{50, 20}));
}

// The angle counts from the line as drawn, not from the last turn. If turns added up, the second
// call would report the ends at 20 degrees.
TEST_F(ObliqueMessagesTest, RotationsAreAbsolute)
{
    PrepareView(100, 100);
    DrawLine({20, 50}, {80, 50});
    const Msg2DReply once = Rotate(10);
    const std::vector<Sent> sentOnce = SentWords();
    Engine().ClearCalls();
    const Msg2DReply twice = Rotate(10);
    EXPECT_EQ(Ends(twice), Ends(once));
    EXPECT_EQ(SentWords(), sentOnce);
    Engine().ClearCalls();
    // A turn by 0 sends the shown line again and reports it.
    const Msg2DReply zero = Rotate(0);
    EXPECT_EQ(zero.Result, 1);
    EXPECT_EQ(Ends(zero), (std::pair<Point, Point>{{20, 50}, {80, 50}}));
    EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_OBLIQUE_CONTOUR, 0x00, 20, 50, 110},
                                              {ECM_OBLIQUE_CONTOUR, 0x20, 80, 50, 0}}));
}

TEST_F(ObliqueMessagesTest, ACentreOffASmallerImageClampsWithoutDividingByZero)
{
    PrepareView(200, 200);
    DrawLine({150, 10}, {150, 90});
    // Shrinking the display leaves the line where it was, so its middle (150, 50) is now outside.
    // Both ends have dx = 0, which is the case with no ratio: y stays at 10 and 90, and x goes to
    // 99.
    ASSERT_EQ(Result({.Msg = ICM_SET_DISPLAY_SIZE, .Param0 = 100, .Param1 = 100}), 1);
    Engine().ClearCalls();
    EXPECT_EQ(Ends(Rotate(0)), (std::pair<Point, Point>{{99, 10}, {99, 90}}));
    // The large display has to come back first, because line control would refuse points with y =
    // 150 on the small one.
    ASSERT_EQ(Result({.Msg = ICM_SET_DISPLAY_SIZE, .Param0 = 200, .Param1 = 200}), 1);
    DrawLine({10, 150}, {90, 150});
    ASSERT_EQ(Result({.Msg = ICM_SET_DISPLAY_SIZE, .Param0 = 100, .Param1 = 100}), 1);
    // The same with the axes exchanged: the middle is (50, 150) and dy is 0, so x stays and y goes
    // to 99.
    EXPECT_EQ(Ends(Rotate(0)), (std::pair<Point, Point>{{10, 99}, {90, 99}}));
}

TEST_F(ObliqueMessagesTest, RotationRefusals)
{
    PrepareView(100, 100);
    // A finished style 2 contour, so the 1114 below is due to the mode and not to a drawing in
    // progress.
    ASSERT_EQ(Down(ICC_OBLIQUE_STYLE_2, 10, 10), 1);
    ASSERT_EQ(Up(20, 20), 1);
    Engine().ClearCalls();
    EXPECT_EQ(Rotate(10).Result, 1114) << "a contour does not turn";
    EXPECT_TRUE(Engine().Calls().empty());

    DrawLine({20, 50}, {80, 50});
    Engine().AnswerOnce(ECM_OBLIQUE_CONTOUR, 0x00, {.Result = 1108});
    EXPECT_EQ(Rotate(30).Result, 1108);
    EXPECT_EQ(Engine().Calls().size(), 1u) << "no finish after a failed start";
    Engine().AnswerOnce(ECM_OBLIQUE_CONTOUR, 0x20, {.Result = 1111});
    EXPECT_EQ(Rotate(30).Result, 1111);
    // Neither failed turn has replaced the stored ends, so a later rotation still starts from the
    // drawn line.
    EXPECT_EQ(ReportedLine(), (std::pair<Point, Point>{{20, 50}, {80, 50}})) << "line kept";

    // No display: every point is off the image.
    Send({.Msg = ICM_EXIT_VIRTUALSCAN});
    Create();
    EXPECT_EQ(Rotate(30).Result, 1111);
    EXPECT_TRUE(Engine().Calls().empty());
}

TEST(RotateLinePoint, MatchesTheStepByStepTurnOnRandomLines)
{
    // The fixed seed gives the same engine output in each run, so a failure can be repeated. The
    // message of the last assertion prints the whole case.
    std::mt19937 random(16);
    std::uniform_int_distribution<int32_t> side(1, 64);
    // Reaches past a full turn in both directions, so angles need not be reduced by the caller.
    std::uniform_int_distribution<int32_t> angle(-400, 400);
    for (int i = 0; i < 20000; ++i) {
        const int32_t w = side(random);
        const int32_t h = side(random);
        // Centres inside and, now and then, off the image.
        std::uniform_int_distribution<int32_t> x(i % 5 == 0 ? -20 : 0, i % 5 == 0 ? w + 20 : w - 1);
        std::uniform_int_distribution<int32_t> y(i % 5 == 0 ? -20 : 0, i % 5 == 0 ? h + 20 : h - 1);
        const Point p{x(random), y(random)};
        const Point m{x(random), y(random)};
        const int32_t degrees = angle(random);
        const Point expected = ReferenceRotate(p, m, degrees, w, h);
        const std::optional<LinePoint> got = RotateLinePoint({p.X, p.Y}, {m.X, m.Y}, degrees, w, h);
        // ASSERT rather than EXPECT: the value is read next, and one mismatch is enough to end a
        // run of 20000 cases.
        ASSERT_TRUE(got.has_value());
        ASSERT_EQ((Point{got->X, got->Y}), expected)
            << p << " about " << m << " by " << degrees << " in " << w << " x " << h;
    }
}

TEST(RotateLinePoint, ValuesBeyond32BitsAreRefused)
{
    // The offset between the points is 2^32 - 1. The function returns no value for it instead of
    // turning a wrapped difference.
    EXPECT_FALSE(RotateLinePoint({kMax, 0}, {kMin, 0}, 0, 10, 10).has_value());
    // An image with a side of 0 has no border pixel to move a point to, so there is no result
    // either.
    EXPECT_FALSE(RotateLinePoint({0, 0}, {0, 0}, 0, 0, 10).has_value());
    EXPECT_FALSE(RotateLinePoint({0, 0}, {0, 0}, 0, 10, 0).has_value());
    // Both sums exceed 32 bits before they are halved, so the centre has to be computed in a wider
    // type.
    EXPECT_EQ(LineCentre({kMax, kMin}, {kMax, kMin}), (LinePoint{kMax, kMin}));
}

// ---- Execute ---------------------------------------------------------------

// The axes a flip of reference plane 0, 1, 2 turns about: left-right about
// the axis along the image rows, top-bottom about the axis along its columns
// (acquisition grid: planes span x-z, y-z, x-y; Cartesian: x-y, z-y, x-z).
struct FlipAxes {
    uint32_t LeftRight;
    uint32_t TopBottom;
};
// In both tables a plane's two flip axes are the ones other than its slice axis: plane 0 of this
// grid slices along y and flips about z and x. An entry that names the slice axis would be a
// rotation within the image, not a flip.
constexpr std::array<FlipAxes, 3> kAcquisitionFlipAxes = {
    {{ECC_AXIS_Z, ECC_AXIS_X}, {ECC_AXIS_Z, ECC_AXIS_Y}, {ECC_AXIS_Y, ECC_AXIS_X}}};
// Against the acquisition grid, planes 0 and 2 differ in the left-right axis alone, while plane 1
// has its two axes exchanged.
constexpr std::array<FlipAxes, 3> kCartesianFlipAxes = {
    {{ECC_AXIS_Y, ECC_AXIS_X}, {ECC_AXIS_Y, ECC_AXIS_Z}, {ECC_AXIS_Z, ECC_AXIS_X}}};

// The whole sequence of ICM_OBLIQUE_EXECUTE for reference plane `plane` with
// the flips given, pan 1.875 (negated y on plane 2) and invert off.
std::vector<Sent> ExecuteSequence(int32_t plane, bool flipLR, bool flipTB, uint32_t executeSub,
                                  int32_t invert = 0,
                                  const std::array<FlipAxes, 3>& flipAxes = kAcquisitionFlipAxes)
{
    const uint32_t planeSub = static_cast<uint32_t>(plane) * 0x10;
    // Unlike a slice sequence, this one has no translation and no orientation messages, sets the
    // magnification before the pan, and repeats the plane's transform after each of the two.
    std::vector<Sent> sent = {{ECM_RESET_VIEW, 0, 114},
                              {ECM_UPDATE_TRANSFORM, planeSub},
                              {ECM_SET_REF_SIZE_MM, 0},
                              {ECM_SET_VIEW_VECTORS, 0},
                              {ECM_SET_VIEW_ANGLE, 0x00, 0},
                              {ECM_UPDATE_TRANSFORM, 0x00},
                              {ECM_UPDATE_TRANSFORM, 0x10},
                              {ECM_UPDATE_TRANSFORM, 0x20},
                              {ECM_SET_MAGNIFICATION, 0, 100},
                              {ECM_UPDATE_TRANSFORM, planeSub},
                              {ECM_MOVE_PLANE, planeSub, 187, plane == 2 ? -187 : 187, 0},
                              {ECM_UPDATE_TRANSFORM, planeSub}};
    const uint32_t lrAxis = flipAxes[static_cast<size_t>(plane)].LeftRight;
    const uint32_t tbAxis = flipAxes[static_cast<size_t>(plane)].TopBottom;
    // Appends the turns that are switched on, each with its own transform, so that a second flip
    // starts from an updated view. Nothing is added when both are off.
    const auto flips = [&](int32_t angle) {
        if (flipLR) {
            sent.push_back({ECM_SET_VIEW_ANGLE, lrAxis, angle});
            sent.push_back({ECM_UPDATE_TRANSFORM, planeSub});
        }
        if (flipTB) {
            sent.push_back({ECM_SET_VIEW_ANGLE, tbAxis, angle});
            sent.push_back({ECM_UPDATE_TRANSFORM, planeSub});
        }
    };
    flips(180);
    sent.push_back({ECM_SET_INVERT, 0, invert});
    // The last word is 0 here, where ICM_EXECUTE sends 1.
    sent.push_back({ECM_EXECUTE, executeSub, 0});
    // Turning back by -180 restores the view for later messages. The order need not be reversed,
    // because half turns about perpendicular axes can be exchanged.
    flips(-180);
    return sent;
}

class ObliqueExecuteTest : public ObliqueMessagesTest {
protected:
    // Selecting the plane sends an engine message, so DrawLine comes last: it clears the record,
    // and the test sees just the execute.
    void Prepare(int32_t plane, bool flipLR, bool flipTB, double gridFlag = kAcquisitionGrid)
    {
        PrepareView(120, 90, gridFlag);
        ASSERT_EQ(Result({.Msg = ICM_SET_SELECT_PLANE, .Param0 = plane}), 1);
        ASSERT_EQ(Result({.Msg = ICM_SET_POST_PROCESSING, .Cmd = MI_POST_FLIPIMAGE_LR, .Param0 = flipLR ? 1 : 0}), 1);
        ASSERT_EQ(Result({.Msg = ICM_SET_POST_PROCESSING, .Cmd = MI_POST_FLIPIMAGE_TB, .Param0 = flipTB ? 1 : 0}), 1);
        DrawLine({10, 10}, {100, 80});
    }
};

TEST_F(ObliqueExecuteTest, EveryPlaneAndFlipOfEitherGrid)
{
    const std::pair<int32_t, uint32_t> commands[] = {{ICC_OBLIQUE_EXECUTE_1, 0x160},
                                                     {ICC_OBLIQUE_EXECUTE_2, 0x170},
                                                     {ICC_OBLIQUE_EXECUTE_3, 0x180}};
    const std::pair<double, std::array<FlipAxes, 3>> grids[] = {
        {kAcquisitionGrid, kAcquisitionFlipAxes}, {kCartesianGrid, kCartesianFlipAxes}};
    int row = 0;
    for (const auto& [gridFlag, flipAxes] : grids) {
        for (int32_t plane = 0; plane < 3; ++plane) {
            for (const bool flipLR : {false, true}) {
                for (const bool flipTB : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "grid " << gridFlag << " plane " << plane
                                                    << " LR " << flipLR << " TB " << flipTB);
                    // The three commands take turns over the 24 rows, eight rows each, instead of
                    // multiplying the table by three.
                    const auto [cmd, sub] = commands[row++ % 3];
                    Prepare(plane, flipLR, flipTB, gridFlag);
                    EXPECT_EQ(Result({.Msg = ICM_OBLIQUE_EXECUTE, .Cmd = cmd}), 1);
                    EXPECT_EQ(SentWords(), ExecuteSequence(plane, flipLR, flipTB, sub, 0, flipAxes));
                    Send({.Msg = ICM_EXIT_VIRTUALSCAN});
                    Engine().Reset();
                }
            }
        }
    }
}

TEST_F(ObliqueExecuteTest, InvertAndTheStoredRotationAxis)
{
    Prepare(0, false, false);
    ASSERT_EQ(Result({.Msg = ICM_SET_POST_PROCESSING, .Cmd = MI_POST_INVERT, .Param0 = 1}), 1);
    ASSERT_EQ(Result({.Msg = ICM_SLICE_ROTATION, .Cmd = ICC_AXIS_Z, .Param0 = 30}), 1);
    EXPECT_EQ(Result({.Msg = ICM_OBLIQUE_EXECUTE, .Cmd = ICC_OBLIQUE_EXECUTE_1}), 1);
    std::vector<Sent> expected = ExecuteSequence(0, false, false, 0x160, 1);
    // Execute uses the axis stored by the rotation message, z, but sends angle 0: the 30 degrees
    // still pending are not applied here.
    expected[4] = {ECM_SET_VIEW_ANGLE, 0x20, 0};
    EXPECT_EQ(SentWords(), expected);
}

// The command is checked before the sequence starts, so no view state has been changed when 1109
// comes back. Both flips are on to make any stray message show.
TEST_F(ObliqueExecuteTest, AnUnknownCommandSendsNothing)
{
    Prepare(1, true, true);
    for (const int32_t cmd : {0, 0x1400, 0x1440, kMax}) {
        EXPECT_EQ(Result({.Msg = ICM_OBLIQUE_EXECUTE, .Cmd = cmd}), 1109);
    }
    EXPECT_TRUE(Engine().Calls().empty());
}

TEST_F(ObliqueExecuteTest, AFailingReferenceStepReturnsItsOwnCode)
{
    Prepare(0, true, false);
    const std::vector<Sent> full = ExecuteSequence(0, true, false, 0x160);
    Engine().AnswerOnce(ECM_SET_VIEW_VECTORS, 0, {.Result = 1108});
    EXPECT_EQ(Result({.Msg = ICM_OBLIQUE_EXECUTE, .Cmd = ICC_OBLIQUE_EXECUTE_1}), 1108);
    // The prefixes end with the failing message: four entries for the vectors and three for the
    // reference size. No flip has been sent by then, so there is none to undo.
    EXPECT_EQ(SentWords(), std::vector<Sent>(full.begin(), full.begin() + 4));
    Engine().ClearCalls();
    Engine().AnswerOnce(ECM_SET_REF_SIZE_MM, 0, {.Result = 1110});
    EXPECT_EQ(Result({.Msg = ICM_OBLIQUE_EXECUTE, .Cmd = ICC_OBLIQUE_EXECUTE_1}), 1110);
    EXPECT_EQ(SentWords(), std::vector<Sent>(full.begin(), full.begin() + 3));

    // Without a reference size: 1111 after step 1.
    Send({.Msg = ICM_EXIT_VIRTUALSCAN});
    Create();
    EXPECT_EQ(Result({.Msg = ICM_OBLIQUE_EXECUTE, .Cmd = ICC_OBLIQUE_EXECUTE_1}), 1111);
    EXPECT_EQ(SentWords(), std::vector<Sent>(full.begin(), full.begin() + 2));
}

// A failed execute must still turn the view back, or later messages would work on a flipped view.
// The expected list is therefore the full one, and the code is that of ECM_EXECUTE, not of the
// undo that follows it.
TEST_F(ObliqueExecuteTest, AFailedExecuteUndoesTheFlipsAndReportsItsCode)
{
    for (const bool flips : {false, true}) {
        SCOPED_TRACE(flips);
        Prepare(2, flips, flips);
        Engine().Answer(ECM_EXECUTE, 0x170, {.Result = 1114});
        EXPECT_EQ(Result({.Msg = ICM_OBLIQUE_EXECUTE, .Cmd = ICC_OBLIQUE_EXECUTE_2}), 1114);
        EXPECT_EQ(SentWords(), ExecuteSequence(2, flips, flips, 0x170));
        Send({.Msg = ICM_EXIT_VIRTUALSCAN});
        Engine().Reset();
    }
    // A successful execute reports the last message, the undo's transform.
    Prepare(0, false, true);
    // All transforms of plane 0 now fail, yet the sequence runs to its end: their results are not
    // checked on the way. The last one is the answer because the undo of the flip ends with it.
    Engine().Answer(ECM_UPDATE_TRANSFORM, 0x00, {.Result = 1108});
    Engine().ClearCalls();
    EXPECT_EQ(Result({.Msg = ICM_OBLIQUE_EXECUTE, .Cmd = ICC_OBLIQUE_EXECUTE_1}), 1108);
    EXPECT_EQ(SentWords(), ExecuteSequence(0, false, true, 0x160));
}

// ---- Images ----------------------------------------------------------------

class ObliqueImageTest : public ObliqueMessagesTest {
protected:
    // Odd and unequal sides make exchanged dimensions, or a middle row or column handled wrongly,
    // visible in the pixels.
    static constexpr int kWidth = 7;
    static constexpr int kHeight = 5;

    void SetUp() override
    {
        // The base set-up has to run first, because PrepareView below relies on it.
        ObliqueMessagesTest::SetUp();
        PrepareView(kWidth, kHeight);
        std::mt19937 random(5);
        std::uniform_int_distribution<int> byte(0, 255);
        engineImage_ = {kWidth, kHeight, std::vector<uint8_t>(kWidth * kHeight)};
        for (auto& p : engineImage_.Pixels) {
            p = static_cast<uint8_t>(byte(random));
        }
        // Both image requests get the same pixels, so a difference between the two results comes
        // from the controller's processing.
        for (const uint32_t sub : {0x70u, 0x80u}) {
            Engine().Answer(ECM_GET_IMAGE, sub, {.Bytes = engineImage_.Pixels});
        }
    }

    std::vector<uint8_t> Fetch(int32_t cmd, int32_t expected = 1)
    {
        // Room for the largest display, 576 x 576, filled with a marker byte. The check below
        // finds writes beyond the 7 x 5 pixels.
        std::vector<uint8_t> buffer(576 * 576, 0xEE);
        EXPECT_EQ(Result({.Msg = ICM_GET_OBLIQUE_IMAGE, .Cmd = cmd, .ReplyPtr = buffer.data()}), expected);
        // The engine writes straight into the caller's buffer, so the processing afterwards works
        // in place.
        EXPECT_EQ(Engine().Calls().back().ReplyPtr, buffer.data());
        EXPECT_TRUE(std::all_of(buffer.begin() + kWidth * kHeight, buffer.end(),
                                [](uint8_t b) { return b == 0xEE; }));
        buffer.resize(kWidth * kHeight);
        return buffer;
    }

    void SetPost(int32_t kind, int32_t on, int32_t value1 = 0)
    {
        ASSERT_EQ(Result({.Msg = ICM_SET_POST_PROCESSING, .Cmd = kind, .Param0 = on, .Param1 = value1}), 1);
    }

    // The pixels before any processing, kept to compare against and to feed the reference steps.
    reference::Image engineImage_;
};

TEST_F(ObliqueImageTest, ANullBufferSendsNothing)
{
    EXPECT_EQ(Result({.Msg = ICM_GET_OBLIQUE_IMAGE, .Cmd = ICC_OBLIQUE_IMAGE_1}), 1108);
    EXPECT_EQ(Result({.Msg = ICM_GET_OBLIQUE_IMAGE, .Cmd = ICC_OBLIQUE_IMAGE_2}), 1108);
    EXPECT_TRUE(Engine().Calls().empty());
}

TEST_F(ObliqueImageTest, TheFirstImageRunsThePipelineAndSpeckleWhateverTheSlice)
{
    SetPost(MI_POST_SHARPEN, 1, 512);
    SetPost(MI_POST_FLIPIMAGE_LR, 1);
    SetPost(MI_POST_SPECKREST, 1, 3);
    // Speckle is left out of the reference steps; the recording filter shows it by adding its
    // marker to each pixel.
    reference::Steps steps;
    steps.Sharpen = true;
    steps.SharpenLevel = 512;
    steps.FlipLR = true;
    const std::vector<uint8_t> piped = reference::Pipeline(engineImage_, steps).Pixels;
    // Codes other than the two image commands are treated as the first image.
    for (const int32_t cmd : {ICC_OBLIQUE_IMAGE_1, 0x1430, 0}) {
        SCOPED_TRACE(cmd);
        Engine().ClearCalls();
        Filter().Reset();
        const std::vector<uint8_t> image = Fetch(cmd);
        EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_GET_IMAGE, 0x70, 0}}));
        // The speckle setting names slice 3 while the current slice is 0, and the filter runs all
        // the same.
        ASSERT_EQ(Filter().Calls().size(), 1u) << "current slice 0, speckle slice 3";
        EXPECT_TRUE(Filter().Calls()[0].SourceEqualedTarget);
        for (size_t i = 0; i < image.size(); ++i) {
            // The cast wraps the sum modulo 256, as byte arithmetic does; without it bright pixels
            // would compare as values above 255.
            EXPECT_EQ(image[i], static_cast<uint8_t>(piped[i] + RecordingFilter::kMarker));
        }
    }
}

TEST_F(ObliqueImageTest, TheFirstImageWithoutStepsIsTheEngines)
{
    EXPECT_EQ(Fetch(ICC_OBLIQUE_IMAGE_1), engineImage_.Pixels);
    EXPECT_TRUE(Filter().Calls().empty());
}

TEST_F(ObliqueImageTest, TheSecondImageIsOnlyFlipped)
{
    SetPost(MI_POST_SHARPEN, 1, 512);
    // The speckle setting names the current slice 0, so it is the choice of the second image that
    // keeps the filter from running.
    SetPost(MI_POST_SPECKREST, 1, 0);
    EXPECT_EQ(Fetch(ICC_OBLIQUE_IMAGE_2), engineImage_.Pixels);
    EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_GET_IMAGE, 0x80, 0}}));
    SetPost(MI_POST_FLIPIMAGE_TB, 1);
    SetPost(MI_POST_FLIPIMAGE_LR, 1);
    // The two flips give the same picture in either order, so this result does not fix the order
    // in which they are applied.
    EXPECT_EQ(Fetch(ICC_OBLIQUE_IMAGE_2),
              reference::FlipTopBottom(reference::FlipLeftRight(engineImage_)).Pixels);
    EXPECT_TRUE(Filter().Calls().empty());
}

// Speckle is on so that the filter would be called on success. After the failure neither the
// filter nor the flips touch the buffer, and the filler byte is still there.
TEST_F(ObliqueImageTest, AnEngineFailurePassesUnprocessed)
{
    SetPost(MI_POST_SPECKREST, 1, 0);
    Engine().Answer(ECM_GET_IMAGE, 0x70, {.Result = 1114});
    std::vector<uint8_t> buffer(576 * 576, 0xEE);
    EXPECT_EQ(Result({.Msg = ICM_GET_OBLIQUE_IMAGE, .Cmd = ICC_OBLIQUE_IMAGE_1, .ReplyPtr = buffer.data()}), 1114);
    EXPECT_TRUE(Filter().Calls().empty());
    EXPECT_EQ(buffer[0], 0xEE);
}

TEST_F(ObliqueImageTest, WithoutThePostProcessorTheImageAnswers1108)
{
    // The controller from SetUp has to go first, so that the failing engine creation applies to a
    // new one.
    Send({.Msg = ICM_EXIT_VIRTUALSCAN});
    Engine().AnswerOnce(ECM_CREATE_ENGINE, 0, {.Result = 1108});
    ASSERT_EQ(Result({.Msg = ICM_CREATE_VIRTUALSCAN}), 1108);
    Engine().ClearCalls();
    std::vector<uint8_t> buffer(576 * 576, 0);
    // The image is requested from the engine first, and 1108 is the answer because the processing
    // that should follow has nothing to run on.
    EXPECT_EQ(Result({.Msg = ICM_GET_OBLIQUE_IMAGE, .Cmd = ICC_OBLIQUE_IMAGE_2, .ReplyPtr = buffer.data()}), 1108);
    EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_GET_IMAGE, 0x80, 0}}));
}

// ---- Exit, marker, contour -------------------------------------------------

TEST_F(ObliqueMessagesTest, ExitClearsTheEnginesContourAndKeepsTheLine)
{
    PrepareView(100, 80);
    DrawLine({10, 20}, {30, 40});
    EXPECT_EQ(Result({.Msg = ICM_OBLIQUE_EXIT}), 1);
    Engine().AnswerOnce(ECM_OBLIQUE_CONTOUR_CLEAR, 0, {.Result = 1108});
    EXPECT_EQ(Result({.Msg = ICM_OBLIQUE_EXIT}), 1108);
    EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_OBLIQUE_CONTOUR_CLEAR, 0}, {ECM_OBLIQUE_CONTOUR_CLEAR, 0}}));
    EXPECT_EQ(ReportedLine(), (std::pair<Point, Point>{{10, 20}, {30, 40}}));
}

TEST_F(ObliqueMessagesTest, MarkerPositionComesFromTheEngine)
{
    Create();
    Engine().AnswerOnce(ECM_GET_OBLIQUE_MARKER_POS, 0, {.Param0 = 12, .Param1 = 80, .Param2 = 5});
    const Msg2DReply reply = Send({.Msg = ICM_GET_OBLIQUE_MARKER_POS});
    EXPECT_EQ(reply.Result, 1);
    EXPECT_EQ(reply.Param0, 12);
    EXPECT_EQ(reply.Param1, 80);
    // The engine's third word, 5, is not passed on: the reply's field still holds the value it had
    // before the call.
    EXPECT_EQ(reply.Param2, kSentinel);
    Engine().AnswerOnce(ECM_GET_OBLIQUE_MARKER_POS, 0, {.Result = 1108});
    EXPECT_EQ(Result({.Msg = ICM_GET_OBLIQUE_MARKER_POS}), 1108);
    EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_GET_OBLIQUE_MARKER_POS, 0}, {ECM_GET_OBLIQUE_MARKER_POS, 0}}));
}

// The caller's array goes to the engine by address, with the count beside it. The count is not
// checked here: -1 reaches the engine, whose code 1125 comes back. A null pointer is refused
// first.
TEST_F(ObliqueMessagesTest, ContourSavePassesCountAndPoints)
{
    Create();
    ObliqueContourPoint points[3] = {{1, 2}, {3, 4}, {5, 6}};
    EXPECT_EQ(Result({.Msg = ICM_SET_OBLIQUE_CONTOUR_4SAVE, .Param0 = 3, .Ptr = points}), 1);
    ASSERT_EQ(Engine().Calls().size(), 1u);
    EXPECT_EQ(Engine().Calls()[0].Words, (Sent{ECM_SET_OBLIQUE_CONTOUR_4SAVE, 0, 3}));
    EXPECT_EQ(Engine().Calls()[0].Ptr, static_cast<void*>(points));
    Engine().AnswerOnce(ECM_SET_OBLIQUE_CONTOUR_4SAVE, 0, {.Result = 1125});
    EXPECT_EQ(Result({.Msg = ICM_SET_OBLIQUE_CONTOUR_4SAVE, .Param0 = -1, .Ptr = points}), 1125);
    Engine().ClearCalls();
    EXPECT_EQ(Result({.Msg = ICM_SET_OBLIQUE_CONTOUR_4SAVE, .Param0 = 3}), 1108);
    EXPECT_TRUE(Engine().Calls().empty());
}

TEST_F(ObliqueMessagesTest, ContourLoadCountAndDataWithOrWithoutACapacity)
{
    Create();
    Engine().Answer(ECM_GET_OBLIQUE_CONTOUR_4LOAD, 0x00, {.Param0 = 7});
    // The count comes back in Param0, so this request needs no buffer; the data request below
    // answers 1108 without one.
    const Msg2DReply count =
        Send({.Msg = ICM_GET_OBLIQUE_CONTOUR_4LOAD, .Cmd = ICC_GET_OBLIQUE_CONTOUR_NUMBER});
    EXPECT_EQ(count.Result, 1);
    EXPECT_EQ(count.Param0, 7);

    // A buffer of two points for a contour of seven: the engine copies two.
    const ObliqueContourPoint stored[2] = {{1.5, 2.5}, {3.5, 4.5}};
    std::vector<uint8_t> bytes(sizeof stored);
    std::memcpy(bytes.data(), stored, sizeof stored);
    Engine().Answer(ECM_GET_OBLIQUE_CONTOUR_4LOAD, 0x10, {.Param0 = 2, .Bytes = bytes});
    Engine().ClearCalls();
    ObliqueContourPoint buffer[2] = {};
    const Msg2DReply data = Send({.Msg = ICM_GET_OBLIQUE_CONTOUR_4LOAD,
                                  .Cmd = ICC_GET_OBLIQUE_CONTOUR_DATA,
                                  .Param0 = 2,
                                  .ReplyPtr = buffer});
    EXPECT_EQ(data.Result, 1);
    EXPECT_EQ(data.Param0, 2);
    EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_GET_OBLIQUE_CONTOUR_4LOAD, 0x10, 2}}));
    EXPECT_EQ(Engine().Calls()[0].ReplyPtr, static_cast<void*>(buffer));
    EXPECT_EQ(buffer[1].y, 4.5);

    // A capacity below 1 sets no limit: it reaches the engine as it stands,
    // whose own request copies every stored point then.
    for (const int32_t capacity : {0, -1, kMin}) {
        // The scripted reply still carries two points, so these requests fit the two-point buffer
        // although they name no limit.
        SCOPED_TRACE(capacity);
        Engine().ClearCalls();
        EXPECT_EQ(Result({.Msg = ICM_GET_OBLIQUE_CONTOUR_4LOAD,
                          .Cmd = ICC_GET_OBLIQUE_CONTOUR_DATA,
                          .Param0 = capacity,
                          .ReplyPtr = buffer}),
                  1);
        EXPECT_EQ(SentWords(), (std::vector<Sent>{{ECM_GET_OBLIQUE_CONTOUR_4LOAD, 0x10, capacity}}));
        EXPECT_EQ(Engine().Calls()[0].ReplyPtr, static_cast<void*>(buffer));
    }
    Engine().ClearCalls();
    EXPECT_EQ(Result({.Msg = ICM_GET_OBLIQUE_CONTOUR_4LOAD, .Cmd = ICC_GET_OBLIQUE_CONTOUR_DATA, .Param0 = 2}),
              1108);
    EXPECT_TRUE(Engine().Calls().empty());
    // With a buffer present the engine is asked, and its failure is passed on unchanged.
    Engine().Answer(ECM_GET_OBLIQUE_CONTOUR_4LOAD, 0x10, {.Result = 1108});
    EXPECT_EQ(Result({.Msg = ICM_GET_OBLIQUE_CONTOUR_4LOAD,
                      .Cmd = ICC_GET_OBLIQUE_CONTOUR_DATA,
                      .Param0 = 2,
                      .ReplyPtr = buffer}),
              1108);
}

}  // namespace
}  // namespace sweepcast::test
