// VolumeEngine: the grey and render settings, the view geometry controls,
// the crop box, presets and the view-size and scale queries.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/core/VolumeEngine.h"
#include "engine/document/VolumeDocument.h"
#include "engine/glview/OrientationRenderer.h"
#include "engine/glview/ViewGeometry.h"
#include "engine/maths/GrayMap.h"
#include "engine/render/VolumeRendererBase.h"

namespace quadrel {

namespace {

// Both zoom limits are themselves allowed: SetZoomPercent turns 25 into a factor of 0.25 and 400
// into 4.0, and refuses 24 and 401.
constexpr int32_t kZoomPercentMin = 25;
constexpr int32_t kZoomPercentMax = 400;
constexpr int16_t kFirstPreset = 100;
// The preset index of presets 100 to 105.
constexpr std::array<uint16_t, 6> kPresetIndex{2, 5, 3, 0, 1, 4};
// Divisor that GetRefSizeMm applies to the largest extent. SetRefSizeMm does not use it, yet
// arrives at this same number when it is given what GetRefSizeMm returned.
constexpr double kReferenceExtent = 256.0;
constexpr double kMicronsPerMillimetre = 1000.0;
constexpr double kGammaMin = 0.2;
constexpr double kGammaMax = 2.5;
constexpr int32_t kGrayMax = 255;

bool IsAxis(int32_t axis)
{
    return axis >= 0 && axis <= 2;
}

// The low end must lie strictly below the high end, so an empty window such as 80 to 80 fails. A
// NaN gamma fails too, because both of its comparisons are false.
bool IsUsableWindow(int32_t low, int32_t high, double gamma)
{
    return low >= 0 && low < high && high <= kGrayMax && gamma >= kGammaMin && gamma <= kGammaMax;
}

}  // namespace

// Drops the flag that RestoreViewSnapshot raises. Callers run it before they ask the view geometry
// for the change, so the flag is down even when the geometry then answers with an error.
void VolumeEngine::MarkViewChanged()
{
    snapshotInUse_ = false;
}

// ---- Grey and render settings ----

uint32_t VolumeEngine::SetGrayWindow(int32_t low, int32_t high)
{
    if (!document_) {
        return ERR_NULL_OBJECT;
    }
    // Only the outer bounds are tested here. Whether low lies below high is left to the document,
    // and RebuildGrayTables tests it again before it builds anything.
    if (low < 0 || high > kGrayMax) {
        return ERR_OUT_OF_RANGE;
    }
    const uint32_t status = document_->SetValueRange(low, high);
    // The engine's copies follow only what the document has accepted, so a refused window leaves
    // both sides on the old one.
    if (status == ERR_OK) {
        grayLow_ = low;
        grayHigh_ = high;
    }
    return status;
}

// Stores the new gamma in the document first and in the engine only on success. Nothing is redrawn
// from it here: the gray map and the renderer's exponent change with the next RebuildGrayTables.
uint32_t VolumeEngine::SetGamma(double gamma)
{
    if (!document_) {
        return ERR_NULL_OBJECT;
    }
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    const uint32_t status = document_->SetFactor(gamma);
    if (status == ERR_OK) {
        gamma_ = gamma;
    }
    return status;
}

// Carries the window and gamma to the renderer. The window is read back from the document rather
// than taken from grayLow_ and grayHigh_, so a range the document got by another path is picked up
// as well.
uint32_t VolumeEngine::RebuildGrayTables()
{
    if (!document_ || !grayMap_) {
        return ERR_NULL_OBJECT;
    }
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    int32_t low = 0;
    int32_t high = 0;
    document_->GetValueRange(&low, &high);
    // The gray map is built only from a window it can hold.
    if (!IsUsableWindow(low, high, gamma_)) {
        return ERR_OUT_OF_RANGE;
    }
    // Past the check above, the engine's copies take over the document's window, so the map and
    // the colour range below are built from the same two numbers.
    grayLow_ = low;
    grayHigh_ = high;
    grayMap_->Build(grayLow_, grayHigh_, 0.0, 1.0, gamma_);
    // The opacity curve goes first and is the only step whose failure is reported. If it fails,
    // the colour range and exponent are not sent, while the gray map has already been rebuilt.
    const uint32_t status = renderer_->SetOpacityCurve(grayMap_.get(), 0.0, 1.0);
    if (status != ERR_OK) {
        return status;
    }
    static_cast<void>(renderer_->SetColorOpacityRange(grayLow_, grayHigh_));
    static_cast<void>(renderer_->SetColorExponent(gamma_));
    return ERR_OK;
}

uint32_t VolumeEngine::SetRenderMode(uint16_t mode)
{
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    // The mode is remembered before the renderer is asked, and the renderer's own answer goes back
    // to the caller.
    renderMode_ = mode;
    return renderer_->SetRenderMode(static_cast<int16_t>(mode));
}

uint32_t VolumeEngine::SetImageMix(int32_t percent)
{
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    if (percent < 0 || percent > 100) {
        return ERR_OUT_OF_RANGE;
    }
    // Percent becomes a fraction: 35 is kept and sent as 0.35.
    imageMix_ = percent * 0.01;
    static_cast<void>(renderer_->SetImageMix(imageMix_));
    return ERR_OK;
}

uint32_t VolumeEngine::SetThresholds(int32_t sampleThreshold, int32_t upperValue)
{
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    renderer_->SetThresholds(sampleThreshold, upperValue);
    return ERR_OK;
}

uint32_t VolumeEngine::SetInvert(int32_t flag)
{
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    if (flag != 0 && flag != 1) {
        return ERR_OUT_OF_RANGE;
    }
    renderer_->SetPlaneInvert(flag);
    return ERR_OK;
}

uint32_t VolumeEngine::SetSlabParams(int32_t flag, int32_t spacingTenths, int32_t subMode)
{
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    // Any non-zero flag counts as on, and it stays in the engine. The renderer receives only the
    // spacing, given in tenths (25 becomes 2.5), and the sub mode.
    slabFlag_ = flag != 0;
    renderer_->SetSlabParams(static_cast<float>(spacingTenths * 0.1), subMode);
    return ERR_OK;
}

// ---- Frames ----

uint32_t VolumeEngine::SetFrameBlend(int32_t count, int32_t kind, int32_t turn)
{
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    if (!document_) {
        return ERR_NULL_OBJECT;
    }
    // A count past the picture tables would let the blend read beyond them: refused
    // before the document or the blend state changes.
    if (count < 0 || count > PICTURE_TABLE_ENTRIES) {
        return ERR_OUT_OF_RANGE;
    }
    // The document sets its table counts before the tables are handed on. The blend gets the
    // addresses of the document's own four tables, not of copies, so these tables must stay in
    // place while the blend uses them.
    document_->SetPictureTableCounts(count, kind);
    std::array<PictureTable, 4>& tables = document_->Pictures();
    frameBlend_.SetBlendTableGreyA(&tables[0]);
    frameBlend_.SetBlendTableGreyB(&tables[1]);
    // The colour tables, entries 2 and 3, are handed over for kind 2 only. For other kinds the
    // blend keeps whatever colour tables it was given before.
    if (kind == 2) {
        frameBlend_.SetBlendTableColorA(&tables[2]);
        frameBlend_.SetBlendTableColorB(&tables[3]);
    }
    return frameBlend_.SetBlendState(count, kind, turn);
}

uint32_t VolumeEngine::SetBlendFrameIndex(int32_t index)
{
    // The index goes to frameBlend_ and not to the renderer, but without a renderer the call is
    // still turned down, as in the other frame calls.
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    return frameBlend_.SetBlendFrameIndex(index);
}

uint32_t VolumeEngine::BlendGreyFrames(int32_t index, int32_t percent, uint8_t* destination)
{
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    if (destination == nullptr) {
        return ERR_NULL_OBJECT;
    }
    // No buffer size is passed along, so the caller must provide room for a whole blended frame.
    // The same holds for BlendColorFrames.
    return renderer_->BlendGreyFrames(index, percent, destination);
}

uint32_t VolumeEngine::BlendColorFrames(int32_t index, int32_t percent, uint8_t* destination)
{
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    if (destination == nullptr) {
        return ERR_NULL_OBJECT;
    }
    return renderer_->BlendColorFrames(index, percent, destination);
}

uint32_t VolumeEngine::ResetBlendWeight()
{
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    return frameBlend_.ResetBlendWeight();
}

// ---- Cut line ----

uint32_t VolumeEngine::ContourStart(int32_t x, int32_t y, uint16_t mode)
{
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    return renderer_->BeginCutLine(x, y, mode);
}

uint32_t VolumeEngine::ContourExtend(int32_t x, int32_t y)
{
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    return renderer_->ExtendCutLine(x, y);
}

uint32_t VolumeEngine::ContourFinish(int32_t x, int32_t y)
{
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    return renderer_->FinishCutLine(x, y);
}

// Without a renderer, first and last are left as the caller had them, so they may be read only
// after ERR_OK.
uint32_t VolumeEngine::GetContourRange(int32_t& first, int32_t& last) const
{
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    renderer_->GetCutLineRange(&first, &last);
    return ERR_OK;
}

// Offset 1 moves the cut line along x; its counterpart SetContourOffset2 moves it along y.
uint32_t VolumeEngine::SetContourOffset1(int32_t dx)
{
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    return renderer_->ShiftCutLineX(dx);
}

uint32_t VolumeEngine::SetContourOffset2(int32_t dy)
{
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    return renderer_->ShiftCutLineY(dy);
}

uint32_t VolumeEngine::ClearContour()
{
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    renderer_->ClearCutLine();
    return ERR_OK;
}

// ---- View geometry controls ----

uint32_t VolumeEngine::RotateView(int32_t axis, double degrees)
{
    if (!viewGeometry_) {
        return ERR_NULL_OBJECT;
    }
    MarkViewChanged();
    const auto axis16 = static_cast<int16_t>(axis);
    // The planes turn first, and the volume's rotation step is set only if that succeeded.
    // RotateViewMapped does the two in the opposite order.
    uint32_t status = viewGeometry_->RotatePlanes(axis16, degrees);
    if (status != ERR_OK) {
        return status;
    }
    status = viewGeometry_->SetVolumeRotationStep(axis16, degrees);
    return status;
}

// Rotates like RotateView, but with mapped set it first translates the axis and the sign for the
// current grid. On an acquisition grid with extracted slices, axis 2 by 10 degrees becomes -10 in
// the first step and then axis 1 in the second, so the geometry gets axis 1 by -10.
uint32_t VolumeEngine::RotateViewMapped(bool mapped, int32_t axis, double degrees)
{
    if (!viewGeometry_) {
        return ERR_NULL_OBJECT;
    }
    MarkViewChanged();
    if (mapped) {
        if (IsAcquisitionGrid() && (axis == 0 || axis == 2)) {
            degrees = -degrees;
        }
        // The two swaps must exclude each other. Were the second a separate test, axis 1 would
        // become 2 here and be turned straight back into 1. The first swap also flips the sign and
        // the second does not: axis 1 by 10 becomes axis 2 by -10.
        if (slicesExtracted_ && axis == 1) {
            axis = 2;
            degrees = -degrees;
        } else if (slicesExtracted_ && axis == 2) {
            axis = 1;
        }
    }
    const auto axis16 = static_cast<int16_t>(axis);
    const uint32_t status = viewGeometry_->SetVolumeRotationStep(axis16, degrees);
    if (status != ERR_OK) {
        return status;
    }
    return viewGeometry_->RotatePlanes(axis16, degrees);
}

uint32_t VolumeEngine::SetZoomPercent(int32_t percent)
{
    if (!viewGeometry_) {
        return ERR_NULL_OBJECT;
    }
    if (percent < kZoomPercentMin || percent > kZoomPercentMax) {
        return ERR_OUT_OF_RANGE;
    }
    // The range check comes first, so a refused percentage leaves the zoom and the snapshot flag
    // alone.
    MarkViewChanged();
    zoom_ = percent * 0.01;
    return viewGeometry_->SetZoom(zoom_);
}

uint32_t VolumeEngine::TranslateView(int32_t axis, int32_t pixels)
{
    if (!viewGeometry_) {
        return ERR_NULL_OBJECT;
    }
    MarkViewChanged();
    return viewGeometry_->Translate(axis, pixels);
}

// Shared by SetCropStart and SetCropEnd. The caller passes the engine's own corner array together
// with the matching flag, and the two must agree: cropStart_ with true, cropEnd_ with false. One
// axis changes per call, and the new value goes to the engine, the document and the view geometry
// in that order.
uint32_t VolumeEngine::SetCropCorner(std::array<int32_t, 3>& corner, bool start, int32_t axis,
                                     int32_t value)
{
    if (!document_) {
        return ERR_NULL_OBJECT;
    }
    if (!IsAxis(axis)) {
        return ERR_BAD_INDEX;
    }
    // The view geometry holds only corners at or above 0: a negative one is
    // refused before the engine, the document or the view geometry stores it.
    if (value < 0) {
        return ERR_OUT_OF_RANGE;
    }
    MarkViewChanged();
    viewChanged_ = true;
    corner[static_cast<size_t>(axis)] = value;
    const auto axis16 = static_cast<int16_t>(axis);
    const uint32_t status =
        start ? document_->SetBoxMin(axis16, value) : document_->SetBoxMax(axis16, value);
    // The geometry takes a corner as a whole, so the two axes not changed here are sent again from
    // the engine's array. Its answer is dropped: the caller learns only what the document said,
    // and a missing geometry is no error.
    if (viewGeometry_) {
        static_cast<void>(start ? viewGeometry_->SetBoxMin(corner[0], corner[1], corner[2])
                                : viewGeometry_->SetBoxMax(corner[0], corner[1], corner[2]));
    }
    return status;
}

uint32_t VolumeEngine::SetCropStart(int32_t axis, int32_t value)
{
    return SetCropCorner(cropStart_, true, axis, value);
}

uint32_t VolumeEngine::SetCropEnd(int32_t axis, int32_t value)
{
    return SetCropCorner(cropEnd_, false, axis, value);
}

// Not const, because reading one axis refreshes all three of the engine's stored values from the
// document. On an error, value is not written.
uint32_t VolumeEngine::GetCropCorner(bool start, int32_t axis, int32_t& value)
{
    if (!document_) {
        return ERR_NULL_OBJECT;
    }
    if (!IsAxis(axis)) {
        return ERR_BAD_INDEX;
    }
    std::array<int32_t, 3>& corner = start ? cropStart_ : cropEnd_;
    if (start) {
        document_->GetBoxMin(&corner[0], &corner[1], &corner[2]);
    } else {
        document_->GetBoxMax(&corner[0], &corner[1], &corner[2]);
    }
    value = corner[static_cast<size_t>(axis)];
    return ERR_OK;
}

uint32_t VolumeEngine::GetCropStart(int32_t axis, int32_t& value)
{
    return GetCropCorner(true, axis, value);
}

uint32_t VolumeEngine::GetCropEnd(int32_t axis, int32_t& value)
{
    return GetCropCorner(false, axis, value);
}

uint32_t VolumeEngine::ApplyPreset(int16_t code)
{
    if (!viewGeometry_) {
        return ERR_NULL_OBJECT;
    }
    MarkViewChanged();
    viewChanged_ = true;
    // Code 103 gives index 3 and so preset index 0. Codes outside 100 to 105 leave presetIndex_
    // and the orientation renderer as they are, but still go to the view geometry, whose answer
    // decides.
    const int32_t index = code - kFirstPreset;
    if (index >= 0 && index < static_cast<int32_t>(kPresetIndex.size())) {
        presetIndex_ = kPresetIndex[static_cast<size_t>(index)];
        if (orientationRenderer_) {
            static_cast<void>(orientationRenderer_->SetPreset(code));
        }
    }
    return viewGeometry_->ApplyPreset(code);
}

// Brings rotation and zoom back to their start and then sets the orientation that mode3d asks for.
// The rotation must be cleared first, since the branches at the end put a new one in place.
uint32_t VolumeEngine::ResetView(int32_t mode3d)
{
    if (!viewGeometry_ || !orientationRenderer_) {
        return ERR_NULL_OBJECT;
    }
    MarkViewChanged();
    mode3d_ = mode3d;
    viewGeometry_->ResetRotation();
    static_cast<void>(orientationRenderer_->SaveFrames());
    zoom_ = 1.0;
    camera_.Zoom = 1.0;
    static_cast<void>(viewGeometry_->SetZoom(zoom_));
    // In this mode the view takes the vectors and rotation that CameraState stored in camera_ at
    // its last capture. The zoom is not taken from there: it was set to 1.0 above, in camera_ too.
    if (mode3d == VIEW3D_MODE_CAMERA_READ) {
        static_cast<void>(orientationRenderer_->SetVectors(camera_.Vectors));
        static_cast<void>(viewGeometry_->SetOrientation(camera_.Rotation.data()));
    } else {
        RotateByCentreAngle();
    }
    return ERR_OK;
}

uint32_t VolumeEngine::ComputeVisibleRect(int32_t viewCode, VisibleRect* destination)
{
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    if (!viewGeometry_ || destination == nullptr) {
        return ERR_NULL_OBJECT;
    }
    std::array<int32_t, 3> extents{};
    for (size_t axis = 0; axis < extents.size(); ++axis) {
        // Both crop corners belong to the box, hence the added 1: from 10 to 19 is 10 voxels. The
        // sum is made in 64 bits because a box from 0 to 2147483647 has an extent of 2147483648,
        // which the next check refuses.
        const int64_t extent = static_cast<int64_t>(cropEnd_[axis]) - cropStart_[axis] + 1;
        if (extent < INT32_MIN || extent > INT32_MAX) {
            return ERR_OUT_OF_RANGE;
        }
        extents[axis] = static_cast<int32_t>(extent);
    }
    return viewGeometry_->ComputeVisibleRect(viewCode, extents[0], extents[1], extents[2],
                                             *destination);
}

uint32_t VolumeEngine::GetLastSlice(int32_t plane, int32_t* destination) const
{
    if (!viewGeometry_ || destination == nullptr) {
        return ERR_NULL_OBJECT;
    }
    return viewGeometry_->GetLastSliceIndex(plane, *destination);
}

uint32_t VolumeEngine::MovePlane(int32_t plane, int32_t du, int32_t dv, int32_t noRecord)
{
    if (!viewGeometry_) {
        return ERR_NULL_OBJECT;
    }
    MarkViewChanged();
    return viewGeometry_->MoveCentreInPlane(plane, du, dv, noRecord);
}

uint32_t VolumeEngine::RotateOblique(int32_t axis, double degrees)
{
    if (!viewGeometry_) {
        return ERR_NULL_OBJECT;
    }
    // Each axis has its own method in the view geometry, so an axis outside 0 to 2 reaches none of
    // them.
    switch (axis) {
    case 0:
        return viewGeometry_->RotateObliqueAxis0(degrees);
    case 1:
        return viewGeometry_->RotateObliqueAxis1(degrees);
    case 2:
        return viewGeometry_->RotateObliqueAxis2(degrees);
    default:
        return ERR_BAD_INDEX;
    }
}

uint32_t VolumeEngine::GetViewState(uint8_t* destination) const
{
    if (!viewGeometry_ || destination == nullptr) {
        return ERR_NULL_OBJECT;
    }
    const ViewState state = viewGeometry_->GetViewState();
    // Copied as raw bytes, so the destination needs no particular alignment but must have room for
    // sizeof(ViewState) bytes.
    std::memcpy(destination, &state, sizeof(state));
    return ERR_OK;
}

uint32_t VolumeEngine::SetOrientationSize(int32_t width, int32_t height)
{
    if (!orientationRenderer_) {
        return ERR_NULL_OBJECT;
    }
    return orientationRenderer_->SetOutputSize(width, height);
}

// ---- Scales ----

double VolumeEngine::LargestExtent() const
{
    // Reads the document without testing it: callers must have checked document_ first, as the
    // three scale methods below do.
    return std::max({document_->InfoDouble(INFO_EXTENT_X), document_->InfoDouble(INFO_EXTENT_Y),
                     document_->InfoDouble(INFO_EXTENT_Z)});
}

// Spreads the volume's largest extent over the longer side of plane A's view and corrects for
// zoom. With an extent of 256, a view of 512 by 400, a voxel size of 0.2 and an inverse zoom of
// 0.5, the result is 256 / 512 * 0.2 * 0.5 = 0.05.
uint32_t VolumeEngine::GetMmPerPixel(double* destination) const
{
    if (!document_ || !viewGeometry_ || destination == nullptr) {
        return ERR_NULL_OBJECT;
    }
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    const uint32_t status = viewGeometry_->GetViewSize(kPlaneA, width, height, depth);
    if (status != ERR_OK) {
        return status;
    }
    const int32_t side = std::max(width, height);
    const std::optional<double> voxelSize = VoxelSizeMm();
    // A side of 0 would divide by zero below, and without a usable voxel size there is no scale,
    // so destination stays unwritten.
    if (side < 1 || !voxelSize) {
        return ERR_BAD_SIZE;
    }
    *destination = LargestExtent() / side * *voxelSize * viewGeometry_->GetInverseZoom();
    return ERR_OK;
}

uint32_t VolumeEngine::GetPixelSpacingMicrons(double* destination) const
{
    if (!document_ || destination == nullptr) {
        return ERR_NULL_OBJECT;
    }
    const std::optional<double> voxelSize = VoxelSizeMm();
    if (!voxelSize) {
        return ERR_BAD_SIZE;
    }
    *destination = *voxelSize * kMicronsPerMillimetre;
    return ERR_OK;
}

// With a largest extent of 512 and a voxel size of 0.2 the result is 512 / 256 * 0.2 * 1000 = 400.
uint32_t VolumeEngine::GetRefSizeMm(double* destination) const
{
    if (!document_ || destination == nullptr) {
        return ERR_NULL_OBJECT;
    }
    const std::optional<double> voxelSize = VoxelSizeMm();
    if (!voxelSize) {
        return ERR_BAD_SIZE;
    }
    *destination = LargestExtent() / kReferenceExtent * *voxelSize * kMicronsPerMillimetre;
    return ERR_OK;
}

uint32_t VolumeEngine::SetRefSizeMm(double size)
{
    if (!document_ || !viewGeometry_) {
        return ERR_NULL_OBJECT;
    }
    // Written as a negated comparison so that NaN is refused together with zero and negative
    // sizes; size is a divisor below.
    if (!(size > 0.0) || !std::isfinite(size)) {
        return ERR_OUT_OF_RANGE;
    }
    const std::optional<double> voxelSize = VoxelSizeMm();
    if (!voxelSize) {
        return ERR_BAD_SIZE;
    }
    // The inverse of GetRefSizeMm's formula: for an extent of 512, a voxel size of 0.2 and a size
    // of 400 it gives 102.4 / 400 * 1000 = 256.
    const double millimetres = LargestExtent() * *voxelSize / size * kMicronsPerMillimetre;
    return viewGeometry_->SetReferenceSizeMm(millimetres);
}

// The one place where the header's voxel size is judged: zero, negative, NaN and infinite values
// come back as nothing, which the scale methods answer with ERR_BAD_SIZE. The caller must have
// checked document_.
std::optional<double> VolumeEngine::VoxelSizeMm() const
{
    const double size = document_->InfoDouble(INFO_VOXEL_SIZE);
    if (!(size > 0.0) || !std::isfinite(size)) {
        return std::nullopt;
    }
    return size;
}

}  // namespace quadrel
