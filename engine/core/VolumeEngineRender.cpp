// VolumeEngine: the render pass (section planes, 3D view, mapped and cut
// renders), the image read-back and the view sizes.

#include <algorithm>

#include "engine/core/VolumeEngine.h"
#include "engine/document/VolumeDocument.h"
#include "engine/glview/OrientationRenderer.h"
#include "engine/glview/ViewGeometry.h"
#include "engine/render/GreyChannelRenderer.h"
#include "engine/render/MappedSamplingRenderer.h"
#include "engine/render/VolumeRendererBase.h"

namespace quadrel {

namespace {

// Selector values of RenderVolume for volumes with a colour channel: 61 and 62 take the same path,
// and a plain grey volume ignores the selector.
constexpr int16_t kSelectorGreyChannel = 60;
constexpr int16_t kSelectorBothChannels = 61;
constexpr int16_t kSelectorBothChannelsAlt = 62;
// The mode value that asks for a render from the sample maps. In RenderMappedPlane any other mode
// is passed on as the slice argument of a normal plane render.
constexpr uint16_t kMappedFromSampleMap = 1;

}  // namespace

// Runs the view geometry's matrix build for one view code and drops the matrix; the caller gets
// only the status.
uint32_t VolumeEngine::BuildScratchMatrix(bool build, int16_t viewCode)
{
    if (!viewGeometry_) {
        return ERR_NULL_OBJECT;
    }
    ViewMatrix scratch{};
    return viewGeometry_->BuildViewMatrix(build ? 1 : 0, viewCode, scratch);
}

uint32_t VolumeEngine::BuildPlaneMatrixA(bool build)
{
    return BuildScratchMatrix(build, kPlaneA);
}

uint32_t VolumeEngine::BuildPlaneMatrixB(bool build)
{
    return BuildScratchMatrix(build, kPlaneB);
}

uint32_t VolumeEngine::BuildPlaneMatrixC(bool build)
{
    return BuildScratchMatrix(build, kPlaneC);
}

uint32_t VolumeEngine::UpdateViewTransform()
{
    return BuildScratchMatrix(false, kVolumeView);
}

// The slot number is wrapped to the number of slots, so it cannot run past the array. The index is
// not wrapped: it must be a valid transform, and ExecutePlane passes 0 to 2.
ViewMatrix VolumeEngine::SnapshotMatrix(size_t index) const
{
    ViewMatrix matrix{};
    snapshots_[activeRestoreSlot_ % snapshots_.size()].Transforms[index].GetMatrix(matrix);
    return matrix;
}

// Freshly allocated work buffers hold only zeros, so an existing buffer is not enough: the flag
// tells whether a filter result is in it.
uint8_t* VolumeEngine::ExtraInput()
{
    return extraWritten_ ? DataOf(workBuffer1_) : nullptr;
}

// Section planes read the unsmoothed grey volume; work buffer 1 is the extra
// volume once smoothing or a filter wrote it (before that null: the renderer
// then reads the grey volume in its place).
uint32_t VolumeEngine::HandPlaneInputs()
{
    uint8_t* work1 = ExtraInput();
    switch (dataCode_) {
        case DATA_CODE_GREY:
            return renderer_->SetInputsGrey(unsmoothedBuffer1_, work1);
        case DATA_CODE_GREY_COLOR:
            return renderer_->SetInputsColor(unsmoothedBuffer1_, work1, buffer2_);
        case DATA_CODE_GREY_SIGNED:
            // Both colour buffers come straight from the document here, as the section planes do
            // not use the smoothed channel in work buffer 3.
            return renderer_->SetInputsSignedColor(unsmoothedBuffer1_, work1, buffer2_, buffer3_);
        default:
            return ERR_BAD_RENDER_MODE;
    }
}

// The 3D view reads the smoothed grey volume and the smoothed colour channel;
// without smoothing the colour channel is the document's own buffer.
uint32_t VolumeEngine::HandViewInputs()
{
    uint8_t* work1 = ExtraInput();
    // Null when the buffer was never allocated, which selects the document's channel below.
    uint8_t* work3 = DataOf(workBuffer3_);
    switch (dataCode_) {
        case DATA_CODE_GREY:
            return renderer_->SetInputsGrey(activeBuffer1_, work1);
        case DATA_CODE_GREY_COLOR:
            return renderer_->SetInputsColor(activeBuffer1_, work1,
                                             work3 != nullptr ? work3 : buffer2_);
        case DATA_CODE_GREY_SIGNED:
            // Only the third buffer has a smoothed counterpart for signed colour, so buffer2_ is
            // passed unchanged.
            return renderer_->SetInputsSignedColor(activeBuffer1_, work1, buffer2_,
                                                   work3 != nullptr ? work3 : buffer3_);
        default:
            return ERR_BAD_RENDER_MODE;
    }
}

// Common path of the three section planes, with index 0 to 2 for planes A to C. It finds the
// matrix, hands it and the voxel buffers to the renderer, asks for the slice centre and then
// renders. Each step needs the one before it to succeed, and the first error is returned.
uint32_t VolumeEngine::ExecutePlane(size_t index, bool build, uint16_t slice)
{
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    if (!grayMap_ || !viewGeometry_ || (index == 0 && !document_)) {
        return ERR_NULL_OBJECT;
    }
    // From now on a preparation keeps the renderer and view objects. The flag is cleared before
    // rendering, so this holds even if a later step fails.
    firstPrepare_ = false;
    const int32_t planeCode = kPlaneA + static_cast<int32_t>(index);
    ViewMatrix matrix{};
    // With a snapshot in use the stored matrix is taken and the build argument has no effect. The
    // slice centre below still comes from the live view geometry.
    if (snapshotInUse_) {
        matrix = SnapshotMatrix(index);
    } else {
        const uint32_t built =
            viewGeometry_->BuildViewMatrix(build ? 1 : 0, static_cast<int16_t>(planeCode), matrix);
        if (built != ERR_OK) {
            return built;
        }
    }
    uint32_t status = renderer_->SetTransform(matrix);
    if (status != ERR_OK) {
        return status;
    }
    status = HandPlaneInputs();
    if (status != ERR_OK) {
        return status;
    }
    double centre = 0.0;
    status = viewGeometry_->GetSliceCentre(planeCode, centre);
    if (status != ERR_OK) {
        return status;
    }
    const auto depth = static_cast<float>(centre);
    // Stored before the render call, so LastPlaneInputs returns what the renderer was given even
    // when the render itself fails.
    lastPlaneInputs_[index] = PlaneInputs{matrix, depth};
    // The slab flag selects the slab version of the same plane; slice and depth are passed alike
    // to both.
    switch (index) {
        case 0:
            return slabFlag_ ? renderer_->RenderSlabPlaneA(slice, depth)
                             : renderer_->RenderPlaneA(slice, depth);
        case 1:
            return slabFlag_ ? renderer_->RenderSlabPlaneB(slice, depth)
                             : renderer_->RenderPlaneB(slice, depth);
        default:
            return slabFlag_ ? renderer_->RenderSlabPlaneC(slice, depth)
                             : renderer_->RenderPlaneC(slice, depth);
    }
}

uint32_t VolumeEngine::ExecutePlaneA(bool build, uint16_t slice)
{
    return ExecutePlane(0, build, slice);
}

uint32_t VolumeEngine::ExecutePlaneB(bool build, uint16_t slice)
{
    return ExecutePlane(1, build, slice);
}

uint32_t VolumeEngine::ExecutePlaneC(bool build, uint16_t slice)
{
    return ExecutePlane(2, build, slice);
}

// The index wraps around the array, so any value gives a valid entry. The reference points into
// the engine and its content changes with the next render of that plane.
const VolumeEngine::PlaneInputs& VolumeEngine::LastPlaneInputs(size_t index) const
{
    return lastPlaneInputs_[index % lastPlaneInputs_.size()];
}

// Gives the renderer the bounds that the view geometry works out for the volume view, followed by
// the engine's own crop box. It tests neither object, so callers must have checked the renderer
// and the view geometry.
void VolumeEngine::HandRenderBox()
{
    const std::array<int32_t, 6> bounds = viewGeometry_->GetRenderBounds(kVolumeView);
    renderer_->SetRenderBox(bounds[0], bounds[1], bounds[2], bounds[3], bounds[4], bounds[5]);
    renderer_->ResetRenderBox(cropStart_[0], cropStart_[1], cropStart_[2], cropEnd_[0], cropEnd_[1],
                              cropEnd_[2]);
}

// Hands over the view first, then chooses what to render by data code and selector. An unknown
// selector is refused only for volumes with a colour channel, and only after the view was handed
// over.
uint32_t VolumeEngine::RenderVolume(uint32_t flags, int16_t selector)
{
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    if (!grayMap_ || !viewGeometry_) {
        return ERR_NULL_OBJECT;
    }
    firstPrepare_ = false;
    const uint32_t status = HandVolumeView();
    if (status != ERR_OK) {
        return status;
    }
    if (dataCode_ == DATA_CODE_GREY) {
        return renderer_->RenderView(flags);
    }
    switch (selector) {
        case kSelectorBothChannels:
        case kSelectorBothChannelsAlt:
            return renderer_->RenderView(flags);
        case kSelectorGreyChannel: {
            // Not every renderer can draw the grey channel alone. The cast finds out at run time,
            // and one without that ability gives ERR_UNKNOWN_GEOMETRY.
            auto* grey = dynamic_cast<GreyChannelRenderer*>(renderer_.get());
            return grey != nullptr ? grey->RenderGreyChannel(flags) : ERR_UNKNOWN_GEOMETRY;
        }
        default:
            return ERR_BAD_COLOR_SELECTOR;
    }
}

// Renders a section plane of a volume with precomputed sampling, either from the sample maps (mode
// 1) or through ExecutePlane. ResamplePlane is the call that asks the renderer to build a plane's
// map.
uint32_t VolumeEngine::RenderMappedPlane(int16_t plane, uint16_t mode)
{
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    if (!grayMap_ || !viewGeometry_) {
        return ERR_NULL_OBJECT;
    }
    if (header_.ReadDouble(INFO_SAMPLING_KIND) != static_cast<double>(SAMPLING_PRECOMPUTED)) {
        return ERR_BAD_INDEX;
    }
    if (activeBuffer1_ == nullptr) {
        return ERR_NULL_OBJECT;
    }
    const uint32_t status = renderer_->SetInputsGrey(unsmoothedBuffer1_, ExtraInput());
    if (status != ERR_OK) {
        return status;
    }
    if (plane < kPlaneA || plane > kPlaneC) {
        return ERR_BAD_INDEX;
    }
    // The range check above makes this subtraction valid: plane 71 gives index 1.
    const auto index = static_cast<size_t>(plane - kPlaneA);
    if (mode != kMappedFromSampleMap) {
        return ExecutePlane(index, false, mode);
    }
    // A Cartesian header may carry sampling 41 too: only a renderer with sample maps
    // renders from them, any other answers 1109.
    auto* mapped = dynamic_cast<MappedSamplingRenderer*>(renderer_.get());
    if (mapped == nullptr) {
        return ERR_BAD_INDEX;
    }
    switch (index) {
        case 0:
            return mapped->RenderMappedPlaneA();
        case 1:
            return mapped->RenderMappedPlaneB();
        default:
            return mapped->RenderMappedPlaneC();
    }
}

// The 3D counterpart of RenderMappedPlane. It reads the active grey volume, which FilterVolume may
// have moved to a work buffer, and also insists that work buffer 1 is allocated.
uint32_t VolumeEngine::RenderMappedView(uint16_t mode)
{
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    if (!grayMap_ || !viewGeometry_) {
        return ERR_NULL_OBJECT;
    }
    if (header_.ReadDouble(INFO_SAMPLING_KIND) != static_cast<double>(SAMPLING_PRECOMPUTED)) {
        return ERR_BAD_INDEX;
    }
    if (activeBuffer1_ == nullptr || workBuffer1_.empty()) {
        return ERR_NULL_OBJECT;
    }
    const uint32_t status = renderer_->SetInputsGrey(activeBuffer1_, ExtraInput());
    if (status != ERR_OK) {
        return status;
    }
    if (mode != kMappedFromSampleMap) {
        return RenderVolume(0, kSelectorGreyChannel);
    }
    auto* mapped = dynamic_cast<MappedSamplingRenderer*>(renderer_.get());
    return mapped != nullptr ? mapped->RenderMappedView(1) : ERR_BAD_INDEX;
}

// Builds the sample map of one section plane and renders no image. The matrix is set before the
// map is built, since the map belongs to the renderer's current transform; a failure on the way
// leaves the map step out.
uint32_t VolumeEngine::ResamplePlane(int32_t plane, bool build)
{
    if (!document_) {
        return ERR_NULL_OBJECT;
    }
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    if (!grayMap_ || !viewGeometry_) {
        return ERR_NULL_OBJECT;
    }
    if (header_.ReadDouble(INFO_SAMPLING_KIND) != static_cast<double>(SAMPLING_PRECOMPUTED)) {
        return ERR_BAD_INDEX;
    }
    if (plane < kPlaneA || plane > kPlaneC) {
        return ERR_BAD_INDEX;
    }
    // As in ExecutePlane, this ends the full preparations.
    firstPrepare_ = false;
    ViewMatrix matrix{};
    uint32_t status =
        viewGeometry_->BuildViewMatrix(build ? 1 : 0, static_cast<int16_t>(plane), matrix);
    if (status == ERR_OK) {
        status = renderer_->SetTransform(matrix);
    }
    double centre = 0.0;
    if (status == ERR_OK) {
        status = viewGeometry_->GetSliceCentre(plane, centre);
    }
    if (status != ERR_OK) {
        return status;
    }
    return renderer_->BuildPlaneSampleMap(static_cast<int16_t>(plane), static_cast<float>(centre));
}

// Builds the sample map of the whole volume view. The stored crop box is given to the view
// geometry again first, so the matrix and the render bounds that follow are worked out with it.
uint32_t VolumeEngine::BuildCartesianVolume()
{
    if (!document_) {
        return ERR_NULL_OBJECT;
    }
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    if (!grayMap_ || !viewGeometry_) {
        return ERR_NULL_OBJECT;
    }
    if (header_.ReadDouble(INFO_SAMPLING_KIND) != static_cast<double>(SAMPLING_PRECOMPUTED)) {
        return ERR_BAD_INDEX;
    }
    uint32_t status = viewGeometry_->SetBoxMin(cropStart_[0], cropStart_[1], cropStart_[2]);
    if (status == ERR_OK) {
        status = viewGeometry_->SetBoxMax(cropEnd_[0], cropEnd_[1], cropEnd_[2]);
    }
    ViewMatrix matrix{};
    if (status == ERR_OK) {
        status = viewGeometry_->BuildViewMatrix(0, kVolumeView, matrix);
    }
    if (status == ERR_OK) {
        status = renderer_->SetTransform(matrix);
    }
    if (status != ERR_OK) {
        return status;
    }
    HandRenderBox();
    // The argument is 1 for the first build after a preparation and 0 for a repeat, unless
    // viewChanged_ was set again in between.
    status = renderer_->BuildVolumeSampleMap(viewChanged_ ? 1 : 0);
    viewChanged_ = false;
    return status;
}

// Frees the renderer's sample maps. The renderer itself stays, so normal renders go on without
// them.
uint32_t VolumeEngine::FreeCartesianVolume()
{
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    renderer_->FreeSampleMaps();
    return ERR_OK;
}

uint32_t VolumeEngine::RenderCutPlane(int16_t plane, int32_t argument)
{
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    if (!viewGeometry_) {
        return ERR_NULL_OBJECT;
    }
    // Read as stored, not as the truncated geometryCode_: only exactly 2.0 or 3.0 is turned away
    // here. A volume whose grid flag is 0 gets the same answer.
    const double geometry = header_.ReadDouble(INFO_GEOMETRY_CODE);
    if (header_.ReadDouble(INFO_GRID_FLAG) == 0.0 || geometry == 2.0 || geometry == 3.0) {
        return ERR_ALREADY_EXISTS;
    }
    uint32_t status = HandPlaneInputs();
    if (status != ERR_OK || plane < kPlaneA || plane > kPlaneC) {
        return status;
    }
    ViewMatrix matrix{};
    // The matrix always comes from the view geometry's oriented plane; a snapshot in use plays no
    // part here, unlike in ExecutePlane.
    status = viewGeometry_->BuildOrientedPlaneMatrix(plane, matrix);
    if (status == ERR_OK) {
        status = renderer_->SetTransform(matrix);
    }
    if (status != ERR_OK) {
        return status;
    }
    // The signed argument is passed on as a bit pattern: -1 becomes 4294967295.
    const auto flags = static_cast<uint32_t>(argument);
    switch (plane) {
        case kPlaneA:
            return renderer_->RenderCutPlaneA(flags);
        case kPlaneB:
            return renderer_->RenderCutPlaneB(flags);
        default:
            return renderer_->RenderCutPlaneC(flags);
    }
}

uint32_t VolumeEngine::GetImage(int16_t id, int32_t parameter, uint8_t* destination)
{
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    return renderer_->GetPlaneImage(id, parameter, destination);
}

// Sets the size of one view in the view geometry, reads back the size it holds, and gives that one
// to the renderer so that both agree. The size asked for is remembered for ReapplyViewSizes.
uint32_t VolumeEngine::SetViewSize(int32_t plane, int32_t width, int32_t height)
{
    if (!document_) {
        return ERR_NULL_OBJECT;
    }
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    if (!viewGeometry_) {
        return ERR_NULL_OBJECT;
    }
    uint32_t status = viewGeometry_->SetViewSize(plane, width, height);
    if (status != ERR_OK) {
        return status;
    }
    int32_t clampedWidth = 0;
    int32_t clampedHeight = 0;
    int32_t depth = 0;
    status = viewGeometry_->GetViewSize(plane, clampedWidth, clampedHeight, depth);
    if (status != ERR_OK) {
        return status;
    }
    // Works on the size asked for: 800 x 300 becomes 576 x 300, and a negative side becomes 0. A
    // failure here does not stop the view from getting its size.
    if (plane == kVolumeView && orientationRenderer_) {
        // The orientation image is at most 576 pixels a side; a larger view
        // draws it at that size.
        static_cast<void>(orientationRenderer_->SetOutputSize(
            std::clamp(width, 0, ORIENTATION_IMAGE_SIDE), std::clamp(height, 0, ORIENTATION_IMAGE_SIDE)));
    }
    status = renderer_->SetPlaneImageSize(static_cast<int16_t>(plane), clampedWidth,
                                          clampedHeight, clampedWidth, clampedHeight);
    const int32_t index = plane - kPlaneA;
    // Remembered only after the renderer took it, and as asked for, not as read back: a new view
    // geometry can then apply its own limits to the original wish. View codes outside the array
    // are not stored.
    if (status == ERR_OK && index >= 0 && index < static_cast<int32_t>(viewSizes_.size())) {
        viewSizes_[static_cast<size_t>(index)] = ViewSize{width, height};
    }
    return status;
}

// Needed after a full preparation, because the new renderer and view geometry know nothing of
// earlier sizes. Views that were never sized are skipped, and one that fails does not keep the
// others from being set.
void VolumeEngine::ReapplyViewSizes()
{
    for (size_t index = 0; index < viewSizes_.size(); ++index) {
        if (const std::optional<ViewSize> size = viewSizes_[index]) {
            static_cast<void>(SetViewSize(kPlaneA + static_cast<int32_t>(index), size->Width,
                                          size->Height));
        }
    }
}

}  // namespace quadrel
