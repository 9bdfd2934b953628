/*
 * Runs axis-walk renders and plane erases around one stored cut. WithCut fills cut_, starts a
 * render and clears the flag and mask again; the render reads the cut back through PassCut, which
 * turns it into the AxisCut handed to the ray casters. CutAlongPlane takes another path: it erases
 * cells directly through a CutPlaneWalk and then renders with the flag down. Because the cut
 * travels through member state rather than arguments, an override of RenderView can take part in a
 * cut render without a changed signature.
 */
#include "engine/render/CartesianAxisBase.h"

#include <algorithm>

#include "engine/maths/CheckedConversion.h"
#include "engine/render/CartesianAxisTraits.h"
#include "engine/render/CartesianModeTraits.h"
#include "engine/render/CartesianRayCaster.h"
#include "engine/render/CutPlaneWalk.h"
#include "engine/render/PreviewFill.h"
#include "quadrel/msg3d.h"

namespace quadrel {

namespace {

// Only the low 16 bits choose the quality: 0x30000 is a preview, 0x30001 a full render, and
// 0x30002 is refused.
constexpr uint32_t kQualityMask = 0xFFFFu;
constexpr double kPreviewScale = 0.96;

}  // namespace

template <class Counterpart, int kDataCode>
CartesianAxisBase<Counterpart, kDataCode>::CartesianAxisBase(FrameBlendState& frameBlend)
    : Counterpart(frameBlend)
{
}

template <class Counterpart, int kDataCode>
CartesianAxisBase<Counterpart, kDataCode>::~CartesianAxisBase() = default;

template <class Counterpart, int kDataCode>
uint32_t CartesianAxisBase<Counterpart, kDataCode>::RenderGreyWithCut(uint32_t flags,
                                                                      uint8_t cutFlag,
                                                                      MaskView mask,
                                                                      double depthFraction,
                                                                      int32_t eraseFlag)
{
    return WithCut(flags, cutFlag, mask, depthFraction, eraseFlag, CutRender::GreyLoops);
}

template <class Counterpart, int kDataCode>
uint32_t CartesianAxisBase<Counterpart, kDataCode>::RenderWithCut(uint32_t flags, uint8_t cutFlag,
                                                                  MaskView mask,
                                                                  double depthFraction,
                                                                  int32_t eraseFlag)
{
    // Data code 50 goes straight to the grey loops; the others go through the virtual RenderView,
    // so a derived class's view receives the cut too.
    const CutRender render = kDataCode == 50 ? CutRender::GreyLoops : CutRender::View;
    return WithCut(flags, cutFlag, mask, depthFraction, eraseFlag, render);
}

template <class Counterpart, int kDataCode>
uint32_t CartesianAxisBase<Counterpart, kDataCode>::RenderView(uint32_t flags)
{
    // The discarded branch is not instantiated, so the data code 50 counterpart needs no
    // RenderAxisColor.
    if constexpr (kDataCode == 50) {
        return RenderAxisGrey(flags);
    } else {
        AxisCut cut;
        const uint32_t volumes = PassCut(cut);
        if (volumes != ERR_OK) {
            return volumes;
        }
        return this->RenderAxisColor(flags, cut);
    }
}

template <class Counterpart, int kDataCode>
uint32_t CartesianAxisBase<Counterpart, kDataCode>::WithCut(uint32_t flags, uint8_t cutFlag,
                                                            MaskView mask, double depthFraction,
                                                            int32_t eraseFlag, CutRender render)
{
    // Cells are required even when cutFlag is 0, so a plain render through this path still needs a
    // mask.
    if (mask.cells == nullptr) {
        return ERR_NULL_OBJECT;
    }
    const RenderBox& box = this->GetRenderBox();
    // Adding 0.5 before truncation rounds a positive depth to the nearest step: z0 = 10, z1 = 19
    // and a fraction of 0.5 give 4.5 + 0.5 = 5 steps. Subtracting as doubles keeps far-apart
    // bounds from overflowing int32.
    const auto depth = TruncToInt32(
        (static_cast<double>(box.z1) - static_cast<double>(box.z0)) * depthFraction + 0.5);
    if (!depth) {
        return ERR_OUT_OF_RANGE;
    }
    // Stored only once the depth is known to be valid, and before the render, which reads these
    // fields through PassCut.
    cut_.cutFlag = cutFlag;
    cut_.mask = mask;
    cut_.eraseFlag = eraseFlag;
    cut_.cutDepth = *depth;
    const uint32_t result =
        render == CutRender::GreyLoops ? RenderAxisGrey(flags) : this->RenderView(flags);
    // Without this reset, the next plain RenderView would cut again and keep reading a mask its
    // caller may have released. Depth and erase flag may stay, since PassCut derives `cutting`
    // from the flag alone.
    cut_.cutFlag = 0;
    cut_.mask = {};
    return result;
}

template <class Counterpart, int kDataCode>
uint32_t CartesianAxisBase<Counterpart, kDataCode>::RenderAxisGrey(uint32_t flags)
{
    const bool preview = (flags & kQualityMask) == 0;
    // Set ahead of the mode check, so a call refused with ERR_BAD_INDEX has already changed the
    // pass quality.
    this->SetPassQuality(preview ? kPreviewScale : 1.0, preview ? kAxisGreyPreviewStop : 0);
    const auto row = CartesianTraitsRow(this->GetRenderMode());
    if (!row || (flags & kQualityMask) > 1) {
        return ERR_BAD_INDEX;
    }
    CartesianRayCastInputs in;
    const uint32_t gathered = this->GatherCastInputs(preview, in);
    // An image without width or height ends here with the gather's own result, ERR_OK, and no ray
    // is cast.
    if (gathered != ERR_OK || in.width == 0 || in.height == 0) {
        return gathered;
    }
    const uint32_t ranges = CartesianRayCaster::CheckAxisRanges(in);
    if (ranges != ERR_OK) {
        return ranges;
    }
    AxisCut cut;
    // Checked before RunAxis, so a cut that lacks a volume is refused before any ray can erase a
    // cell.
    const uint32_t volumes = PassCut(cut);
    if (volumes != ERR_OK) {
        return volumes;
    }
    const uint32_t result =
        CartesianRayCaster::RunAxis(CartesianPassRow(kCartesianModeTraits[*row].pass), in, cut,
                                    this->Rows(), this->KernelPath());
    if (result != ERR_OK || !preview) {
        return result;
    }
    // Only a successful preview needs this step, which fills in the pixels its coarse pass
    // skipped, in both the primary and companion images.
    return FillSkippedPixelsReverse(in.primary, in.companion, in.width, in.height, 0);
}

template <class Counterpart, int kDataCode>
uint32_t CartesianAxisBase<Counterpart, kDataCode>::PassCut(AxisCut& cut) const
{
    cut.mask = cut_.mask;
    cut.cutting = cut_.cutFlag != 0;
    cut.cutDepth = cut_.cutDepth;
    cut.erase = cut_.eraseFlag != 0;
    // The volumes are gathered every time, but a failure counts only when the cut erases: a hiding
    // cut never touches them in SkipCutSteps, so it can render without them.
    const uint32_t gathered = GatherCutVolumes(cut.volumes);
    return cut.Erases() ? gathered : ERR_OK;
}

template <class Counterpart, int kDataCode>
uint32_t CartesianAxisBase<Counterpart, kDataCode>::GatherCutVolumes(CutVolumes& volumes) const
{
    volumes.grey = this->GreyVolume();
    // May stay null: unlike the grey and colour volumes, the extra volume is not part of the check
    // below.
    volumes.extra = this->ExtraVolume();
    if constexpr (kDataCode == 51) {
        volumes.color = this->ColorVolume();
    }
    if constexpr (kDataCode == 52) {
        volumes.signedColor = this->SecondColorVolume();
    }
    if (volumes.grey == nullptr || (kDataCode == 51 && volumes.color == nullptr) ||
        (kDataCode == 52 && volumes.signedColor == nullptr)) {
        return ERR_NULL_OBJECT;
    }
    volumes.nx = this->Nx();
    volumes.ny = this->Ny();
    volumes.nz = this->Nz();
    volumes.sliceSize = this->FrameStride();
    volumes.voxelCount = this->DepthScale();
    // A slice smaller than its rows and columns would let cell offsets run into the next slice.
    // The product is formed in 64 bits because, for example, 70000 x 70000 does not fit in int32.
    if (int64_t{volumes.sliceSize} < int64_t{volumes.nx} * int64_t{volumes.ny}) {
        return ERR_BAD_SIZE;
    }
    return ERR_OK;
}

template <class Counterpart, int kDataCode>
uint32_t CartesianAxisBase<Counterpart, kDataCode>::CutAlongPlane(uint16_t orientation,
                                                                  uint32_t flags, int16_t planeId,
                                                                  const ViewMatrix& matrix,
                                                                  MaskView mask)
{
    if (mask.cells == nullptr) {
        return ERR_NULL_OBJECT;
    }
    // Kept from here on, even if a later check refuses the call.
    cut_.orientation = orientation;
    CutVolumes volumes;
    const uint32_t gathered = GatherCutVolumes(volumes);
    if (gathered != ERR_OK) {
        return gathered;
    }
    // Must precede the Plane call, whose index planeId - PLANE_A is valid only for these three
    // ids.
    if (planeId != PLANE_A && planeId != PLANE_B && planeId != PLANE_C) {
        return ERR_BAD_INDEX;
    }
    const PlaneGeometry& plane = this->Plane(static_cast<size_t>(planeId - PLANE_A));
    // The default serves plane B, and plane A for data code 50. For codes 51 and 52 plane A takes
    // the box depth instead, so z0 = 20 and z1 = 120 give 100 steps, and an inverted box gives 0.
    int64_t rayLength = plane.imageWidth;
    if (planeId == PLANE_A && kDataCode != 50) {
        const RenderBox& box = this->GetRenderBox();
        rayLength = std::max<int64_t>(int64_t{box.z1} - box.z0, 0);
    } else if (planeId == PLANE_C) {
        rayLength = plane.imageHeight;
    }
    const auto walk = CutPlaneWalk::ForPlane(planeId, orientation, matrix, plane.imageHeight,
                                             plane.imageWidth, rayLength);
    if (!walk) {
        return ERR_OUT_OF_RANGE;
    }
    // The erase happens here, after every check; if the render below fails, the erased cells stay
    // erased.
    const uint32_t walked = walk->Run(mask, volumes);
    if (walked != ERR_OK) {
        return walked;
    }
    return this->RenderView(flags);
}

// The member bodies live in this source file and the header declares these instantiations extern,
// so a further data code needs a line in both places.
template class CartesianAxisBase<CartesianRenderer50, 50>;
template class CartesianAxisBase<CartesianRenderer51, 51>;
template class CartesianAxisBase<CartesianRenderer52, 52>;

}  // namespace quadrel
