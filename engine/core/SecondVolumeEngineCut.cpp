// SecondVolumeEngine: the cut mask operations (ECM_CUT_*).

#include "engine/core/SecondVolumeEngine.h"
#include "engine/document/VolumeDocument.h"
#include "engine/glview/ViewGeometry.h"
#include "engine/maths/CheckedConversion.h"
#include "engine/render/BoxVolume.h"

namespace quadrel {

namespace {

// Also the initial value of cutMode_: each good stroke in this mode is applied by the next render,
// unless SetCutApply changes the flag first.
constexpr int32_t kCutModeApplyEachStroke = 66;
constexpr int32_t kCutModeHold = 67;
constexpr int32_t kPercentMax = 100;

}  // namespace

uint32_t SecondVolumeEngine::AttachCutMask()
{
    if (!Document() || !cutMask_ || Geometry() == nullptr || !volumes_[0] || !volumes_[1]) {
        return ERR_NULL_OBJECT;
    }
    cutChanged_ = false;
    cutHold_ = false;
    // The header keeps the count as a double. An empty result or a value below 1, such as 0.5 cut
    // to 0, is refused here, so the later cast to uint32_t cannot wrap a negative number.
    const std::optional<int32_t> voxels = TruncToInt32(HeaderCopy().ReadDouble(INFO_VOXEL_COUNT));
    if (!voxels || *voxels < 1) {
        return ERR_BAD_SIZE;
    }
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    // The mask takes the size of the 3D view at this moment, and CutEndStroke counts its cells
    // from it; depth is not used.
    const uint32_t status = Geometry()->GetViewSize(kVolumeView, width, height, depth);
    if (status != ERR_OK) {
        return status;
    }
    // The colour channel the cut erases: box volume 3 for data code 51, 4 for 52.
    const std::shared_ptr<BoxVolume>& colour =
        DataCode() == DATA_CODE_GREY_SIGNED ? volumes_[3] : volumes_[2];
    // A missing colour volume becomes an empty span instead of a null access. The spans only
    // borrow the bytes, which the shares in volumes_ keep alive.
    const auto span = [](const std::shared_ptr<BoxVolume>& volume) {
        return volume ? std::span<const uint8_t>(volume->Data(), volume->Bytes())
                      : std::span<const uint8_t>();
    };
    return cutMask_->AttachImages(span(volumes_[0]), span(volumes_[1]),
                                  DataCode() == DATA_CODE_GREY ? std::span<const uint8_t>()
                                                               : span(colour),
                                  static_cast<uint32_t>(*voxels), width, height,
                                  static_cast<uint16_t>(DataCode()));
}

uint32_t SecondVolumeEngine::ReleaseCutMask()
{
    if (!cutMask_) {
        return ERR_NULL_OBJECT;
    }
    // Only the buffers go; the CutMask object stays, so AttachCutMask can fill it again.
    cutMask_->Release();
    return ERR_OK;
}

uint32_t SecondVolumeEngine::SetCutTool(int32_t mode)
{
    if (!cutMask_) {
        return ERR_NULL_OBJECT;
    }
    return cutMask_->SetToolMode(static_cast<uint16_t>(mode));
}

uint32_t SecondVolumeEngine::SetCutMode(int32_t mode, int32_t percent)
{
    if (Renderer() == nullptr || !cutMask_) {
        return ERR_NULL_OBJECT;
    }
    cutMode_ = mode;
    if (percent < 0 || percent > kPercentMax) {
        return ERR_OUT_OF_RANGE;
    }
    // 50 percent becomes 0.5, the amount handed to each cut render until the next accepted
    // percent.
    cutAmount_ = percent * 0.01;
    cutHold_ = mode == kCutModeHold;
    cutChanged_ = true;
    return ERR_OK;
}

uint32_t SecondVolumeEngine::SetCutApply(int32_t flag)
{
    if (Renderer() == nullptr || !cutMask_) {
        return ERR_NULL_OBJECT;
    }
    applyFlag_ = flag;
    // Ending the hold lets the next good render drop the cut-changed flag; with apply flag 1 that
    // render also erases and clears the mask, unless the sources are shown.
    if (flag == 1) {
        cutHold_ = false;
    }
    cutChanged_ = true;
    return ERR_OK;
}

uint32_t SecondVolumeEngine::CutUndo()
{
    if (!cutMask_) {
        return ERR_NULL_OBJECT;
    }
    // The next render shows the restored state with cut flag 0; the pending change belonged to the
    // state being left. CutRedo and CutShowOriginal do the same.
    cutChanged_ = false;
    return cutMask_->Undo();
}

uint32_t SecondVolumeEngine::CutRedo()
{
    if (!cutMask_) {
        return ERR_NULL_OBJECT;
    }
    cutChanged_ = false;
    return cutMask_->Redo();
}

uint32_t SecondVolumeEngine::CutShowOriginal()
{
    if (!cutMask_) {
        return ERR_NULL_OBJECT;
    }
    cutChanged_ = false;
    // While the mask reports its source as shown, RenderVolume erases nothing and RenderMaskedView
    // is refused.
    return cutMask_->ShowOriginal();
}

uint32_t SecondVolumeEngine::GetCutUndoAvailable(uint8_t& available) const
{
    if (!cutMask_) {
        return ERR_NULL_OBJECT;
    }
    available = cutMask_->GetUndoAvailable() ? 1 : 0;
    return ERR_OK;
}

uint32_t SecondVolumeEngine::GetCutRedoAvailable(uint8_t& available) const
{
    if (!cutMask_) {
        return ERR_NULL_OBJECT;
    }
    available = cutMask_->GetRedoAvailable() ? 1 : 0;
    return ERR_OK;
}

uint32_t SecondVolumeEngine::CutBeginStroke(int32_t x, int32_t y)
{
    if (!cutMask_ || Geometry() == nullptr) {
        return ERR_NULL_OBJECT;
    }
    double ratioX = 0.0;
    double ratioY = 0.0;
    // The ratio is read once, at the start of the stroke; CutTrackPoint and CutEndStroke pass bare
    // coordinates.
    const uint32_t status = Geometry()->GetVolumeViewRatio(ratioX, ratioY);
    if (status != ERR_OK) {
        return status;
    }
    const uint32_t began = cutMask_->BeginStroke(ratioX, ratioY, x, y);
    // A refused start leaves the flag alone, so the next render is not told of a cut that never
    // began.
    if (began == ERR_OK) {
        cutChanged_ = true;
    }
    return began;
}

uint32_t SecondVolumeEngine::CutTrackPoint(int32_t x, int32_t y)
{
    if (!cutMask_) {
        return ERR_NULL_OBJECT;
    }
    return cutMask_->TrackPoint(x, y);
}

uint32_t SecondVolumeEngine::CutEndStroke(int32_t x, int32_t y, const uint16_t* strokeMask)
{
    if (!cutMask_) {
        return ERR_NULL_OBJECT;
    }
    // The pointer carries no length: the caller must supply a cell for each pixel of the attached
    // mask, so 512 x 512 needs 262144 uint16_t values. Null gives an empty span. Both sides are
    // widened before the product, which keeps it out of int32_t range limits.
    const size_t cells = strokeMask == nullptr ? 0
                                               : static_cast<size_t>(cutMask_->Width()) *
                                                     static_cast<size_t>(cutMask_->Height());
    const uint32_t status = cutMask_->EndStroke(x, y, std::span<const uint16_t>(strokeMask, cells));
    if (status == ERR_OK) {
        // RenderVolume reads this as its erase flag: in mode 66 the next render erases the
        // stroke's voxels, in another mode the drawing waits for SetCutApply(1).
        applyFlag_ = cutMode_ == kCutModeApplyEachStroke ? 1 : 0;
    }
    return status;
}

}  // namespace quadrel
