// Library binding: the multi-slice view and post-processing senders.
#include <array>
#include <cstdio>
#include <string>

#include "viewer/binding/TVSMDllWrapper.h"
#include "viewer/binding/TableCommand.h"
#include "viewer/numbers/FormatFloat.h"

namespace quadrel {

namespace {

// Three tables share one plane index but hold different command words, for rendering, for the grey
// image and for the colour image. Keep their plane order aligned, or a fetch would ask for another
// plane than the one rendered.
constexpr std::array<int32_t, 3> kExecuteCommands{ICC_PLANE_A, ICC_PLANE_B, ICC_PLANE_C};
constexpr std::array<int32_t, 3> kImageCommands{ICC_IMAGE_A, ICC_IMAGE_B, ICC_IMAGE_C};
constexpr std::array<int32_t, 3> kColorImageCommands{ICC_COLOR_IMAGE_A, ICC_COLOR_IMAGE_B,
                                                     ICC_COLOR_IMAGE_C};
constexpr std::array<int32_t, 3> kAxisCommands{ICC_AXIS_X, ICC_AXIS_Y, ICC_AXIS_Z};

// Turns a switch into the 1 or 0 that the integer parameters carry.
int32_t Flag(bool on)
{
    return on ? 1 : 0;
}

}  // namespace

void TVSMDllWrapper::SendInitMSV()
{
    WriteLog("[Msg] ICM_INIT_MSV");
    request_.Msg = ICM_INIT_MSV;
    CallMsg2DPool();
}

void TVSMDllWrapper::SendExitMSV()
{
    WriteLog("[Msg] ICM_EXIT_MSV");
    request_.Msg = ICM_EXIT_MSV;
    CallMsg2DPool();
}

void TVSMDllWrapper::SendSetDisplaySize(int32_t width, int32_t height)
{
    WriteLog("[Msg] ICM_SET_DISPLAY_SIZE");
    WriteLog("----[Param0] SizeWwidth = " + std::to_string(width));
    WriteLog("----[Param1] SizeHeight = " + std::to_string(height));
    request_.Msg = ICM_SET_DISPLAY_SIZE;
    request_.Param0 = width;
    request_.Param1 = height;
    CallMsg2DPool();
}

// The library writes straight into the caller's variable through the reply pointer. If it writes
// nothing, the old value stays and is also what gets logged, so the caller should initialise it.
void TVSMDllWrapper::SendGetRefSizeMM(double& micrometres)
{
    WriteLog("[Msg] ICM_GET_REF_SIZE_MM");
    request_.Msg = ICM_GET_REF_SIZE_MM;
    reply_.Ptr = &micrometres;
    CallMsg2DPool();
    // Logged after the call because the value doesn't exist earlier.
    WriteLog("------[Ptr] dRefMM = " + FormatFloat("0.0", micrometres));
}

// Sends the address of the by-value parameter, which is valid only until this method returns.
void TVSMDllWrapper::SendSetRefSizeMM(double micrometres)
{
    WriteLog("[Msg] ICM_SET_REF_SIZE_MM");
    std::array<char, 64> line{};
    // One decimal, padded to four characters: 12.34 logs as 12.3 and 5 gets a leading space. The
    // length limit cuts an overlong number instead of writing past the buffer.
    std::snprintf(line.data(), line.size(), "------[irs.Ptr] dRefMM = %4.1f", micrometres);
    WriteLog(line.data());
    request_.Msg = ICM_SET_REF_SIZE_MM;
    request_.Ptr = &micrometres;
    CallMsg2DPool();
}

// Here plane is the command word itself and goes out without a table lookup, unlike the plane type
// of SendExecute.
void TVSMDllWrapper::SendGetPlaneSize(int32_t plane, int32_t& size)
{
    WriteLog("[Msg] ICM_GET_PLANE_SIZE");
    request_.Msg = ICM_GET_PLANE_SIZE;
    request_.Cmd = plane;
    reply_.Ptr = &size;
    CallMsg2DPool();
    WriteLog("--------[Ptr] PlaneSize = " + std::to_string(size));
}

void TVSMDllWrapper::SendSetLayoutSize(int32_t imageCount)
{
    WriteLog("[Msg] ICM_SET_LAYOUT_SIZE");
    WriteLog("----[Param0] NubmerOfLayout = " + std::to_string(imageCount));
    request_.Msg = ICM_SET_LAYOUT_SIZE;
    request_.Param0 = imageCount;
    CallMsg2DPool();
}

void TVSMDllWrapper::SendSetSelectPlane(int32_t plane)
{
    WriteLog("[Msg] ICM_SET_SELECT_PLANE");
    WriteLog("----[Param0] DLLRefPlaneIndex = " + std::to_string(plane));
    request_.Msg = ICM_SET_SELECT_PLANE;
    request_.Param0 = plane;
    CallMsg2DPool();
}

void TVSMDllWrapper::SendSetMagnification(int32_t percent)
{
    WriteLog("[Msg] ICM_SET_MAGNIFICATION");
    WriteLog("----[Param0] = " + std::to_string(percent));
    request_.Msg = ICM_SET_MAGNIFICATION;
    request_.Param0 = percent;
    CallMsg2DPool();
}

void TVSMDllWrapper::SendSliceOrientation(int32_t orientation)
{
    WriteLog("[Msg] ICM_SLICE_ORIENTATION");
    request_.Msg = ICM_SLICE_ORIENTATION;
    request_.Param0 = orientation;
    CallMsg2DPool();
}

// The axis goes through the table, so 2 sends ICC_AXIS_Z and an index outside 0 to 2 is sent as it
// is.
void TVSMDllWrapper::SendSliceRotation(int32_t axis, int32_t angle)
{
    WriteLog("[Msg] ICM_SLICE_ROTATION");
    request_.Msg = ICM_SLICE_ROTATION;
    request_.Cmd = TableCommand(kAxisCommands, axis);
    request_.Param0 = angle;
    CallMsg2DPool();
}

// Only two axes can be reached: false moves along ICC_AXIS_X, true along ICC_AXIS_Y.
void TVSMDllWrapper::SendSliceTranslation(bool secondAxis, int32_t distance)
{
    WriteLog("[Msg] ICM_SLICE_TRANSLATION");
    request_.Msg = ICM_SLICE_TRANSLATION;
    request_.Cmd = secondAxis ? ICC_AXIS_Y : ICC_AXIS_X;
    request_.Param0 = distance;
    CallMsg2DPool();
}

void TVSMDllWrapper::SendSliceControl(int32_t sliceIndex)
{
    WriteLog("[Msg] ICM_SLICE_CONTROL");
    request_.Msg = ICM_SLICE_CONTROL;
    request_.Param0 = sliceIndex;
    CallMsg2DPool();
}

// Guarded form of SendExecuteDirect. When busy_ is set it returns 0 before logging or touching
// request_, so the fields of a request in progress stay intact.
int32_t TVSMDllWrapper::SendExecute(int32_t planeType)
{
    // The library's own result never ends a render pass: the sender reports
    // only whether it could send.
    if (busy_) {
        return 0;
    }
    SendExecuteDirect(planeType);
    return 1;
}

// Sends without looking at busy_, so a caller that needs the guard must use SendExecute. The log
// shows the caller's index, not the command word looked up from it.
void TVSMDllWrapper::SendExecuteDirect(int32_t planeType)
{
    WriteLog("[Msg] ICM_EXECUTE");
    WriteLog("--[Cmd] = " + std::to_string(planeType));
    request_.Msg = ICM_EXECUTE;
    request_.Cmd = TableCommand(kExecuteCommands, planeType);
    CallMsg2DPool();
}

// Two independent choices meet here: planeType selects what the library delivers, tile selects the
// slot that receives it. The result is dropped, so null tells only that the tile has no buffer.
uint8_t* TVSMDllWrapper::SendGetImage(int32_t planeType, int32_t tile)
{
    // The log text built here is a temporary that lives until the whole return expression ends, so
    // the view passed to SendImageRequest stays valid while it is logged.
    return SendImageRequest(ICM_GET_IMAGE, TableCommand(kImageCommands, planeType),
                            TImages::GraySlotOfTile(tile),
                            {"[Msg] ICM_GET_IMAGE", "--[Cmd] = " + std::to_string(planeType)})
        .image;
}

// Uses the same message as SendGetImage; the command word from the colour table and the colour
// slot make the difference.
uint8_t* TVSMDllWrapper::SendGetColorImage(int32_t planeType, int32_t tile)
{
    return SendImageRequest(ICM_GET_IMAGE, TableCommand(kColorImageCommands, planeType),
                            TImages::ColorSlotOfTile(tile), {"[Msg] ICM_GET_COLOR_IMAGE"})
        .image;
}

// Returns the number just as the library wrote it, with no scaling here. It is 0.0 if nothing was
// written, which a caller must rule out before dividing by it.
double TVSMDllWrapper::SendGetMMPerPixel()
{
    double millimetresTimes1000 = 0.0;
    WriteLog("[Msg] ICM_GET_MM_PER_PIXEL");
    request_.Msg = ICM_GET_MM_PER_PIXEL;
    reply_.Ptr = &millimetresTimes1000;
    CallMsg2DPool();
    WriteLog("------[Ptr] mm_per_pixel = " + FormatFloat("0.0000000", millimetresTimes1000));
    return millimetresTimes1000;
}

// Common path of the image senders: find the slot's buffer, log, send, and return the result with
// the buffer's address. The image pointer is non-null once a call was made with a valid buffer
// address, even if the result reports a failure, so success has to be judged by the result.
SentImage TVSMDllWrapper::SendImageRequest(uint32_t message, int32_t command, int32_t slot,
                                           std::initializer_list<std::string_view> logLines)
{
    TImageInfo* buffer = images_ ? images_->Slot(slot) : nullptr;
    // With no image store or no such slot, nothing is logged or sent. The result returned is then
    // the one left in reply_ by earlier use, and only the null image marks the request as not
    // made.
    if (buffer == nullptr) {
        return SentImage{reply_.Result, nullptr};
    }
    for (const std::string_view line : logLines) {
        WriteLog(line);
    }
    request_.Msg = message;
    request_.Cmd = command;
    // The library fills the buffer during the call, so its address must be in place first.
    reply_.Ptr = buffer->Data();
    const int32_t result = CallMsg2DPool();
    return SentImage{result, buffer->Data()};
}

// Sends a post-processing request whose parameters the caller has already put into request_. It
// sets only Msg and Cmd itself, so a new sender must fill its parameters before calling it. An
// empty commandLine leaves out the second log line.
void TVSMDllWrapper::SendPost(int32_t kind, std::string_view commandLine)
{
    request_.Msg = ICM_SET_POST_PROCESSING;
    request_.Cmd = kind;
    WriteLog("[Msg] ICM_SET_POST_PROCESSING");
    if (!commandLine.empty()) {
        WriteLog(commandLine);
    }
    CallMsg2DPool();
}

void TVSMDllWrapper::SendPostNone()
{
    SendPost(MI_POST_NONE, "--[Cmd] MI_POST_NONE");
}

void TVSMDllWrapper::SendPostInvert(bool on)
{
    request_.Param0 = Flag(on);
    SendPost(MI_POST_INVERT, {});
}

// Param0 carries the switch and Param1 the level, which is sent even when the switch is off.
void TVSMDllWrapper::SendPostSharpen(bool on, int32_t level)
{
    request_.Param0 = Flag(on);
    request_.Param1 = level;
    SendPost(MI_POST_SHARPEN, {});
}

// The two limits follow the switch in Param1 and Param2, in the order low, high.
void TVSMDllWrapper::SendPostThreshold(bool on, int32_t low, int32_t high)
{
    request_.Param0 = Flag(on);
    request_.Param1 = low;
    request_.Param2 = high;
    SendPost(MI_POST_THRESHOLD, {});
}

// Has no switch: Param0 holds the side here, where the on/off senders put their flag.
void TVSMDllWrapper::SendPostGradientMask(int32_t side, int32_t value)
{
    request_.Param0 = side;
    request_.Param1 = value;
    SendPost(MI_POST_GRADIENT_MASK, {});
}

void TVSMDllWrapper::SendPostAutoContrast(bool on)
{
    request_.Param0 = Flag(on);
    SendPost(MI_POST_AUTOCONTRAST, {});
}

void TVSMDllWrapper::SendPostFlipImageLR(bool on)
{
    request_.Param0 = Flag(on);
    SendPost(MI_POST_FLIPIMAGE_LR, {});
}

void TVSMDllWrapper::SendPostFlipImageTB(bool on)
{
    request_.Param0 = Flag(on);
    SendPost(MI_POST_FLIPIMAGE_TB, {});
}

// Laid out like SendPostSharpen, switch then value, but it also names its command in the log.
void TVSMDllWrapper::SendPostSpeckrest(bool on, int32_t value)
{
    request_.Param0 = Flag(on);
    request_.Param1 = value;
    SendPost(MI_POST_SPECKREST, "--[Cmd] MI_POST_SPECKREST");
}

}  // namespace quadrel
