#pragma once
// What the three axis-walk renderers share over their Cartesian counterpart
// (CartesianRenderer50, 51 or 52, by data code): the cut state, the grey modes
// 0-17 with a cut (AxisCutRenderer), the erase along a section plane's axis
// (slot 2) and the cell erase of the data code. The cut runs inside the
// counterpart's ray casters (their axis-walk variant); nothing here casts rays.
//
// A mask is read only during the call that hands it over; cells outside it are
// not cut. A render that erases runs its rays in order on one thread (rays read
// cells earlier rays erased); a render that only hides may share its rows out and
// gives the same bytes as on one thread.

#include <cstdint>

#include "engine/maths/ViewMatrix.h"
#include "engine/render/AxisCut.h"
#include "engine/render/AxisCutRenderer.h"
#include "engine/render/CartesianRenderer50.h"
#include "engine/render/CartesianRenderer51.h"
#include "engine/render/CartesianRenderer52.h"
#include "engine/render/CutState.h"
#include "engine/render/CutVolumes.h"
#include "engine/render/MaskView.h"

namespace quadrel {

template <class Counterpart, int kDataCode>
class CartesianAxisBase : public Counterpart, public AxisCutRenderer {
public:
    explicit CartesianAxisBase(FrameBlendState& frameBlend);
    ~CartesianAxisBase() override;

    // See AxisCutRenderer. The grey loops of the axis-walk renderers differ from
    // CartesianRenderer50's: preview samples take the cell's base voxel, full
    // quality samples 0 where the cell holds a voxel of value 0; modes 0, 4 and 17
    // take the ray's far step z1, the others stop at z1 - 1; mode 0 starts coarse
    // only in a preview without a cut and ends a preview ray at transmittances of
    // 100; only mode 0 keeps to the box's rows and columns; the sum modes (3, 7, 10-13,
    // 16) write the whole image, the others all but image line 0 and the last
    // column, which read 0; the depth table of modes 4 and 17 is one step deeper.
    [[nodiscard]] uint32_t RenderGreyWithCut(uint32_t flags, uint8_t cutFlag, MaskView mask,
                                             double depthFraction, int32_t eraseFlag) override;

    // Slot 1. Data code 50: RenderGreyWithCut. Codes 51 and 52: the colour modes
    // with a cut, rendered through the virtual RenderView (cut and failures as
    // RenderGreyWithCut).
    [[nodiscard]] uint32_t RenderWithCut(uint32_t flags, uint8_t cutFlag, MaskView mask,
                                         double depthFraction, int32_t eraseFlag) override;

    // Slot 3 with the stored cut (cut flag clear outside RenderWithCut). Data code
    // 50: the axis-walk grey loops (see RenderGreyWithCut); codes 51 and 52:
    // CartesianColorRenderer::RenderAxisColor, 1109 for a grey mode.
    [[nodiscard]] uint32_t RenderView(uint32_t flags) override;

    // Slot 2: erases the cells behind the mask along plane planeId's axis
    // (CutPlaneWalk: plane image rows x columns of the plane, rays of plane A's
    // width for data code 50 and of z1 - z0 steps for 51 and 52 along plane A,
    // plane B's width along B, plane C's height along C), then renders the 3D view
    // through the virtual RenderView (no cut). Every check comes first: 1108 for a
    // mask without cells or a missing input volume; 1110 for a slice size below
    // nx x ny; 1109 for a plane id other than 70-72; 1111 for a matrix entry whose
    // x1024 form is not finite or leaves int32, or a walk position beyond int32.
    // A refusal erases nothing. The orientation is kept for the walks of planes B
    // and C from the mask check on.
    [[nodiscard]] uint32_t CutAlongPlane(uint16_t orientation, uint32_t flags, int16_t planeId,
                                         const ViewMatrix& matrix, MaskView mask) override;

    [[nodiscard]] const CutState& Cut() const { return cut_; }

protected:
    // Which render a cut call runs.
    enum class CutRender : uint8_t {
        // The axis-walk grey loops (RenderAxisGrey).
        GreyLoops,
        // The class's own 3D view, through the virtual RenderView.
        View,
    };

    // Stores the cut of one call (cutDepth = trunc((z1 - z0) x depthFraction +
    // 0.5)), runs `render` with flags, then lowers the cut flag and drops the mask.
    // 1108 for a mask without cells; 1111 for a depth that is not finite or leaves
    // int32 (nothing stored); else the render's result.
    [[nodiscard]] uint32_t WithCut(uint32_t flags, uint8_t cutFlag, MaskView mask,
                                   double depthFraction, int32_t eraseFlag, CutRender render);

    // The grey modes 0-17 through the axis-walk grey loops with the stored cut
    // (cut flag clear: a plain axis-walk render). Quality, mode and failures as
    // CartesianRenderer50::RenderView.
    [[nodiscard]] uint32_t RenderAxisGrey(uint32_t flags);

    // The pass's view of the stored cut and the volumes it erases. 1; for a cut
    // that erases, 1108 without a volume the data code erases and 1110 for a slice
    // size below nx x ny (the render then refuses before any ray).
    [[nodiscard]] uint32_t PassCut(AxisCut& cut) const;

private:
    // The input volumes of this data code. 1; 1108 without one of them; 1110 for
    // a slice size below nx x ny.
    [[nodiscard]] uint32_t GatherCutVolumes(CutVolumes& volumes) const;

    CutState cut_;
};

extern template class CartesianAxisBase<CartesianRenderer50, 50>;
extern template class CartesianAxisBase<CartesianRenderer51, 51>;
extern template class CartesianAxisBase<CartesianRenderer52, 52>;

}  // namespace quadrel
