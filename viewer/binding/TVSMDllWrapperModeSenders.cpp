// Library binding: the VCT, oblique and OH senders.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "viewer/binding/TVSMDllWrapper.h"
#include "viewer/binding/TableCommand.h"
#include "viewer/numbers/RoundHalfEven.h"

namespace quadrel {

namespace {

// Table order is the caller's index: axis 1 sends ICC_VCT_AXIS_Y. An index outside a table goes
// through TableCommand unchanged, so axis 3 sends the plain number 3.
constexpr std::array<int32_t, 3> kVctAxisCommands{ICC_VCT_AXIS_X, ICC_VCT_AXIS_Y, ICC_VCT_AXIS_Z};
// Used in two ways: SendVCTMove looks a plane up with a caller's index, while SendGetSliceRange
// walks the whole table, so the entry order also fixes the order of the ranges it returns.
constexpr std::array<int32_t, 3> kVctPlaneCommands{ICC_VCT_PLANE_1, ICC_VCT_PLANE_2,
                                                   ICC_VCT_PLANE_3};
// The program numbers the cube's surfaces in another order than the library
// numbers its faces.
constexpr std::array<int32_t, 6> kCubeSurfaceCommands{
    ICC_VCT_FACE_1, ICC_VCT_FACE_2, ICC_VCT_FACE_4, ICC_VCT_FACE_3, ICC_VCT_FACE_5, ICC_VCT_FACE_6};
constexpr std::array<int32_t, 2> kObliqueStyleCommands{ICC_OBLIQUE_STYLE_1, ICC_OBLIQUE_STYLE_2};
// The execute type selects the entry, so type 0 sends ICC_OBLIQUE_EXECUTE_1 and type 2 sends
// ICC_OBLIQUE_EXECUTE_3.
constexpr std::array<int32_t, 3> kObliqueExecuteCommands{
    ICC_OBLIQUE_EXECUTE_1, ICC_OBLIQUE_EXECUTE_2, ICC_OBLIQUE_EXECUTE_3};
// Variant 0 is the vertical shift, variant 1 the horizontal one.
constexpr std::array<int32_t, 2> kObliqueOffsetCommands{ICC_OBLIQUE_OFFSET_2, ICC_OBLIQUE_OFFSET_1};
constexpr std::string_view kVctInitErrorLine = "[Error!!!!!!] In - VCTInit";

}  // namespace

// Starts the VCT mode with a square image, kVctImageSide being sent as both width and height
// parameter. The cross flag chooses between the two layouts that SendVCTMove later distinguishes
// with its own flag.
void TVSMDllWrapper::SendVCTInit(bool cross)
{
    try {
        WriteLog("[Msg] ICM_VCT_INIT");
        WriteLog(cross ? "--[Cmd] ICC_VCT_CROSS" : "--[Cmd] ICC_VCT_CUBE");
        WriteLog("----[Param0] Param0 = " + std::to_string(kVctImageSide));
        WriteLog("----[Param1] Param1 = " + std::to_string(kVctImageSide));
        request_.Msg = ICM_VCT_INIT;
        request_.Cmd = cross ? ICC_VCT_CROSS : ICC_VCT_CUBE;
        request_.Param0 = kVctImageSide;
        request_.Param1 = kVctImageSide;
        CallMsg2DPool();
    } catch (...) {
        WriteLog(kVctInitErrorLine);
    }
}

void TVSMDllWrapper::SendExitVCT()
{
    WriteLog("[Msg] ICM_EXIT_VCT");
    request_.Msg = ICM_VCT_EXIT;
    CallMsg2DPool();
}

// Shows the pattern of the senders: fill the shared request_, call CallMsg2DPool, then use its
// result or reply_. Because request_ and reply_ are members, no other sender may run between the
// filling and the call, or it would overwrite the fields. The angle goes out as given, with no
// range check or wrapping.
int32_t TVSMDllWrapper::SendVCTRotation(int32_t axis, int32_t angle)
{
    WriteLog("[Msg] ICM_VCT_ROTATION");
    request_.Msg = ICM_VCT_ROTATION;
    request_.Cmd = TableCommand(kVctAxisCommands, axis);
    request_.Param0 = angle;
    return CallMsg2DPool();
}

int32_t TVSMDllWrapper::SendVCTMagnification(int32_t percent)
{
    WriteLog("[Msg] ICM_VCT_MAGNIFICATION");
    request_.Msg = ICM_VCT_MAGNIFICATION;
    request_.Param0 = percent;
    return CallMsg2DPool();
}

// Moves either a cross plane or a cube surface by offset. Only one of the two indexes is used:
// plane is ignored for the cube, surface for the cross.
int32_t TVSMDllWrapper::SendVCTMove(int32_t offset, bool cross, int32_t plane, int32_t surface)
{
    if (cross) {
        WriteLog("[Msg] ICM_VCT_MOVE_CROSS");
        request_.Msg = ICM_VCT_MOVE_CROSS;
        request_.Cmd = TableCommand(kVctPlaneCommands, plane);
    } else {
        WriteLog("[Msg] ICM_VCT_MOVE_CUBE");
        request_.Msg = ICM_VCT_MOVE_CUBE;
        // The lookup swaps the two middle surfaces: surface 2 sends ICC_VCT_FACE_4 and surface 3
        // sends ICC_VCT_FACE_3. SendSetVCTPlaneDir uses the same table, so both methods mean the
        // same face by one surface number.
        request_.Cmd = TableCommand(kCubeSurfaceCommands, surface);
    }
    // Param0 is the constant 1 in both layouts; the caller's distance travels in Param1.
    request_.Param0 = 1;
    request_.Param1 = offset;
    return CallMsg2DPool();
}

void TVSMDllWrapper::SendVCTBoundaryState(bool on)
{
    WriteLog("[Msg] ICM_VCT_BOUNDARY_STATE");
    WriteLog(on ? "--[Cmd] ICC_VCT_BOUNDARY_ON" : "--[Cmd] ICC_VCT_BOUNDARY_OFF");
    request_.Msg = ICM_VCT_BOUNDARY_STATE;
    request_.Cmd = on ? ICC_VCT_BOUNDARY_ON : ICC_VCT_BOUNDARY_OFF;
    CallMsg2DPool();
}

int32_t TVSMDllWrapper::SendVCTExecute()
{
    WriteLog("[Msg] ICM_VCT_EXECUTE");
    request_.Msg = ICM_VCT_EXECUTE;
    return CallMsg2DPool();
}

// Passes the command word already in request_, so the assignment inside SendImageRequest leaves
// Cmd as it was. The image lands in the VCT slot, and a missing slot yields a null image without a
// call.
SentImage TVSMDllWrapper::SendGetVCTImage()
{
    return SendImageRequest(ICM_GET_VCT_IMAGE, request_.Cmd, TImages::kVctSlot,
                            {"[Msg] ICM_GET_VCT_IMAGE"});
}

// Asks for one pair of numbers per plane in three calls and flattens them into ranges, so plane 2
// fills ranges[4] and ranges[5].
void TVSMDllWrapper::SendGetSliceRange(std::array<int32_t, 6>& ranges)
{
    WriteLog("[Msg] ICM_GET_SLICE_RANGE");
    // Starting from zeros means that a plane for which the library writes nothing reads as 0, 0.
    // The call results are not examined.
    std::array<std::array<int32_t, 2>, 3> received{};
    request_.Msg = ICM_GET_SLICE_RANGE;
    for (size_t plane = 0; plane < received.size(); ++plane) {
        request_.Cmd = kVctPlaneCommands[plane];
        // The reply pointer has to move to the plane's own pair before each call, otherwise the
        // answers would overwrite one another. Msg stays the same for the three calls and is set
        // once, before the loop.
        reply_.Ptr = received[plane].data();
        CallMsg2DPool();
    }
    // Copying after the last call keeps the caller's array untouched until all three calls have
    // returned.
    for (size_t plane = 0; plane < received.size(); ++plane) {
        ranges[2 * plane] = received[plane][0];
        ranges[2 * plane + 1] = received[plane][1];
    }
}

int32_t TVSMDllWrapper::SendSetVCTPlaneDir(int32_t surface)
{
    WriteLog("[Msg] ICM_SET_VCT_PLANE_DIR");
    request_.Msg = ICM_SET_VCT_PLANE_DIR;
    request_.Cmd = TableCommand(kCubeSurfaceCommands, surface);
    return CallMsg2DPool();
}

// The palette is passed by address and not copied here, so the caller must keep the array alive
// and in place for as long as the library uses it.
void TVSMDllWrapper::SendSetVCTColorPalette(int32_t size, const uint8_t* palette)
{
    WriteLog("[Msg] ICM_SET_VCT_COLOR_PALETTE");
    request_.Msg = ICM_SET_VCT_COLOR_PALETTE;
    request_.Param0 = size;
    // The library reads the palette (and keeps its address); it never writes it.
    request_.Ptr = const_cast<uint8_t*>(palette);
    CallMsg2DPool();
}

void TVSMDllWrapper::SendObliqueInit()
{
    WriteLog("[Msg] ICM_OBLIQUE_INIT");
    request_.Msg = ICM_OBLIQUE_INIT;
    CallMsg2DPool();
}

void TVSMDllWrapper::SendObliqueExit()
{
    WriteLog("[Msg] ICM_OBLIQUE_EXIT");
    request_.Msg = ICM_OBLIQUE_EXIT;
    CallMsg2DPool();
}

// Begins a drag. The style picks the command word here; the move and up senders carry just the
// point and leave Cmd alone.
int32_t TVSMDllWrapper::SendObliqueMouseDown(int32_t style, PixelPoint point)
{
    WriteLog("[Msg] ICM_OBLIQUE_MOUSE_DOWN");
    request_.Msg = ICM_OBLIQUE_MOUSE_DOWN;
    request_.Cmd = TableCommand(kObliqueStyleCommands, style);
    request_.Param0 = point.x;
    request_.Param1 = point.y;
    return CallMsg2DPool();
}

int32_t TVSMDllWrapper::SendObliqueMouseMove(PixelPoint point)
{
    WriteLog("[Msg] ICM_OBLIQUE_MOUSE_MOVE");
    request_.Msg = ICM_OBLIQUE_MOUSE_MOVE;
    request_.Param0 = point.x;
    request_.Param1 = point.y;
    return CallMsg2DPool();
}

int32_t TVSMDllWrapper::SendObliqueMouseUp(PixelPoint point)
{
    WriteLog("[Msg] ICM_OBLIQUE_MOUSE_UP");
    request_.Msg = ICM_OBLIQUE_MOUSE_UP;
    request_.Param0 = point.x;
    request_.Param1 = point.y;
    return CallMsg2DPool();
}

int32_t TVSMDllWrapper::SendSetObliqueLineControlXY(PixelPoint first, PixelPoint second)
{
    WriteLog("[Msg] ICM_SET_OBLIQUE_LINE_CONTROL_XY");
    request_.Msg = ICM_SET_OBLIQUE_LINE_CONTROL_XY;
    request_.Param0 = first.x;
    request_.Param1 = first.y;
    request_.Param2 = second.x;
    request_.Param3 = second.y;
    return CallMsg2DPool();
}

// Returns what CallMsg2DPool returns, unlike SendExecute, which reports only whether it sent.
int32_t TVSMDllWrapper::SendObliqueExecute(int32_t type)
{
    WriteLog("[Msg] ICM_OBLIQUE_EXECUTE");
    request_.Msg = ICM_OBLIQUE_EXECUTE;
    request_.Cmd = TableCommand(kObliqueExecuteCommands, type);
    return CallMsg2DPool();
}

// Both oblique images use one message; the command word tells them apart. This one goes to slot 1
// and the second to slot 2, so command and slot must be changed together.
SentImage TVSMDllWrapper::SendGetObliqueImage()
{
    return SendImageRequest(ICM_GET_OBLIQUE_IMAGE, ICC_OBLIQUE_IMAGE_1, 1,
                            {"[Msg] ICM_GET_OBLIQUE_IMAGE"});
}

SentImage TVSMDllWrapper::SendGetObliqueImage2()
{
    return SendImageRequest(ICM_GET_OBLIQUE_IMAGE, ICC_OBLIQUE_IMAGE_2, 2,
                            {"[Msg] ICM_GET_OBLIQUE_IMAGE"});
}

// The new line comes back in the four reply parameters, read as x and y of the first point, then
// of the second. They must be read before another sender reuses reply_. The result of the call is
// dropped, so the caller sees only the points.
ObliqueEndPoints TVSMDllWrapper::SendSetObliqueOffset(int32_t variant, int32_t step)
{
    WriteLog("[Msg] ICM_SET_OBLIQUE_OFFSET");
    request_.Msg = ICM_SET_OBLIQUE_OFFSET;
    // Variant 0 sends ICC_OBLIQUE_OFFSET_2 and variant 1 ICC_OBLIQUE_OFFSET_1, the reverse of
    // their numbering.
    request_.Cmd = TableCommand(kObliqueOffsetCommands, variant);
    request_.Param0 = step;
    CallMsg2DPool();
    return ObliqueEndPoints{{reply_.Param0, reply_.Param1}, {reply_.Param2, reply_.Param3}};
}

// Takes its answer from the same four reply parameters as SendSetObliqueOffset, in the same order.
ObliqueEndPoints TVSMDllWrapper::SendObliqueLineRotation(int32_t angle)
{
    WriteLog("[Msg] ICM_OBLIQUE_LINE_ROTATION");
    WriteLog("----[Param0] = " + std::to_string(angle));
    request_.Msg = ICM_OBLIQUE_LINE_ROTATION;
    request_.Param0 = angle;
    CallMsg2DPool();
    return ObliqueEndPoints{{reply_.Param0, reply_.Param1}, {reply_.Param2, reply_.Param3}};
}

// Fetches a stored contour in two steps, a number request and then a data request, and converts
// the points to whole pixels. Nothing is read from the first reply; the count used is the one the
// data request answers.
void TVSMDllWrapper::SendGetObliqueContour4Load(int32_t& lastIndex,
                                                std::span<PixelPoint, kContourPoints> points)
{
    // Clearing the outputs first gives the caller a defined empty contour, zero points and index
    // -1, even if a later step throws.
    std::fill(points.begin(), points.end(), PixelPoint{});
    lastIndex = -1;
    WriteLog("[Msg] ICM_GET_OBLIQUE_CONTOUR_4LOAD;");
    WriteLog("--[Cmd] ICC_GET_OBLIQUE_CONTOUR_NUMBER");
    request_.Msg = ICM_GET_OBLIQUE_CONTOUR_4LOAD;
    request_.Cmd = ICC_GET_OBLIQUE_CONTOUR_NUMBER;
    CallMsg2DPool();

    // The library copies at most the capacity it is given and answers how
    // many points it copied.
    std::array<ObliqueContourPoint, kContourPoints> received{};
    WriteLog("--[Cmd] ICC_GET_OBLIQUE_CONTOUR_DATA");
    request_.Cmd = ICC_GET_OBLIQUE_CONTOUR_DATA;
    request_.Param0 = static_cast<int32_t>(received.size());
    reply_.Ptr = received.data();
    CallMsg2DPool();

    // Clamping comes before the cast because a negative count would turn into a huge size_t. The
    // upper limit keeps the loop inside both arrays.
    const size_t converted =
        static_cast<size_t>(std::clamp(reply_.Param0, 0, static_cast<int32_t>(received.size())));
    for (size_t index = 0; index < converted; ++index) {
        // A coordinate for which RoundHalfEven gives no value becomes 0, so the point keeps its
        // place and later points don't shift.
        points[index] = PixelPoint{RoundHalfEven(received[index].x).value_or(0),
                                   RoundHalfEven(received[index].y).value_or(0)};
    }
    // This is the last valid index, not the count: 5 points give 4, and none gives -1.
    lastIndex = static_cast<int32_t>(converted) - 1;
}

void TVSMDllWrapper::SendOHRenderInit(int32_t width, int32_t height)
{
    WriteLog("[Msg] ICM_OH_RENDER_INIT");
    request_.Msg = ICM_OH_RENDER_INIT;
    request_.Param0 = width;
    request_.Param1 = height;
    CallMsg2DPool();
}

void TVSMDllWrapper::SendOHExecute()
{
    WriteLog("[Msg] ICM_OH_EXECUTE");
    request_.Msg = ICM_OH_EXECUTE;
    CallMsg2DPool();
}

// Hands out only the image pointer and drops the call's result. Null means that no slot was
// available, not that the library refused the request.
uint8_t* TVSMDllWrapper::SendGetOHImage()
{
    return SendImageRequest(ICM_GET_OH_IMAGE, request_.Cmd, TImages::kOhSlot,
                            {"[Msg] ICM_GET_OH_IMAGE"})
        .image;
}

void TVSMDllWrapper::SendOHExit()
{
    WriteLog("[Msg] ICM_OH_EXIT;");
    request_.Msg = ICM_OH_EXIT;
    CallMsg2DPool();
}

}  // namespace quadrel
