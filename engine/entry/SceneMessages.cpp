/*
 * Adapts the scene messages to the measurement scene in gScene3D: each handler unpacks Cmd, the
 * parameters or the caller's blocks, makes the matching scene call and passes on its status.
 * Creation and destruction replace or empty the shared holder, so a scene must have been created
 * before the other handlers can work. Three handlers also involve gEngine: building a model takes
 * over its pixel scale, the volume measurement requires a valid scale, and the contour slices are
 * drawn by the scene and then extracted by the engine. That last path also reads and updates
 * DispatchMemo.
 */
#include "engine/entry/SceneMessages.h"

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Scene3D.h"
#include "engine/core/Scene3DMaker.h"
#include "engine/core/VolumeEngine.h"
#include "engine/maths/CheckedConversion.h"

namespace quadrel {

namespace {

// Dereferences without a test. Handlers rely on the dispatcher having checked the scene, except
// those that need the engine as well and test both themselves.
Scene3D& Scene()
{
    return *gScene3D;
}

// Many scene messages carry a signed value in Cmd instead of a fixed sub-code; 0xFFFFFFFF is read
// as -1.
int32_t CmdValue(const Msg3DRequest& request)
{
    return static_cast<int32_t>(request.Cmd);
}

// Reinterprets the caller's pointer without checking size or null. The block type named by the
// handler must match what the caller passed, and a null pointer reaches the scene method as null.
template <typename Block>
const Block* RequestBlock(const Msg3DRequest& request)
{
    return static_cast<const Block*>(request.Ptr);
}

template <typename Block>
Block* ReplyBlock(const Msg3DReply& reply)
{
    return static_cast<Block*>(reply.Ptr);
}

// Both limits are included. The two zoom handlers share this test, so they accept the same range.
bool IsZoomPercent(int32_t percent)
{
    return percent >= SCENE_ZOOM_MIN && percent <= SCENE_ZOOM_MAX;
}

}  // namespace

uint32_t CreateScene3D(const Msg3DRequest&, Msg3DReply&)
{
    // The old scene is released before the new one is made, so the two never coexist. If the
    // making throws, the holder stays empty.
    gScene3D.reset();
    gScene3D = MakeScene3D();
    return ERR_OK;
}

uint32_t DestroyScene3D(const Msg3DRequest&, Msg3DReply&)
{
    gScene3D.reset();
    return ERR_OK;
}

uint32_t SceneSelectAlgorithmMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return Scene().SelectAlgorithm(CmdValue(request));
}

uint32_t SceneSetupMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return Scene().Setup(RequestBlock<SceneSetupBlock>(request));
}

uint32_t SceneEnableRunMessage(const Msg3DRequest&, Msg3DReply&)
{
    return Scene().EnableRun();
}

uint32_t SceneRunAtAngleMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return Scene().RunAtAngle(RequestBlock<SceneAngleBlock>(request));
}

uint32_t SceneBuildModelMessage(const Msg3DRequest&, Msg3DReply&)
{
    // The build's status is kept first and answered at the end, so the scale step cannot alter it.
    // Without an engine, or when the engine has no scale to give, SetScale is not called.
    const uint32_t status = Scene().BuildModel();
    double millimetresPerPixel = 0.0;
    if (gEngine && gEngine->GetMmPerPixel(&millimetresPerPixel) == ERR_OK) {
        static_cast<void>(Scene().SetScale(millimetresPerPixel));
    }
    return status;
}

uint32_t SceneStartEditingMessage(const Msg3DRequest&, Msg3DReply&)
{
    return Scene().StartEditing();
}

uint32_t SceneContourValueMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return Scene().SetContourValue(request.Param0);
}

uint32_t SceneApplyEditMessage(const Msg3DRequest& request, Msg3DReply& reply)
{
    return Scene().ApplyEdit(RequestBlock<SceneEditRecord>(request),
                             ReplyBlock<SceneContourBlock>(reply));
}

uint32_t SceneFinishEditMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return Scene().FinishEdit(RequestBlock<SceneFinishRecord>(request));
}

uint32_t SceneStopEditingMessage(const Msg3DRequest&, Msg3DReply&)
{
    return Scene().StopEditing();
}

