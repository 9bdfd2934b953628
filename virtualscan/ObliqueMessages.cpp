/*
 * Lets the user draw, shift and turn the line of an oblique cut, runs the cut in the engine and
 * fetches its image. A line goes through start, optional moves and finish, with Drawing marking
 * the open stretch. Two copies of its ends are kept: ShownStart and ShownEnd with Centre are the
 * base that rotations start from, while LineStart and LineEnd are the current line. ObliqueExecute
 * also relies on the plane, size, axis and magnification that the multi-slice handlers leave in
 * controller.View.
 */
#include "virtualscan/ObliqueMessages.h"

#include <optional>

#include "virtualscan/EngineLink.h"
#include "virtualscan/ImageMessages.h"
#include "virtualscan/ReferencePlaneAxes.h"
#include "virtualscan/ViewSteps.h"

namespace sweepcast {

namespace {

constexpr int32_t kHalfTurn = 180;

// Measured against the size stored by SetDisplaySize; while that is still zero, no point is
// inside.
bool InsideView(const VirtualScanController& controller, LinePoint point)
{
    return InsideImage(point, controller.View.Width, controller.View.Height);
}

// Only a start message names a mode; extend and finish leave it at 0.
int32_t SendContour(uint32_t sub, LinePoint point, int32_t mode = 0)
{
    return EngineResult(
        {.Msg = ECM_OBLIQUE_CONTOUR, .Cmd = sub, .Param0 = point.X, .Param1 = point.Y, .Param2 = mode});
}

// The mouse-down: a point on the image starts a line or contour in `mode`.
int32_t StartLine(VirtualScanController& controller, LinePoint point, int16_t mode)
{
    if (!InsideView(controller, point)) {
        return ERR_OUT_OF_RANGE;
    }
    ObliqueState& oblique = controller.Oblique;
    // The start goes into both copies, so the base for rotation and the current line agree from
    // the first point on.
    oblique.LineStart = point;
    oblique.ShownStart = point;
    oblique.Mode = mode;
    const int32_t result = SendContour(ECC_CONTOUR_START, point, mode);
    // Set whatever the engine answered, so the moves and the mouse-up that follow are still
    // accepted.
    oblique.Drawing = true;
    return result;
}

// The mouse-up: a point on the image closes the drawing.
int32_t FinishLine(VirtualScanController& controller, LinePoint point)
{
    // A release outside the image leaves Drawing on, so the line can still be finished by a later
    // point inside.
    if (!InsideView(controller, point)) {
        return ERR_OUT_OF_RANGE;
    }
    ObliqueState& oblique = controller.Oblique;
    if (!oblique.Drawing) {
        return ERR_ALREADY_EXISTS;
    }
    oblique.LineEnd = point;
    oblique.ShownEnd = point;
    // The centre needs both ends, so it becomes valid for a rotation only here.
    oblique.Centre = LineCentre(oblique.ShownStart, point);
    const int32_t result = SendContour(ECC_CONTOUR_FINISH, point);
    oblique.Drawing = false;
    return result;
}

// Param0 to Param3 carry start X, start Y, end X and end Y, in that order.
void ReportLine(const ObliqueState& oblique, Msg2DReply& reply)
{
    reply.Param0 = oblique.LineStart.X;
    reply.Param1 = oblique.LineStart.Y;
    reply.Param2 = oblique.LineEnd.X;
    reply.Param3 = oblique.LineEnd.Y;
}

LinePoint RequestPoint(const Msg2DRequest& request)
{
    return {request.Param0, request.Param1};
}

std::optional<uint32_t> CutExecuteSubCode(int32_t cmd)
{
    switch (cmd) {
        case ICC_OBLIQUE_EXECUTE_1:
            return ECC_EXECUTE_CUT_A;
        case ICC_OBLIQUE_EXECUTE_2:
            return ECC_EXECUTE_CUT_B;
        case ICC_OBLIQUE_EXECUTE_3:
            return ECC_EXECUTE_CUT_C;
        default:
            return std::nullopt;
    }
}

// A half turn of the reference plane for each flip that is on, so that the
// section comes out as the flipped image shows it: left-right about the axis
// along the image rows, top-bottom about the axis along its columns. `sign`
// -1 turns back. The result of the last message, or `none` when no flip is on.
int32_t TurnForFlips(const VirtualScanController& controller, int32_t sign, int32_t none)
{
    const int32_t plane = controller.View.ReferencePlane;
    const quadrel::PlaneAxes axes = ReferencePlaneAxes(plane, controller.AcquisitionGrid);
    int32_t result = none;
    // The transform is refreshed after each turn, and its answer, not that of the angle message,
    // is what the function returns. Undoing runs in the same order as applying, which is sound
    // because half turns about two perpendicular axes give the same result in either order.
    const auto turn = [&](int32_t axis) {
        EngineResult({.Msg = ECM_SET_VIEW_ANGLE, .Cmd = AxisSubCode(axis), .Param0 = sign * kHalfTurn});
        result = UpdateTransform(plane);
    };
    if (controller.Post.FlipLROn) {
        turn(axes.second);
    }
    if (controller.Post.FlipTBOn) {
        turn(axes.first);
    }
    return result;
}

}  // namespace

// Does the first preparation if InitMsv has not already done it, since both clear the same
// FirstSetUp flag. A failed preparation returns with the flag still set, so the next init repeats
// it.
int32_t ObliqueInit(VirtualScanController& controller, const Msg2DRequest&, Msg2DReply&)
{
    int32_t result = ERR_OK;
    if (controller.FirstSetUp) {
        const SetUpOutcome setUp = PrepareAndReadScanInfo(controller);
        if (!setUp.Prepared) {
            return setUp.Result;
        }
        result = setUp.Result;
        // Here the answer of the vector read replaces that of the set-up; otherwise the set-up's
        // own result is returned.
        if (controller.ColourFlag == 1) {
            UpdateAllTransforms();
            result = GetViewVectors(controller.View);
        }
    }
    // Only the mode and the open drawing are reset; the line's stored points stay until the next
    // start.
    controller.Oblique.Mode = CUT_LINE_STRAIGHT;
    controller.Oblique.Drawing = false;
    controller.FirstSetUp = false;
    return result;
}

// Every Cmd other than ICC_OBLIQUE_STYLE_2 that arrives here starts a straight line.
int32_t ObliqueMouseDown(VirtualScanController& controller, const Msg2DRequest& request,
                         Msg2DReply&)
{
    const int16_t mode =
        request.Cmd == ICC_OBLIQUE_STYLE_2 ? int16_t{CUT_LINE_FREEHAND} : int16_t{CUT_LINE_STRAIGHT};
    return StartLine(controller, RequestPoint(request), mode);
}

// Passes the point to the engine without storing it, so the controller knows a freehand contour
// only by its two ends. The position is tested before the drawing state, so a move outside the
// image answers ERR_OUT_OF_RANGE even when nothing is being drawn.
int32_t ObliqueMouseMove(VirtualScanController& controller, const Msg2DRequest& request,
                         Msg2DReply&)
{
    const LinePoint point = RequestPoint(request);
    if (!InsideView(controller, point)) {
        return ERR_OUT_OF_RANGE;
    }
    if (!controller.Oblique.Drawing) {
        return ERR_ALREADY_EXISTS;
    }
    return SendContour(ECC_CONTOUR_EXTEND, point);
}

int32_t ObliqueMouseUp(VirtualScanController& controller, const Msg2DRequest& request, Msg2DReply&)
{
    return FinishLine(controller, RequestPoint(request));
}

// Rebuilds the view much as SliceControl does, moves the reference plane, applies the flips as
// half turns, runs the cut and turns back. The flips must enclose the execute, or the engine's
// plane would stay turned for the next request.
int32_t ObliqueExecute(VirtualScanController& controller, const Msg2DRequest& request, Msg2DReply&)
{
    // The Cmd is checked before any message, so a bad one leaves no flip applied.
    const std::optional<uint32_t> sub = CutExecuteSubCode(request.Cmd);
    if (!sub) {
        return ERR_BAD_INDEX;
    }
    MultiSliceState& view = controller.View;
    const int32_t plane = view.ReferencePlane;
    ResetView(view.Camera.Mode);
    UpdateTransform(plane);
    if (const int32_t sized = ApplyReferenceSizeAndVectors(view); sized != ERR_OK) {
        return sized;
    }
    // Names the axis of the last rotation or orientation but, unlike SliceControl, passes no
    // pending angle.
    EngineResult({.Msg = ECM_SET_VIEW_ANGLE, .Cmd = static_cast<uint32_t>(view.AxisSub)});
    UpdateAllTransforms();
    EngineResult({.Msg = ECM_SET_MAGNIFICATION, .Param0 = view.Magnification});
    UpdateTransform(plane);
    // Tested before the plane is moved and the flips are applied, so this return has no half turn
    // to undo.
    if (!PanFits(view)) {
        return ERR_OUT_OF_RANGE;
    }
    MoveReferencePlane(controller);
    UpdateTransform(plane);
    TurnForFlips(controller, 1, ERR_OK);
    // Sent for both settings, so an invert left on by an earlier cut is switched off again.
    EngineResult({.Msg = ECM_SET_INVERT, .Param0 = controller.Post.InvertOn ? 1 : 0});
    const int32_t executed = EngineResult({.Msg = ECM_EXECUTE, .Cmd = *sub});
    // The flips are undone whatever the execute answered, and its failure (such as
    // 1114) is the answer rather than the undo's success.
    const int32_t undone = TurnForFlips(controller, -1, executed);
    // With no flip on, the undo hands back the value of `executed` unchanged. A failed undo is
    // reported only when the cut itself succeeded.
    return executed != ERR_OK ? executed : undone;
}

// The engine writes straight into the caller's buffer and PostProcessImage then works on that same
// buffer. No size is passed along, so the caller must provide room for the whole image.
// ICC_OBLIQUE_IMAGE_2 selects the second image, which gets the flips only; any other Cmd selects
// the first with the grey treatment.
int32_t GetObliqueImage(VirtualScanController& controller, const Msg2DRequest& request,
                        Msg2DReply& reply)
{
    if (reply.Ptr == nullptr) {
        return ERR_NULL_OBJECT;
    }
    const bool second = request.Cmd == ICC_OBLIQUE_IMAGE_2;
    const int32_t result =
        EngineResult({.Msg = ECM_GET_IMAGE,
                      .Cmd = second ? ECC_IMAGE_EXTRA_2 : ECC_IMAGE_EXTRA_1,
                      .ReplyPtr = reply.Ptr});
    if (result != ERR_OK) {
        return result;
    }
    const int32_t processed = PostProcessImage(
        controller, reply.Ptr, second ? ImageTreatment::FlipsOnly : ImageTreatment::Grey, true);
    return processed != ERR_OK ? processed : result;
}

// Clears the contour in the engine; the line kept in controller.Oblique is not touched.
int32_t ObliqueExit(VirtualScanController&, const Msg2DRequest&, Msg2DReply&)
{
    return EngineResult({.Msg = ECM_OBLIQUE_CONTOUR_CLEAR});
}

// The position is copied whatever the result, so the caller has to check the answer before using
// it.
int32_t GetObliqueMarkerPos(VirtualScanController&, const Msg2DRequest&, Msg2DReply& reply)
{
    const Msg3DReply engine = SendToEngine({.Msg = ECM_GET_OBLIQUE_MARKER_POS});
    reply.Param0 = engine.Param0;
    reply.Param1 = engine.Param1;
    return static_cast<int32_t>(engine.Result);
}

// Shifts a straight line by Param0 pixels, along X for ICC_OBLIQUE_OFFSET_1 and along Y otherwise.
// A shift that does not fit, or a freehand line, still answers ERR_OK; the caller sees from the
// reported coordinates that nothing moved.
int32_t SetObliqueOffset(VirtualScanController& controller, const Msg2DRequest& request,
                         Msg2DReply& reply)
{
    ObliqueState& oblique = controller.Oblique;
    const bool horizontal = request.Cmd == ICC_OBLIQUE_OFFSET_1;
    const int64_t step = request.Param0;
    int32_t result = ERR_OK;
    if (oblique.Mode == CUT_LINE_STRAIGHT) {
        const int64_t start = (horizontal ? oblique.LineStart.X : oblique.LineStart.Y) + step;
        const int64_t end = (horizontal ? oblique.LineEnd.X : oblique.LineEnd.Y) + step;
        // Both ends must stay inside, so the line moves whole and keeps its length and slope. In a
        // 512 wide view, ends at X 100 and 500 can move by 10, to 110 and 510, but not by 20, as
        // 520 lies beyond 511.
        const int64_t last = (horizontal ? controller.View.Width : controller.View.Height) - int64_t{1};
        if (start >= 0 && start <= last && end >= 0 && end <= last) {
            (horizontal ? oblique.LineStart.X : oblique.LineStart.Y) = static_cast<int32_t>(start);
            (horizontal ? oblique.LineEnd.X : oblique.LineEnd.Y) = static_cast<int32_t>(end);
            result = EngineResult({.Msg = ECM_SET_OBLIQUE_OFFSET,
                                   .Cmd = horizontal ? ECC_OFFSET_1 : ECC_OFFSET_2,
                                   .Param0 = request.Param0});
        }
    }
    // The current line becomes the new base even when it was not shifted, so a turn already made
    // is kept and the next rotation angle counts from here.
    oblique.ShownStart = oblique.LineStart;
    oblique.ShownEnd = oblique.LineEnd;
    oblique.Centre = LineCentre(oblique.ShownStart, oblique.ShownEnd);
    ReportLine(oblique, reply);
    return result;
}

// Draws a straight line from given coordinates by running the mouse-down and mouse-up steps in one
// request, which leaves the same state as drawing by hand.
int32_t SetObliqueLineControlXY(VirtualScanController& controller, const Msg2DRequest& request,
                                Msg2DReply&)
{
    const LinePoint start{request.Param0, request.Param1};
    const LinePoint end{request.Param2, request.Param3};
    // Both points are checked before anything is stored or sent.
    if (!InsideView(controller, start) || !InsideView(controller, end)) {
        return ERR_OUT_OF_RANGE;
    }
    ObliqueState& oblique = controller.Oblique;
    oblique.ShownStart = start;
    oblique.ShownEnd = end;
    oblique.Centre = LineCentre(start, end);
    const int32_t started = StartLine(controller, start, CUT_LINE_STRAIGHT);
    if (started != ERR_OK) {
        return started;
    }
    return FinishLine(controller, end);
}

// Turns the base line by an absolute angle: 10 followed by 15 leaves it at 15 degrees, not 25. As
// the base is not changed here, truncation and sliding onto the border do not build up over many
// small turns. A freehand contour is refused.
int32_t ObliqueLineRotation(VirtualScanController& controller, const Msg2DRequest& request,
                            Msg2DReply& reply)
{
    ObliqueState& oblique = controller.Oblique;
    if (oblique.Mode == CUT_LINE_FREEHAND) {
        return ERR_ALREADY_EXISTS;
    }
    const int32_t width = controller.View.Width;
    const int32_t height = controller.View.Height;
    const std::optional<LinePoint> start =
        RotateLinePoint(oblique.ShownStart, oblique.Centre, request.Param0, width, height);
    const std::optional<LinePoint> end =
        RotateLinePoint(oblique.ShownEnd, oblique.Centre, request.Param0, width, height);
    // Empty when the view has no size yet or a turned coordinate does not fit 32 bits; nothing has
    // been sent by then.
    if (!start || !end) {
        return ERR_OUT_OF_RANGE;
    }
    int32_t result = SendContour(ECC_CONTOUR_START, *start, CUT_LINE_STRAIGHT);
    if (result != ERR_OK) {
        return result;
    }
    result = SendContour(ECC_CONTOUR_FINISH, *end);
    if (result != ERR_OK) {
        return result;
    }
    // Stored only after the engine has taken both ends, so a refusal leaves the previous line as
    // the current one.
    oblique.LineStart = *start;
    oblique.LineEnd = *end;
    ReportLine(oblique, reply);
    return ERR_OK;
}

// The caller's points go to the engine by pointer, with Param0 passed on unchecked; no copy is
// kept in the controller.
int32_t SetObliqueContour4Save(VirtualScanController&, const Msg2DRequest& request, Msg2DReply&)
{
    if (request.Ptr == nullptr) {
        return ERR_NULL_OBJECT;
    }
    return EngineResult(
        {.Msg = ECM_SET_OBLIQUE_CONTOUR_4SAVE, .Param0 = request.Param0, .Ptr = request.Ptr});
}

// Meant for two calls: ICC_GET_OBLIQUE_CONTOUR_NUMBER gives the number in Param0 and needs no
// buffer, so the caller can size one for the second call. Any other Cmd fetches the points and
// requires reply.Ptr.
int32_t GetObliqueContour4Load(VirtualScanController&, const Msg2DRequest& request,
                               Msg2DReply& reply)
{
    if (request.Cmd == ICC_GET_OBLIQUE_CONTOUR_NUMBER) {
        const Msg3DReply engine =
            SendToEngine({.Msg = ECM_GET_OBLIQUE_CONTOUR_4LOAD, .Cmd = ECC_CONTOUR_NUMBER});
        reply.Param0 = engine.Param0;
        return static_cast<int32_t>(engine.Result);
    }
    if (reply.Ptr == nullptr) {
        return ERR_NULL_OBJECT;
    }
    // The capacity goes to the engine as it stands: below 1 it copies every
    // stored point, as its own request does, so a caller that names no
    // capacity still gets the contour.
    const Msg3DReply engine = SendToEngine({.Msg = ECM_GET_OBLIQUE_CONTOUR_4LOAD,
                                            .Cmd = ECC_CONTOUR_DATA,
                                            .Param0 = request.Param0,
                                            .ReplyPtr = reply.Ptr});
    // Param0 now holds the engine's own figure in place of the preset 0, also when the result is
    // an error.
    reply.Param0 = engine.Param0;
    return static_cast<int32_t>(engine.Result);
}

}  // namespace sweepcast
