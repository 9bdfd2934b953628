/*
 * Turns view requests into single calls on gEngine. A handler takes the sub-code from request.Cmd,
 * converts it to an axis, plane code or branch, passes the parameter words or pointer on, and
 * returns the engine's status. Results travel back through reply Param0 and Param1 or into the
 * caller's buffer at reply.Ptr. The handlers keep no state of their own and do not test gEngine,
 * so an engine must exist before they are called.
 */
#include "engine/entry/ViewMessages.h"

#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "engine/core/VolumeEngine.h"
#include "engine/entry/RequestWords.h"
#include "engine/glview/VisibleRect.h"

namespace quadrel {

namespace {

constexpr int16_t kFirstPreset = 100;

// The axis of the extent sub-codes ECC_EXTENT_X to _Z.
int32_t ExtentAxis(uint32_t subCode)
{
    // The extent sub-codes follow the three axis sub-codes, so indices 3, 4 and 5 become axes 0, 1
    // and 2.
    return SubCodeIndex(subCode) - 3;
}

// Runs a query that fills one double and copies it into the caller's buffer
// at reply Ptr; ERR_NULL_OBJECT for a null buffer before the query runs.
template <typename Query>
uint32_t AnswerDouble(Msg3DReply& reply, Query query)
{
    // Testing first means a null buffer costs no engine call and is answered the same way for each
    // query passed in.
    if (reply.Ptr == nullptr) {
        return ERR_NULL_OBJECT;
    }
    double value = 0.0;
    const uint32_t status = query(&value);
    if (status == ERR_OK) {
        // The copy goes through a local, so a failed query leaves the caller's buffer untouched,
        // and memcpy puts no alignment demand on reply.Ptr.
        std::memcpy(reply.Ptr, &value, sizeof(value));
    }
    return status;
}

}  // namespace

uint32_t GetCropBoxMessage(const Msg3DRequest& request, Msg3DReply& reply)
{
    // Relies on the extent sub-codes being numbered above the axis ones; a single comparison tells
    // the two groups apart.
    const bool extent = request.Cmd >= ECC_EXTENT_X;
    const int32_t axis = extent ? ExtentAxis(request.Cmd) : SubCodeIndex(request.Cmd);
    int32_t start = 0;
    uint32_t status = gEngine->GetCropStart(axis, start);
    // The first corner is needed for both answers. A failed read ends here even for an extent, and
    // Param0 is still written, so callers must go by the status.
    if (status != ERR_OK || !extent) {
        reply.Param0 = start;
        return status;
    }
    int32_t end = 0;
    status = gEngine->GetCropEnd(axis, end);
    // Both corners belong to the box, hence the + 1: start 10 and end 59 give 50. The subtraction
    // runs in 64 bits so that extreme corners cannot overflow a signed 32-bit intermediate.
    reply.Param0 = static_cast<int32_t>(static_cast<int64_t>(end) - start + 1);
    return status;
}

uint32_t SetCropStartMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return gEngine->SetCropStart(SubCodeIndex(request.Cmd), request.Param0);
}

uint32_t SetCropEndMessage(const Msg3DRequest& request, Msg3DReply&)
{
    // The end is the last coordinate inside the box, matching the + 1 in GetCropBoxMessage. It is
    // not compared with the start here.
    return gEngine->SetCropEnd(SubCodeIndex(request.Cmd), request.Param0);
}

uint32_t RotateObliqueMessage(const Msg3DRequest& request, Msg3DReply&)
{
    // Param0 is a signed integer, so this message can only carry whole degrees, in either
    // direction.
    return gEngine->RotateOblique(SubCodeIndex(request.Cmd), static_cast<double>(request.Param0));
}

uint32_t SetVctModeMessage(const Msg3DRequest& request, Msg3DReply&)
{
    // Any sub-code other than ECC_VCT_CROSS selects the cube mode.
    return gEngine->SetVctMode(request.Cmd == ECC_VCT_CROSS ? VCT_MODE_CROSS : VCT_MODE_CUBE);
}

uint32_t ReleaseGlSceneMessage(const Msg3DRequest&, Msg3DReply&)
{
    return gEngine->DeleteGlScene();
}

uint32_t GetViewStateMessage(const Msg3DRequest&, Msg3DReply& reply)
{
    return gEngine->GetViewState(static_cast<uint8_t*>(reply.Ptr));
}

uint32_t ApplyPresetMessage(const Msg3DRequest& request, Msg3DReply&)
{
    // Index 0 gives preset 100 and index 3 gives 103.
    return gEngine->ApplyPreset(static_cast<int16_t>(kFirstPreset + SubCodeIndex(request.Cmd)));
}

uint32_t GetMmPerPixelMessage(const Msg3DRequest&, Msg3DReply& reply)
{
    return AnswerDouble(reply, [](double* value) { return gEngine->GetMmPerPixel(value); });
}

