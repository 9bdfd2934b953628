// SecondVolumeEngine: the cut along a section plane's axis (ECM_EXECUTE
// 0x140), then the 3D render through the mask.

#include <optional>

#include "engine/core/SecondVolumeEngine.h"
#include "engine/glview/ViewGeometry.h"
#include "engine/maths/MaskFixUp.h"
#include "engine/render/VolumeRendererBase.h"

namespace quadrel {

uint32_t SecondVolumeEngine::RenderMaskedView(uint32_t flags, int16_t plane, int16_t selector)
{
    if (!cutMask_ || Renderer() == nullptr || Geometry() == nullptr) {
        return ERR_NULL_OBJECT;
    }
    // The sources are the first engine's box volumes and are never erased.
    if (cutMask_->GetSourceShown()) {
        return ERR_ALREADY_EXISTS;
    }
    CutImages images;
    MaskView mask{};
    uint32_t status = TakeCutImages(images, mask);
    if (status != ERR_OK) {
        return status;
    }
    const std::optional<MaskFixUp> fixUp = FixUpForPlane(sourceGridFlag_, sourceOrientation_, plane);
    if (!fixUp) {
        return ERR_BAD_INDEX;
    }
    status = CheckSelector(selector);
    if (status != ERR_OK) {
        return status;
    }
    const PlaneMatrix& walked = planes_[static_cast<size_t>(fixUp->Plane - kPlaneA)];
    // A plane matrix not built since the hand-over is all zeros: nothing is erased.
    if (!walked.Built) {
        return ERR_ALREADY_EXISTS;
    }
    // The plane walk takes a turned copy of the mask; the caller's mask is never turned
    // in place, and the 3D render below reads it as drawn. The mask holds the 3D view's
    // own pixels, which is where the render needs them, and turning it in place would
    // turn the user's drawing again at every masked view.
    const size_t cells = static_cast<size_t>(mask.width) * static_cast<size_t>(mask.height);
    const std::optional<MaskImage> turned =
        ApplyMaskFixUp(*fixUp, std::span<const uint16_t>(mask.cells, cells), mask.width,
                       mask.height);
    if (!turned) {
        return ERR_NULL_OBJECT;
    }
    status = HandCutView(images);
    if (status != ERR_OK) {
        return status;
    }
    // The walk's status is not the answer: the render's is.
    VolumeRendererBase& renderer = *Renderer();
    static_cast<void>(
        renderer.CutAlongPlane(sourceGridFlag_, flags, fixUp->Plane, walked.Matrix,
                               MaskView{turned->Cells.data(), turned->Width, turned->Height}));
    cutChanged_ = false;
    if (DataCode() != DATA_CODE_GREY && selector != COLOR_SELECT_GREY) {
        renderer.SetColorSelector(static_cast<uint16_t>(selector));
    }
    return RenderThroughMask(flags, 0, mask, applyFlag_, selector);
}

}  // namespace quadrel
