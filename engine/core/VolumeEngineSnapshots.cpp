// VolumeEngine: the three view snapshot slots, the saved view written with a
// volume file, the GL camera hand-over and the parameter block.

#include <cmath>
#include <cstring>

#include "engine/core/SavedViewRecord.h"
#include "engine/core/VolumeEngine.h"
#include "engine/document/VolumeDocument.h"
#include "engine/files/VolumeFiles.h"
#include "engine/glview/GlSceneBase.h"
#include "engine/glview/OrientationRenderer.h"
#include "engine/glview/ViewGeometry.h"
#include "engine/maths/CheckedConversion.h"
#include "engine/render/VolumeRendererBase.h"

namespace quadrel {

namespace {

// The slot that SetViewSnapshotMode and SaveFile work with. Slots 0 and 1 are reached only by
// their number.
constexpr size_t kSecondSlot = 2;
// The second user block: the last centre move and the rotation switch.
constexpr size_t kSavedCentreMove = 232;
constexpr size_t kUser2RotationSwitch = 0;
// The rotation that leaves everything in place. WriteSavedView stores it when the second user
// block's switch is not 1.0.
constexpr std::array<double, 4> kUnitRotation{1.0, 0.0, 0.0, 0.0};

// A value that has no int32 counts as 0 here, so a damaged or huge number never reaches the
// integer calls below.
int32_t TruncatedOrZero(double value)
{
    return TruncToInt32(value).value_or(0);
}

}  // namespace

// Copies the current transforms, view state and orientation vectors into one slot. With
// toSecondSlot set, the slot number is ignored, even a negative one.
uint32_t VolumeEngine::SaveViewSnapshot(int16_t slot, bool toSecondSlot)
{
    if (!viewGeometry_) {
        return ERR_NULL_OBJECT;
    }
    size_t index = kSecondSlot;
    if (!toSecondSlot) {
        // A negative slot would index before the snapshots: refused, nothing stored.
        if (slot < 0) {
            return ERR_OUT_OF_RANGE;
        }
        // Slots 0 and 1 stand for themselves and anything higher falls back to 0, so slot 5
        // overwrites snapshot 0.
        index = slot <= 1 ? static_cast<size_t>(slot) : 0;
    }
    lastSavedSlot_ = static_cast<uint16_t>(index);
    ViewSnapshot& snapshot = snapshots_[index];
    viewGeometry_->GetTransformPair0(snapshot.Transforms[0], snapshot.Companions[0]);
    viewGeometry_->GetTransformPair1(snapshot.Transforms[1], snapshot.Companions[1]);
    viewGeometry_->GetTransformPair2(snapshot.Transforms[2], snapshot.Companions[2]);
    viewGeometry_->GetTransformPair3(snapshot.Transforms[3], snapshot.Companions[3]);
    const ViewState state = viewGeometry_->GetViewState();
    std::memcpy(snapshot.ViewState.data(), &state, sizeof(state));
    // Without an orientation renderer the slot keeps the frames and vectors of an earlier save.
    if (orientationRenderer_) {
        static_cast<void>(orientationRenderer_->GetVectors(snapshot.Frames));
        static_cast<void>(orientationRenderer_->GetVectorA(snapshot.VectorA));
        static_cast<void>(orientationRenderer_->GetVectorB(snapshot.VectorB));
    }
    snapshotInUse_ = false;
    return ERR_OK;
}

uint32_t VolumeEngine::RestoreViewSnapshot(int16_t slot, bool fromSecondSlot)
{
    if (!viewGeometry_) {
        return ERR_NULL_OBJECT;
    }
    // Unlike in SaveViewSnapshot, the flag does not choose the slot. It only unlocks slot 2, and
    // slots 0 and 1 are restored with or without it.
    const bool known = slot == 0 || slot == 1 || (slot == 2 && fromSecondSlot);
    if (!known) {
        return ERR_OUT_OF_RANGE;
    }
    activeRestoreSlot_ = static_cast<uint16_t>(slot);
    const ViewSnapshot& snapshot = snapshots_[static_cast<size_t>(slot)];
    // The geometry is cleared before anything is loaded, so the zoom and the centre shifts below
    // are applied to a fresh state and not on top of the current view.
    viewGeometry_->Reset();
    if (orientationRenderer_) {
        static_cast<void>(orientationRenderer_->SaveFrames());
    }
    viewGeometry_->LoadTransformPair0(snapshot.Transforms[0], snapshot.Companions[0]);
    viewGeometry_->LoadTransformPair1(snapshot.Transforms[1], snapshot.Companions[1]);
    viewGeometry_->LoadTransformPair2(snapshot.Transforms[2], snapshot.Companions[2]);
    viewGeometry_->LoadTransformPair3(snapshot.Transforms[3], snapshot.Companions[3]);
    ViewState state;
    std::memcpy(&state, snapshot.ViewState.data(), sizeof(state));
    static_cast<void>(viewGeometry_->SetZoom(state.zoom));
    for (int32_t axis = 0; axis < 3; ++axis) {
        // The saved centre is a double and Translate takes whole numbers, so the fraction is lost.
        static_cast<void>(viewGeometry_->Translate(
            axis, TruncatedOrZero(state.centre[static_cast<size_t>(axis)])));
    }
    snapshotInUse_ = true;
    if (orientationRenderer_) {
        // Note the order: vector B is passed before vector A, the same order in which
        // WriteSavedView stores them.
        static_cast<void>(
            orientationRenderer_->SetFrames(snapshot.Frames, snapshot.VectorB, snapshot.VectorA));
    }
    return ERR_OK;
}

// Entering the second mode parks the current view in slot 2, and going back to the alone mode
// restores it from there. The calls should therefore come in pairs, or the restore brings back
// whatever slot 2 last held.
uint32_t VolumeEngine::SetViewSnapshotMode(uint16_t mode)
{
    if (!renderer_) {
        return MissingRendererAnswer();
    }
    if (mode != SNAPSHOT_MODE_ALONE && mode != SNAPSHOT_MODE_SECOND) {
        return ERR_BAD_INDEX;
    }
    viewSnapshotMode_ = mode;
    renderer_->SetViewMode(mode);
    activeRestoreSlot_ = kSecondSlot;
    if (mode == SNAPSHOT_MODE_SECOND) {
        return SaveViewSnapshot(0, true);
    }
    // Cleared before the restore, so RotateViewMapped no longer swaps axes 1 and 2 for the view
    // that comes back.
    slicesExtracted_ = false;
    return RestoreViewSnapshot(kSecondSlot, true);
}

uint32_t VolumeEngine::GiveBackViewAfterSecondEngine()
{
    // SetViewSnapshotMode would answer with an error here, but giving the view back must also work
    // without a renderer, so only the mode is left and ERR_OK returned.
    if (!renderer_) {
        LeaveSecondEngineViewMode();
        return ERR_OK;
    }
    return SetViewSnapshotMode(SNAPSHOT_MODE_ALONE);
}

// Writes slot 2, not the live view, into the document's user blocks, so the slot must be filled
// beforehand. It uses document_ and viewGeometry_ unchecked; SaveFile tests both first.
void VolumeEngine::WriteSavedView()
{
    const ViewSnapshot& snapshot = snapshots_[kSecondSlot];
    UserInfoBlock& user = document_->UserInfo();
    user.WriteDouble(kSavedMarker, kFramesMarkerHigh);
    user.WriteBytes(kSavedViewState,
                    std::span<const uint8_t>(snapshot.ViewState.data(), kSavedViewStateBytes));
    for (size_t index = 0; index < kSavedMatrices.size(); ++index) {
        ViewMatrix matrix{};
        snapshot.Companions[index].GetMatrix(matrix);
        WriteDoubles(user, kSavedMatrices[index], matrix);
    }
    // This switch, read from the user block itself, decides two things: whether the quaternion
    // comes from companion 0 or 3, and whether the second user block is written at all.
    const bool planeOrientation = user.ReadDouble(kSavedRotationSwitch) == 1.0;
    std::array<double, 4> quaternion{};
    snapshot.Companions[planeOrientation ? 0 : 3].GetOrientation(quaternion);
    WriteDoubles(user, kSavedQuaternion, quaternion);
    user.WriteDouble(kSavedPresetIndex, static_cast<double>(presetIndex_));
    for (size_t index = 0; index < snapshot.Frames.size(); ++index) {
        WriteDoubles(user, kSavedFrames + index * kVectorBytes, snapshot.Frames[index]);
    }
    // The two vectors follow the frames as the fourth and fifth entries, B before A.
    WriteDoubles(user, kSavedFrames + 3 * kVectorBytes, snapshot.VectorB);
    WriteDoubles(user, kSavedFrames + 4 * kVectorBytes, snapshot.VectorA);
    if (!planeOrientation) {
        return;
    }
    User2InfoBlock& user2 = document_->User2Info();
    const std::array<double, 2> move = viewGeometry_->GetLastCentreMove();
    WriteDoubles(user2, kSavedCentreMove, move);
    const bool keepRotation = user2.ReadDouble(kUser2RotationSwitch) == 1.0;
    WriteDoubles(user2, kSavedEngineRotation, keepRotation ? engineRotation_ : kUnitRotation);
}

uint32_t VolumeEngine::SaveFile(const char* path, int32_t mode)
{
    if (!document_) {
        return ERR_NULL_OBJECT;
    }
    // What the save refuses (the header rule among it) is refused before the
    // view is taken into the user blocks, so a refusal changes nothing.
    const uint32_t status = VolumeFiles::CheckSave(*document_, path, mode);
    if (status != ERR_OK) {
        return status;
    }
    // Before any preparation there is no view to save.
    if (viewGeometry_) {
        // In the second mode, slot 2 already holds the view parked on entry. Saving again would
        // replace it with the view shown now, so the parked one is written to the file.
        if (viewSnapshotMode_ != SNAPSHOT_MODE_SECOND) {
            static_cast<void>(SaveViewSnapshot(0, true));
        }
        WriteSavedView();
    }
    return VolumeFiles::Save(*document_, path, mode);
}

// A hand-over in two calls: the capture fills camera_ from the current view, and the get then
// hands it out. A get without an earlier capture returns whatever camera_ holds.
uint32_t VolumeEngine::CameraState(uint32_t subCode, CameraWords& words)
{
    if (!viewGeometry_ || !orientationRenderer_) {
        return ERR_NULL_OBJECT;
    }
    if (subCode == ECC_CAMERA_GET) {
        // The last word is the address of the engine's own camera_, not a copy, so it is valid
        // only as long as the engine lives and changes with the next capture.
        words = CameraWords{camera_.ZoomPercent, camera_.Offsets[0], camera_.Offsets[1], &camera_};
        mode3d_ = VIEW3D_MODE_CAMERA_READ;
        glScene_.reset();
        return ERR_OK;
    }
    if (subCode != ECC_CAMERA_CAPTURE) {
        return ERR_UNKNOWN_MESSAGE;
    }
    // Both reads must succeed before the rest is touched: on an error the transforms, offsets,
    // zoom and mode keep their earlier values.
    uint32_t status = orientationRenderer_->GetVectors(camera_.Vectors);
    if (status == ERR_OK) {
        status = viewGeometry_->GetOrientation(camera_.Rotation.data());
    }
    if (status != ERR_OK) {
        return status;
    }
    for (Transform3D& transform : camera_.Transforms) {
        transform.Reset();
        transform.SetOrientation(camera_.Rotation);
    }
    const std::array<double, 2> move = viewGeometry_->GetLastCentreMove();
    // Offsets and zoom are handed over as hundredths in whole numbers, so a zoom of 1.25 becomes
    // 125.
    camera_.Offsets = {TruncatedOrZero(move[0] * 100.0), TruncatedOrZero(move[1] * 100.0)};
    camera_.ZoomPercent = TruncatedOrZero(zoom_ * 100.0);
    camera_.Zoom = zoom_;
    // A capture fills in this word only; the offsets and the address come with the get.
    words.ZoomPercent = camera_.ZoomPercent;
    mode3d_ = VIEW3D_MODE_CAMERA_PENDING;
    return ERR_OK;
}

uint32_t VolumeEngine::GetParamBlock(int32_t* destination) const
{
    if (destination == nullptr) {
        return ERR_NULL_OBJECT;
    }
    // The block is engineRotation_ seen as 32-bit words. This stops the build if the two sizes
    // drift apart, since the copies here and in SetParamBlock rely on them being equal.
    static_assert(sizeof(engineRotation_) == PARAM_BLOCK_WORDS * sizeof(int32_t));
    std::memcpy(destination, engineRotation_.data(), sizeof(engineRotation_));
    return ERR_OK;
}

uint32_t VolumeEngine::SetParamBlock(const int32_t* source)
{
    if (source == nullptr) {
        return ERR_NULL_OBJECT;
    }
    // Taken over bit for bit, so the source must be laid out as GetParamBlock wrote it.
    // WriteSavedView later puts this rotation into the file if its switch is 1.0.
    std::memcpy(engineRotation_.data(), source, sizeof(engineRotation_));
    return ERR_OK;
}

}  // namespace quadrel