uint32_t GetVoxelSizeMessage(const Msg3DRequest&, Msg3DReply& reply)
{
    return AnswerDouble(reply, [](double* value) { return gEngine->GetPixelSpacingMicrons(value); });
}

uint32_t GetRefSizeMessage(const Msg3DRequest&, Msg3DReply& reply)
{
    return AnswerDouble(reply, [](double* value) { return gEngine->GetRefSizeMm(value); });
}

uint32_t SetRefSizeMessage(const Msg3DRequest& request, Msg3DReply&)
{
    if (request.Ptr == nullptr) {
        return ERR_NULL_OBJECT;
    }
    double size = 0.0;
    // Copied bytewise so request.Ptr need not be aligned for a double. The value itself is passed
    // on without a range check here.
    std::memcpy(&size, request.Ptr, sizeof(size));
    return gEngine->SetRefSizeMm(size);
}

uint32_t GetLastSliceMessage(const Msg3DRequest& request, Msg3DReply& reply)
{
    int32_t index = 0;
    // A null reply.Ptr is passed on as a null index pointer, leaving the engine to choose the
    // error. The copy below therefore depends on the engine not answering ERR_OK for null.
    const uint32_t status =
        gEngine->GetLastSlice(PlaneCode(request.Cmd), reply.Ptr == nullptr ? nullptr : &index);
    if (status == ERR_OK) {
        std::memcpy(reply.Ptr, &index, sizeof(index));
    }
    return status;
}

uint32_t UpdateTransformMessage(const Msg3DRequest& request, Msg3DReply&)
{
    const bool flag = request.Param0 != 0;
    switch (request.Cmd) {
    case ECC_PLANE_A:
        return gEngine->BuildPlaneMatrixA(flag);
    case ECC_PLANE_B:
        return gEngine->BuildPlaneMatrixB(flag);
    case ECC_PLANE_C:
        return gEngine->BuildPlaneMatrixC(flag);
    // Every sub-code other than planes A to C lands here, and the flag plays no part in it.
    default:
        return gEngine->UpdateViewTransform();
    }
}

uint32_t MovePlaneMessage(const Msg3DRequest& request, Msg3DReply&)
{
    // The offsets stay in hundredths of a pixel: 250 means 2.5 pixels and is not scaled here.
    return gEngine->MovePlane(PlaneCode(request.Cmd), request.Param0, request.Param1,
                              request.Param2);
}

uint32_t SetInvertMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return gEngine->SetInvert(request.Param0);
}

uint32_t SlabModeMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return gEngine->SetSlabParams(request.Param0, request.Param1, request.Param2);
}

uint32_t ViewStateMessage(const Msg3DRequest& request, Msg3DReply&)
{
    // Only the low 16 bits name the slot; the upper half of Param0 is ignored.
    const int16_t slot = LowWord(request.Param0);
    // READ is the saving direction: it fills the slot from the current view. Any other sub-code
    // restores from the slot.
    if (request.Cmd == ECC_VIEW_STATE_READ) {
        return gEngine->SaveViewSnapshot(slot, false);
    }
    return gEngine->RestoreViewSnapshot(slot, false);
}

uint32_t SetParamBlockMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return gEngine->SetParamBlock(static_cast<const int32_t*>(request.Ptr));
}

uint32_t GetParamBlockMessage(const Msg3DRequest&, Msg3DReply& reply)
{
    return gEngine->GetParamBlock(static_cast<int32_t*>(reply.Ptr));
}

uint32_t ObliqueContourMessage(const Msg3DRequest& request, Msg3DReply&)
{
    // A contour is drawn as start, any number of extends, then finish. Only the start carries a
    // mode, and any sub-code besides start and extend finishes the contour.
    switch (request.Cmd) {
    case ECC_CONTOUR_START:
        return gEngine->ContourStart(request.Param0, request.Param1,
                                     static_cast<uint16_t>(LowWord(request.Param2)));
    case ECC_CONTOUR_EXTEND:
        return gEngine->ContourExtend(request.Param0, request.Param1);
    default:
        return gEngine->ContourFinish(request.Param0, request.Param1);
    }
}

uint32_t ClearContourMessage(const Msg3DRequest&, Msg3DReply&)
{
    return gEngine->ClearContour();
}

uint32_t ContourRangeMessage(const Msg3DRequest&, Msg3DReply& reply)
{
    int32_t first = 0;
    int32_t last = 0;
    const uint32_t status = gEngine->GetContourRange(first, last);
    // The reply words are set only on success, unlike in GetCropBoxMessage, so a failure leaves
    // them as they were.
    if (status == ERR_OK) {
        reply.Param0 = first;
        reply.Param1 = last;
    }
    return status;
}

