/*
 * Keeps the state of the multi-slice view in controller.View and drives the 3D engine from it.
 * Rotation, orientation and translation requests merely record what is wanted; SliceControl later
 * sends the recorded turn, slice and magnification to the engine in a fixed order, so it has to
 * follow them. InitMsv puts the bookkeeping back to its start values, and SetRefSizeMm fills the
 * slice ranges that GetPlaneSize reports. Requests carry absolute angles, and the handlers turn
 * these into differences against the last value seen.
 */
#include "virtualscan/MultiSliceMessages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "virtualscan/EngineLink.h"
#include "virtualscan/SideCheck.h"
#include "virtualscan/ReferencePlaneAxes.h"
#include "virtualscan/ViewSteps.h"

namespace sweepcast {

namespace {

// Guards the three-entry arrays that are indexed by plane.
bool IsPlane(int32_t value)
{
    return value >= 0 && value <= 2;
}

// The difference of two 32-bit values can need 33 bits, so callers subtract in 64 bits and limit
// the result here: 2147483647 - (-1) becomes 2147483647 instead of overflowing.
int32_t SaturateToInt32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// The first set-up: render preparation and information block, then, for a
// loaded file, the second user block.
SetUpOutcome FirstSetUp(VirtualScanController& controller)
{
    // The second read replaces Result but not Prepared, and InitMsv looks at Result only when
    // Prepared is false.
    SetUpOutcome outcome = PrepareAndReadScanInfo(controller);
    if (outcome.Prepared && controller.ColourFlag == 1) {
        outcome.Result = EngineResult({.Msg = ECM_GET_INFO,
                                       .Cmd = ECC_INFO_USER2,
                                       .ReplyPtr = controller.User2Info.data()});
    }
    return outcome;
}

}  // namespace

// Clears the differences and last values first, so the next rotation or orientation is measured
// from zero. The preparation runs once per controller, guarded by FirstSetUp, which ObliqueInit
// shares.
int32_t InitMsv(VirtualScanController& controller, const Msg2DRequest&, Msg2DReply&)
{
    MultiSliceState& view = controller.View;
    view.Magnification = 100;
    view.SliceStep = 0;
    view.LastOrientationValue = 0;
    view.CurrentSlice = 0;
    view.LastAngle = {};
    view.PendingAngle = 0;
    view.AxisSub = 0;
    if (controller.FirstSetUp) {
        const SetUpOutcome setUp = FirstSetUp(controller);
        // Returning here leaves FirstSetUp set, so the next init tries the preparation again.
        if (!setUp.Prepared) {
            return setUp.Result;
        }
    }
    // This mode is set by a preceding ICC_CAMERA_STATE_1 request, which also stored the two words.
    // They hold the pan in hundredths: a Word1 of 1250 gives a PanX of 12.5.
    if (view.Camera.Mode == VIEW3D_MODE_CAMERA_READ) {
        view.PanX = static_cast<double>(view.Camera.Word1) * 0.01;
        view.PanY = static_cast<double>(view.Camera.Word2) * 0.01;
        ResetView(VIEW3D_MODE_CAMERA_READ);
    } else {
        view.PanX = kFirstPan;
        view.PanY = kFirstPan;
        ResetView(VIEW3D_MODE_NORMAL);
    }
    UpdateAllTransforms();
    const int32_t result = GetViewVectors(view);
    view.LayoutCount = 6;
    controller.FirstSetUp = false;
    return result;
}

// Changes the buffer, pan and stored size only after the engine has accepted the new size for all
// three planes; an earlier refusal returns with the old values in place.
int32_t SetDisplaySize(VirtualScanController& controller, const Msg2DRequest& request, Msg2DReply&)
{
    const int32_t width = request.Param0;
    const int32_t height = request.Param1;
    if (const int32_t checked = CheckSides(width, height); checked != ERR_OK) {
        return checked;
    }
    MultiSliceState& view = controller.View;
    // Allocated first: without memory nothing is sent and nothing changes.
    std::vector<uint8_t> workBuffer(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    const int32_t reset = ResetView(view.Camera.Mode);
    if (reset != ERR_OK) {
        return reset;
    }
    for (int32_t plane = 0; plane < 3; ++plane) {
        const int32_t sized = EngineResult(
            {.Msg = ECM_SET_VIEW_SIZE, .Cmd = PlaneSubCode(plane), .Param0 = width, .Param1 = height});
        if (sized != ERR_OK) {
            return sized;
        }
    }
    controller.WorkBuffer.swap(workBuffer);
    // The first size has no predecessor to scale from, and dividing by a zero side would spoil the
    // pan. Later sizes keep the pan in proportion: going from 512 to 1024 wide turns a PanX of 10
    // into 20.
    if (view.Width == 0 || view.Height == 0) {
        view.PanX = kFirstPan;
        view.PanY = kFirstPan;
    } else {
        view.PanX *= static_cast<double>(width) / static_cast<double>(view.Width);
        view.PanY *= static_cast<double>(height) / static_cast<double>(view.Height);
    }
    view.Width = width;
    view.Height = height;
    return ERR_OK;
}

int32_t GetRefSizeMm(VirtualScanController&, const Msg2DRequest&, Msg2DReply& reply)
{
    if (reply.Ptr == nullptr) {
        return ERR_NULL_OBJECT;
    }
    double size = 0.0;
    const int32_t result = EngineResult({.Msg = ECM_GET_REF_SIZE_MM, .ReplyPtr = &size});
    if (result == ERR_OK) {
        // Copied bytewise, so the caller's buffer needs room for a double but no particular
        // alignment. It stays untouched when the engine fails.
        std::memcpy(reply.Ptr, &size, sizeof size);
    }
    return result;
}

// Sends the size and then asks the engine for each plane's slice count, since the offsets offered
// to the caller are derived from those counts.
int32_t SetRefSizeMm(VirtualScanController& controller, const Msg2DRequest& request, Msg2DReply&)
{
    if (request.Ptr == nullptr) {
        return ERR_NULL_OBJECT;
    }
    double size = 0.0;
    std::memcpy(&size, request.Ptr, sizeof size);
    // Tested before it is kept: a refused size leaves the last good one, so later
    // slices still step.
    if (!(size > 0.0) || !std::isfinite(size)) {
        return ERR_OUT_OF_RANGE;
    }
    MultiSliceState& view = controller.View;
    view.RefSizeMm = size;
    const int32_t result = EngineResult({.Msg = ECM_SET_REF_SIZE_MM, .Ptr = &view.RefSizeMm});
    if (result != ERR_OK) {
        return result;
    }
    int32_t last = ERR_OK;
    for (size_t plane = 0; plane < 3; ++plane) {
        int32_t count = 0;
        last = EngineResult({.Msg = ECM_GET_LAST_SLICE,
                             .Cmd = PlaneSubCode(static_cast<int32_t>(plane)),
                             .ReplyPtr = &count});
        if (last != ERR_OK) {
            // The planes after a failed one keep their earlier counts and offsets, and the failure
            // becomes the answer.
            break;
        }
        // The offsets lie evenly around a middle slice at 0, with division truncating toward zero:
        // a count of 5 gives -2 to 2, a count of 4 gives -1 to 1, and counts of 1 or 0 both give 0
        // to 0.
        const int64_t below = static_cast<int64_t>(count) - 1;
        view.SliceCount[plane] = count;
        view.LowestOffset[plane] = SaturateToInt32(-below / 2);
        view.HighestOffset[plane] = SaturateToInt32(below / 2);
    }
    return last;
}

// Answers from the values stored by the last SetRefSizeMm without asking the engine: the count
// goes to the buffer, the lowest and highest offsets to Param0 and Param1.
int32_t GetPlaneSize(VirtualScanController& controller, const Msg2DRequest& request,
                     Msg2DReply& reply)
{
    if (!IsPlane(request.Cmd)) {
        return ERR_BAD_INDEX;
    }
    if (reply.Ptr == nullptr) {
        return ERR_NULL_OBJECT;
    }
    const auto plane = static_cast<size_t>(request.Cmd);
    const MultiSliceState& view = controller.View;
    std::memcpy(reply.Ptr, &view.SliceCount[plane], sizeof(int32_t));
    reply.Param0 = view.LowestOffset[plane];
    reply.Param1 = view.HighestOffset[plane];
    return ERR_OK;
}

// Replaces the 6 set by InitMsv; nothing is sent to the engine.
int32_t SetLayoutSize(VirtualScanController& controller, const Msg2DRequest& request, Msg2DReply&)
{
    controller.View.LayoutCount = request.Param0;
    return ERR_OK;
}

int32_t SetSelectPlane(VirtualScanController& controller, const Msg2DRequest& request, Msg2DReply&)
{
    const int32_t plane = request.Param0;
    if (!IsPlane(plane)) {
        return ERR_BAD_INDEX;
    }
    MultiSliceState& view = controller.View;
    // PanY changes sign only on a step into or out of plane 2: 0 to 2 and 2 to 1 flip it, 0 to 1
    // and 2 to 2 do not. Going to plane 2 and back therefore restores the pan.
    if ((view.ReferencePlane == 2) != (plane == 2)) {
        view.PanY = -view.PanY;
    }
    view.ReferencePlane = plane;
    // Slices and angles recorded for the old plane mean nothing on the new one, so the differences
    // start again from zero.
    view.SliceStep = 0;
    view.LastOrientationValue = 0;
    view.CurrentSlice = 0;
    view.LastAngle = {};
    view.PendingAngle = 0;
    EngineResult({.Msg = ECM_SET_SELECT_PLANE, .Cmd = PlaneSubCode(plane)});
    return ERR_OK;
}

// Rebuilds the view from its reset state: reference size and vectors, the pending turn, the slice
// shift, the magnification, and last the move of the reference plane. A failure in the size or
// vector steps ends the sequence; the other messages' answers are dropped, and the final move
// supplies the result.
int32_t SliceControl(VirtualScanController& controller, const Msg2DRequest& request, Msg2DReply&)
{
    MultiSliceState& view = controller.View;
    const int32_t slice = request.Param0;
    ResetView(view.Camera.Mode);
    UpdateTransform(view.ReferencePlane);
    int32_t result = ApplyReferenceSizeAndVectors(view);
    if (result != ERR_OK) {
        return result;
    }
    const auto axis = static_cast<uint32_t>(view.AxisSub);
    EngineResult({.Msg = ECM_SET_VIEW_ANGLE, .Cmd = axis, .Param0 = view.PendingAngle});
    UpdateAllTransforms();
    if (view.OrientationFollows) {
        EngineResult({.Msg = ECM_ORIENTATION_ROTATE_AXIS, .Cmd = axis, .Param0 = view.PendingAngle});
    }
    result = GetViewVectors(view);
    if (result != ERR_OK) {
        return result;
    }
    // The turn has been sent and must not be repeated with the next slice. A failed GetViewVectors
    // returns before this, leaving the angle pending.
    view.PendingAngle = 0;
    // The engine axis to shift along depends on both the selected plane and the acquisition grid,
    // so it is looked up anew for each slice.
    EngineResult({.Msg = ECM_TRANSLATE_VIEW,
                  .Cmd = SliceAxisSubCode(view.ReferencePlane, controller.AcquisitionGrid),
                  .Param0 = slice});
    view.CurrentSlice = slice;
    UpdateTransform(view.ReferencePlane);
    if (view.OrientationFollows) {
        EngineResult({.Msg = ECM_ORIENTATION_ROTATE, .Param0 = slice});
    }
    EngineResult({.Msg = ECM_SET_MAGNIFICATION, .Param0 = view.Magnification});
    return MoveReferencePlane(controller);
}

// The buffer is checked before the plane, so null fails for any Cmd. A Cmd outside 0 to 2 leaves
// the buffer untouched and still answers ERR_OK.
int32_t GetCurPosition(VirtualScanController& controller, const Msg2DRequest& request,
                       Msg2DReply& reply)
{
    if (reply.Ptr == nullptr) {
        return ERR_NULL_OBJECT;
    }
    if (IsPlane(request.Cmd)) {
        std::memcpy(reply.Ptr, &controller.View.Position[static_cast<size_t>(request.Cmd)],
                    sizeof(int32_t));
    }
    return ERR_OK;
}

// Stores the value for GetCurPosition to hand back; a Cmd outside 0 to 2 is ignored with ERR_OK.
int32_t SetCurPosition(VirtualScanController& controller, const Msg2DRequest& request, Msg2DReply&)
{
    if (IsPlane(request.Cmd)) {
        controller.View.Position[static_cast<size_t>(request.Cmd)] = request.Param0;
    }
    return ERR_OK;
}

// Accepts 100 to 400, both included, where 100 is the value InitMsv sets. The number is also kept
// because SliceControl and ObliqueExecute send it again after resetting the view.
int32_t SetMagnification(VirtualScanController& controller, const Msg2DRequest& request,
                         Msg2DReply&)
{
    if (request.Param0 < 100 || request.Param0 > 400) {
        return ERR_OUT_OF_RANGE;
    }
    controller.View.Magnification = request.Param0;
    EngineResult({.Msg = ECM_SET_MAGNIFICATION, .Param0 = request.Param0});
    return ERR_OK;
}

// Turns an absolute angle into the step from the last one, remembered per reference plane and
// axis: 30 followed by 45 leaves 15 pending, and a following 40 leaves -5. PendingAngle holds a
// single step that the next rotation replaces, so SliceControl has to run between two rotations
// for both to reach the engine.
int32_t SliceRotation(VirtualScanController& controller, const Msg2DRequest& request, Msg2DReply&)
{
    int32_t axis = 0;
    switch (request.Cmd) {
    case ICC_AXIS_X:
        axis = 0;
        break;
    case ICC_AXIS_Y:
        axis = 1;
        break;
    case ICC_AXIS_Z:
        axis = 2;
        break;
    default:
        return ERR_BAD_INDEX;
    }
    MultiSliceState& view = controller.View;
    // A reference into the table, so it must be read for the difference before the new angle
    // overwrites it. The plane index relies on SetSelectPlane admitting only 0 to 2.
    int32_t& last = view.LastAngle[static_cast<size_t>(view.ReferencePlane)][static_cast<size_t>(axis)];
    view.PendingAngle = SaturateToInt32(static_cast<int64_t>(request.Param0) - last);
    last = request.Param0;
    view.AxisSub = static_cast<int32_t>(AxisSubCode(axis));
    return ERR_OK;
}

// Records the step from the last value, so 10 followed by 25 gives 15, and makes SliceControl send
// its two orientation messages from now on. It also changes the axis that SliceControl uses for
// the pending turn to Z.
int32_t SliceOrientation(VirtualScanController& controller, const Msg2DRequest& request,
                         Msg2DReply&)
{
    MultiSliceState& view = controller.View;
    view.SliceStep = SaturateToInt32(static_cast<int64_t>(request.Param0) - view.LastOrientationValue);
    view.LastOrientationValue = request.Param0;
    view.OrientationFollows = true;
    view.AxisSub = ECC_AXIS_Z;
    return ERR_OK;
}

// Adds to the pan, so repeated requests accumulate: 10 and then -4 move it by 6. Nothing is sent
// here.
int32_t SliceTranslation(VirtualScanController& controller, const Msg2DRequest& request,
                         Msg2DReply&)
{
    if (request.Cmd == ICC_AXIS_X) {
        controller.View.PanX += request.Param0;
    } else if (request.Cmd == ICC_AXIS_Y) {
        controller.View.PanY += request.Param0;
    } else {
        return ERR_BAD_INDEX;
    }
    return ERR_OK;
}

// Restores the engine's side only; the pan, slice and last angles in View stay as they are.
int32_t LoadGeometry(VirtualScanController&, const Msg2DRequest& request, Msg2DReply&)
{
    return EngineResult(
        {.Msg = ECM_VIEW_STATE, .Cmd = ECC_VIEW_STATE_RESTORE, .Param0 = request.Param0});
}

// Leaves View as it stands, since InitMsv resets the bookkeeping on the next entry.
int32_t ExitMsv(VirtualScanController&, const Msg2DRequest&, Msg2DReply&)
{
    return ERR_OK;
}

int32_t GetMmPerPixel(VirtualScanController&, const Msg2DRequest&, Msg2DReply& reply)
{
    if (reply.Ptr == nullptr) {
        return ERR_NULL_OBJECT;
    }
    double millimetres = 0.0;
    const int32_t result = EngineResult({.Msg = ECM_GET_MM_PER_PIXEL, .ReplyPtr = &millimetres});
    if (result == ERR_OK) {
        // The caller receives the engine's value times 1000, so 0.25 arrives as 250.
        const double scaled = millimetres * 1000.0;
        std::memcpy(reply.Ptr, &scaled, sizeof scaled);
    }
    return result;
}

// The first command reads the camera and keeps it for the next InitMsv; the second captures it and
// then sends the parameter block. They write different sizes to the buffer: a whole pointer for
// the first, four bytes for the second.
int32_t CameraStateMessage(VirtualScanController& controller, const Msg2DRequest& request,
                           Msg2DReply& reply)
{
    if (request.Cmd != ICC_CAMERA_STATE_1 && request.Cmd != ICC_CAMERA_STATE_2) {
        return ERR_UNKNOWN_MESSAGE;
    }
    if (reply.Ptr == nullptr) {
        return ERR_NULL_OBJECT;
    }
    CameraState& camera = controller.View.Camera;
    if (request.Cmd == ICC_CAMERA_STATE_1) {
        const Msg3DReply engine = SendToEngine({.Msg = ECM_CAMERA_STATE, .Cmd = ECC_CAMERA_GET});
        if (engine.Result != ERR_OK) {
            return static_cast<int32_t>(engine.Result);
        }
        camera.Pointer = engine.Ptr;
        camera.Word1 = engine.Param1;
        camera.Word2 = engine.Param2;
        camera.Mode = VIEW3D_MODE_CAMERA_READ;
        // The caller gets the address itself, not the data behind it.
        const auto address = reinterpret_cast<uintptr_t>(engine.Ptr);
        std::memcpy(reply.Ptr, &address, sizeof address);
        return ERR_OK;
    }
    const Msg3DReply engine = SendToEngine({.Msg = ECM_CAMERA_STATE, .Cmd = ECC_CAMERA_CAPTURE});
    if (engine.Result != ERR_OK) {
        return static_cast<int32_t>(engine.Result);
    }
    std::memcpy(reply.Ptr, &engine.Param0, sizeof(int32_t));
    // Mode and reply are already updated when the parameter block is sent, so an error from that
    // last message does not take them back.
    camera.Mode = VIEW3D_MODE_CAMERA_PENDING;
    return EngineResult({.Msg = ECM_SET_PARAM_BLOCK, .Ptr = controller.View.ParamBlock.data()});
}

}  // namespace sweepcast