uint32_t SceneSectionMessage(const Msg3DRequest& request, Msg3DReply& reply)
{
    return Scene().SectionOnViewPlane(CmdValue(request), ReplyBlock<SceneSectionBlock>(reply));
}

uint32_t SceneMeasureSetMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return Scene().SetMeasureSet(RequestBlock<SceneMeasureSet>(request));
}

uint32_t SceneSurfaceColourMessage(const Msg3DRequest& request, Msg3DReply&)
{
    const auto* rgb = static_cast<const double*>(request.Ptr);
    // Tested here because the three doubles are read in this handler, before any scene method
    // could refuse a null pointer.
    if (rgb == nullptr) {
        return ERR_NULL_OBJECT;
    }
    const std::optional<int32_t> red = TruncToInt32(rgb[0]);
    const std::optional<int32_t> green = TruncToInt32(rgb[1]);
    const std::optional<int32_t> blue = TruncToInt32(rgb[2]);
    // All three channels are converted before the scene is called, so one unusable channel refuses
    // the whole colour and none of it is changed.
    if (!red || !green || !blue) {
        return ERR_OUT_OF_RANGE;
    }
    return Scene().SetSurfaceColour(*red, *green, *blue);
}

uint32_t SceneRotateMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return Scene().Rotate(request.Param0, request.Param1, CmdValue(request));
}

uint32_t SceneMoveModelMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return Scene().TranslateModel(CmdValue(request), request.Param0);
}

uint32_t SceneZoomMessage(const Msg3DRequest& request, Msg3DReply&)
{
    if (!IsZoomPercent(request.Param0)) {
        return ERR_BAD_PARAMETER;
    }
    return Scene().SetZoom(request.Param0);
}

uint32_t SceneOffscreenViewMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return Scene().CreateOffscreenView(request.Param0, request.Param1);
}

uint32_t SceneMeasurementMessage(const Msg3DRequest&, Msg3DReply& reply)
{
    // A catalogue row names one needed object, but this message needs two, so both are tested
    // here.
    if (!gEngine || !gScene3D) {
        return ERR_NULL_OBJECT;
    }
    double millimetresPerPixel = 0.0;
    const uint32_t status = gEngine->GetMmPerPixel(&millimetresPerPixel);
    if (status != ERR_OK) {
        return status;
    }
    // The scale is not passed on; it decides whether a measurement may be answered at all. The
    // finiteness test is needed because NaN <= 0.0 is false and would slip through the second
    // test.
    if (!std::isfinite(millimetresPerPixel) || millimetresPerPixel <= 0.0) {
        return ERR_OUT_OF_RANGE;
    }
    return Scene().ComputeVolume(ReplyBlock<SceneVolumeRecord>(reply));
}

uint32_t SceneUpdateResultsMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return Scene().UpdateResults(CmdValue(request));
}

uint32_t SceneResetAllMessage(const Msg3DRequest&, Msg3DReply&)
{
    return Scene().ResetAll();
}

uint32_t SceneDisplayModeMessage(const Msg3DRequest& request, Msg3DReply& reply)
{
    return Scene().SetTransform(CmdValue(request), reply);
}

uint32_t SceneShiftViewMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return Scene().Translate(CmdValue(request), request.Param0);
}

uint32_t SceneViewPresetMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return Scene().ApplyViewPreset(CmdValue(request));
}

uint32_t SceneRebuildListsMessage(const Msg3DRequest&, Msg3DReply&)
{
    return Scene().RebuildLists();
}

uint32_t SceneUploadSliceMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return Scene().UploadSliceImage(CmdValue(request), static_cast<const uint8_t*>(request.Ptr),
                                    request.Param0);
}

uint32_t SceneImageRegionMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return Scene().SetImageRegion(CmdValue(request), request.Param0, request.Param1);
}

uint32_t SceneNoOperationMessage(const Msg3DRequest&, Msg3DReply&)
{
    return Scene().NoOperation();
}

uint32_t SceneProfileRangeMessage(const Msg3DRequest&, Msg3DReply& reply)
{
    return Scene().PrepareProfile(ReplyBlock<SceneProfileRange>(reply));
}

uint32_t SceneBuildProfileMessage(const Msg3DRequest& request, Msg3DReply& reply)
{
    // The plane is read from the request's Ptr and the profile goes to the reply's Ptr, so the
    // caller supplies both blocks.
    return Scene().BuildProfile(RequestBlock<SceneProfilePlane>(request),
                                ReplyBlock<SceneProfile>(reply));
}