uint32_t ContourOffsetMessage(const Msg3DRequest& request, Msg3DReply&)
{
    if (request.Cmd == ECC_OFFSET_1) {
        return gEngine->SetContourOffset1(request.Param0);
    }
    return gEngine->SetContourOffset2(request.Param0);
}

uint32_t VisibleRectMessage(const Msg3DRequest& request, Msg3DReply& reply)
{
    // The caller's buffer is used directly as a VisibleRect, so it must have room for the whole
    // record.
    return gEngine->ComputeVisibleRect(PlaneCode(request.Cmd),
                                       static_cast<VisibleRect*>(reply.Ptr));
}

uint32_t ResetViewMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return gEngine->ResetView(request.Param0);
}

uint32_t OrientationSizeMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return gEngine->SetOrientationSize(request.Param0, request.Param1);
}

uint32_t VisibleSliceRangeMessage(const Msg3DRequest& request, Msg3DReply& reply)
{
    int32_t first = 0;
    int32_t last = 0;
    const uint32_t status = gEngine->GetVisibleSliceRange(PlaneCode(request.Cmd), first, last);
    if (status == ERR_OK) {
        reply.Param0 = first;
        reply.Param1 = last;
    }
    return status;
}

uint32_t OrientationRenderMessage(const Msg3DRequest&, Msg3DReply&)
{
    return gEngine->RenderOrientation();
}

uint32_t SelectPlaneMessage(const Msg3DRequest& request, Msg3DReply&)
{
    // Sub-codes 0x50 to 0x53 select the plane codes 82 to 85.
    constexpr int16_t kFirstExtraPlane = 82;
    // The extra planes do not continue the ordinary plane numbering, so they are counted from
    // their own first sub-code: two above ECC_SELECT_PLANE_82 gives 84. Lower sub-codes take the
    // usual PlaneCode mapping.
    const int16_t planeCode =
        request.Cmd >= ECC_SELECT_PLANE_82
            ? static_cast<int16_t>(kFirstExtraPlane + (request.Cmd - ECC_SELECT_PLANE_82))
            : static_cast<int16_t>(PlaneCode(request.Cmd));
    return gEngine->SetOrientationPlane(planeCode);
}

uint32_t OrientationRotateMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return gEngine->RotateOrientation(static_cast<double>(request.Param0));
}

uint32_t OrientationRotateAxisMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return gEngine->RotateOrientationAxis(static_cast<int16_t>(SubCodeIndex(request.Cmd)),
                                          static_cast<double>(request.Param0));
}

uint32_t OrientationExitMessage(const Msg3DRequest&, Msg3DReply&)
{
    return gEngine->ReleaseOrientationContext();
}

uint32_t OrientationTranslateMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return gEngine->TranslateOrientation(request.Param0, request.Param1);
}

uint32_t GetViewVectorsMessage(const Msg3DRequest&, Msg3DReply& reply)
{
    return gEngine->GetViewVectors(static_cast<double*>(reply.Ptr));
}

uint32_t SetViewVectorsMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return gEngine->SetViewVectors(static_cast<const double*>(request.Ptr));
}

uint32_t FrameBlendMessage(const Msg3DRequest& request, Msg3DReply& reply)
{
    // Only the grey and colour replays use the destination; the other sub-codes ignore reply.Ptr.
    auto* destination = static_cast<uint8_t*>(reply.Ptr);
    switch (request.Cmd) {
    case ECC_BLEND_SETUP:
        return gEngine->SetFrameBlend(request.Param0, request.Param1, request.Param2);
    case ECC_BLEND_FRAME_INDEX:
        return gEngine->SetBlendFrameIndex(request.Param0);
    case ECC_BLEND_GREY:
        return gEngine->BlendGreyFrames(request.Param0, request.Param1, destination);
    case ECC_BLEND_COLOR:
        return gEngine->BlendColorFrames(request.Param0, request.Param1, destination);
    default:
        return gEngine->ResetBlendWeight();
    }
}

uint32_t ResampleMessage(const Msg3DRequest& request, Msg3DReply&)
{
    // The volume sub-code is handled first, so it never reaches the plane arithmetic below.
    if (request.Cmd == ECC_RESAMPLE_VOLUME) {
        return gEngine->BuildCartesianVolume();
    }
    const bool build = request.Cmd >= ECC_RESAMPLE_BUILD_A;
    // Subtracting the first code of its own group gives both groups the same offsets, so the third
    // code of either is offset 2 from PLANE_A. The build flag alone then tells the groups apart.
    const uint32_t first = build ? ECC_RESAMPLE_BUILD_A : ECC_PLANE_A;
    return gEngine->ResamplePlane(PLANE_A + SubCodeIndex(request.Cmd - first), build);
}

uint32_t FreeCartesianVolumeMessage(const Msg3DRequest&, Msg3DReply&)
{
    return gEngine->FreeCartesianVolume();
}

}  // namespace quadrel