uint32_t SceneReadProfileMessage(const Msg3DRequest&, Msg3DReply& reply)
{
    return Scene().ReadProfile(ReplyBlock<SceneProfile>(reply));
}

uint32_t SceneRenderKindMessage(const Msg3DRequest& request, Msg3DReply&)
{
    return Scene().SetRenderKind(CmdValue(request));
}

uint32_t SceneBaseZoomMessage(const Msg3DRequest& request, Msg3DReply&)
{
    if (!IsZoomPercent(request.Param0)) {
        return ERR_BAD_PARAMETER;
    }
    return Scene().SetBaseZoom(request.Param0);
}

uint32_t SceneExportContourMessage(const Msg3DRequest& request, Msg3DReply& reply)
{
    return Scene().ExportContour(request.Param0, ReplyBlock<SceneContourBlock>(reply));
}

uint32_t SceneContourSlicesMessage(const Msg3DRequest&, Msg3DReply&)
{
    if (!gEngine || !gScene3D) {
        return ERR_NULL_OBJECT;
    }
    // Without a built model (none yet, or the last build refused) there are
    // no slices, whatever a half-made model would report.
    if (!Scene().ModelBuilt()) {
        return ERR_OUT_OF_RANGE;
    }
    SceneTransformRecord transform{};
    // The filled record is not read afterwards; the call's status decides whether the work goes
    // on.
    const uint32_t transformStatus = Scene().ApplyTransform(transform);
    if (transformStatus != ERR_OK) {
        return transformStatus;
    }
    SceneSliceRange range{};
    // The status is dropped because the count test below decides: a range with fewer than one
    // slice is refused there.
    static_cast<void>(Scene().GetSliceRange(range));
    // The upper limit is 32767 because the engine takes the count as a 16-bit value; a larger one
    // would change in the cast below.
    if (range.Count < 1 || range.Count > std::numeric_limits<int16_t>::max()) {
        return ERR_OUT_OF_RANGE;
    }
    // first - trunc(height x -0.5): the first slice shifted by half plane A's height.
    const int64_t first = int64_t{range.FirstSlice} + DispatchMemo.ViewSize[0].Height / 2;
    // The sum is made in 64 bits, so it cannot overflow before this test. With FirstSlice = -10
    // and a height of 512, first is 246; an odd height of 513 also adds 256.
    if (first < std::numeric_limits<int16_t>::min() ||
        first > std::numeric_limits<int16_t>::max()) {
        return ERR_OUT_OF_RANGE;
    }
    const auto count = static_cast<int16_t>(range.Count);
    // Every refusal the engine would give after the slices are drawn is asked
    // for first: a stack it cannot take is refused at once, not after seconds
    // of drawing.
    const uint32_t engineStatus = gEngine->CheckContourSlices(count);
    if (engineStatus != ERR_OK) {
        return engineStatus;
    }
    // Widening count before the multiplication keeps the byte total from overflowing a 32-bit int.
    // The buffer starts at zero, so bytes the drawing does not touch stay 0, and it is freed on
    // every way out.
    std::vector<uint8_t> slices(static_cast<size_t>(count) * SCENE_SLICE_BYTES, 0);
    uint32_t status = Scene().RasteriseSlices(range, slices.data(), slices.size());
    // Extraction runs only on fully drawn slices; a drawing failure skips it and becomes the
    // answer.
    if (status == ERR_OK) {
        status = gEngine->ExtractContourSlices(slices.data(), slices.size(),
                                               static_cast<int16_t>(first), count);
    }
    // The shared count changes only after both steps succeed, so a refused or failed run leaves
    // the count of the last good one in place.
    if (status == ERR_OK) {
        DispatchMemo.ContourSliceCount = count;
    }
    return status;
}

uint32_t SceneRenderMessage(const Msg3DRequest&, Msg3DReply&)
{
    return Scene().RenderModel();
}

// No size travels with the pointer, so the caller's buffer must have room for the whole image.
uint32_t SceneImageMessage(const Msg3DRequest&, Msg3DReply& reply)
{
    return Scene().CopyImage(static_cast<uint8_t*>(reply.Ptr));
}

}  // namespace quadrel
