#pragma once
// The second engine: renders a Cartesian volume cut out of the first
// engine's view (the box of its 3D view, or a stack of masked plane-A
// slices) with the axis-walk renderers, and lets the user cut that volume
// with a mask drawn on its 3D image. It shares the first engine's fields and
// operations through VolumeEngine's protected section and replaces its
// virtual ones. The message entry keeps at most one, created and destroyed
// by ECM_SECOND_ENGINE and loaded by ECM_SECOND_ENGINE_LOAD(_FULL).
//
// Its volumes are shares of the first engine's box volumes: it keeps them,
// its document borrows their bytes, so nothing the first engine does later
// (a new extraction, preparation, load or clear) frees them under it. The
// cut erases voxels of these shares in place.

#include <array>
#include <cstdint>
#include <memory>

#include "engine/core/VolumeEngine.h"
#include "engine/maths/ViewMatrix.h"
#include "engine/measure/CutMask.h"
#include "engine/render/MaskView.h"

namespace quadrel {

class BoxVolume;

class SecondVolumeEngine final : public VolumeEngine {
public:
    SecondVolumeEngine();
    // Runs Exit.
    ~SecondVolumeEngine() override;
    SecondVolumeEngine(const SecondVolumeEngine&) = delete;
    SecondVolumeEngine& operator=(const SecondVolumeEngine&) = delete;

    // ---- Virtual operations ----
    // The view geometry builds plane 70's, 71's or 72's matrix (build flag
    // as given) into that plane's matrix; with source grid flag 1 A builds
    // plane 72 into C's matrix and C plane 70 into A's. The view geometry's
    // status; 1108 without one.
    [[nodiscard]] uint32_t BuildPlaneMatrixA(bool build) override;
    [[nodiscard]] uint32_t BuildPlaneMatrixB(bool build) override;
    [[nodiscard]] uint32_t BuildPlaneMatrixC(bool build) override;
    // Always a fresh document, gray map, volume filter and cut mask; ERR_OK.
    [[nodiscard]] uint32_t Init() override;
    // Deletes the document, view geometry, gray map, volume filter,
    // renderer and cut mask and drops the volume shares; ERR_OK.
    [[nodiscard]] uint32_t Exit() override;
    // Needs document and volume filter (1108): CheckHandOver on the header
    // and the volume shares (1105 for an acquisition-grid header, else the
    // header rule's code), then takes the header (the document's failure),
    // the crop box, a new view geometry (header, box, clip centre,
    // dimensions) and a new CartesianAxisRenderer50/51/52 by data code;
    // answers the renderer's geometry status. No smoothing, no orientation
    // renderer.
    [[nodiscard]] uint32_t PrepareRenderer(uint32_t unused) override;
    // As the first engine's, but the zoom is not range-checked; each clears
    // the cut-changed flag unless cut hold is set.
    [[nodiscard]] uint32_t RotateView(int32_t axis, double degrees) override;
    [[nodiscard]] uint32_t SetZoomPercent(int32_t percent) override;
    [[nodiscard]] uint32_t TranslateView(int32_t axis, int32_t pixels) override;
    // The 3D view through the cut mask: needs cut mask and renderer, the
    // mask's images and mask (1108); 1121 another data code; 1122 a selector
    // other than 60-62 for codes 51 and 52; then the view matrix, the cut
    // images as inputs, the render box and the axis render with the
    // cut-changed flag, the mask, the cut amount and the apply flag (0 while
    // the mask shows the original). After a good render the cut-changed flag
    // is cleared unless cut hold is set, and an applied mask is cleared.
    [[nodiscard]] uint32_t RenderVolume(uint32_t flags, int16_t selector) override;

    // ---- Hand-over ----
    // Whether `header` and box volumes 1 to 4 (grey, companion, colour,
    // second colour; missing ones empty) can be prepared: a Cartesian grid
    // (else ERR_BAD_GEOMETRY_KIND), then the header rule in the whole scope,
    // buffer 1 holding the smaller of the grey volume and its companion, 2
    // the colour, 3 the second colour. The hand-over asks it before the
    // second engine takes anything, and the preparation again.
    [[nodiscard]] static uint32_t CheckHandOver(
        const ScanInfoBlock& header, const std::array<std::shared_ptr<BoxVolume>, 4>& volumes);
    // Stores the grid flag and orientation index and copies the header into
    // the document (made when missing); the document's status.
    [[nodiscard]] uint32_t SetVolumeHeader(const uint8_t* block, uint16_t gridFlag,
                                           uint16_t orientation);
    // Box volumes 1 and 2: the grey volume (document buffer 1) and its
    // companion. Needs both (1108). A new volume releases the cut mask's
    // buffers (it held the old ones: 1108 until the next attach) and forgets
    // the plane matrices, which the new volume's view must build again.
    [[nodiscard]] uint32_t SetVolumeData(std::shared_ptr<BoxVolume> grey,
                                         std::shared_ptr<BoxVolume> companion);
    // Box volume 3 (document buffer 2) and 4 (document buffer 3).
    [[nodiscard]] uint32_t SetVolumeData2(std::shared_ptr<BoxVolume> colour);
    [[nodiscard]] uint32_t SetVolumeSlices(std::shared_ptr<BoxVolume> secondColour);

    // ---- Cut mask ----
    // Needs document, cut mask, view geometry and buffer 1 (1108); clears
    // cut changed and cut hold; attaches buffer 1, the companion and the
    // colour channel (none for data code 50) with the header's voxel count
    // (1110 beyond the volumes) and the 3D view's size.
    [[nodiscard]] uint32_t AttachCutMask();
    [[nodiscard]] uint32_t ReleaseCutMask();
    [[nodiscard]] uint32_t SetCutTool(int32_t mode);
    // Needs renderer and cut mask. Stores the mode; a percent outside 0 to
    // 100 is then refused with 1111. Amount := percent x 0.01; mode 67 sets
    // cut hold, others clear it; sets cut changed.
    [[nodiscard]] uint32_t SetCutMode(int32_t mode, int32_t percent);
    // Needs renderer and cut mask. Apply flag := flag; 1 clears cut hold;
    // sets cut changed.
    [[nodiscard]] uint32_t SetCutApply(int32_t flag);
    [[nodiscard]] uint32_t CutUndo();
    [[nodiscard]] uint32_t CutRedo();
    [[nodiscard]] uint32_t CutShowOriginal();
    [[nodiscard]] uint32_t GetCutUndoAvailable(uint8_t& available) const;
    [[nodiscard]] uint32_t GetCutRedoAvailable(uint8_t& available) const;
    // Sets cut changed; the stroke is scaled by the view geometry's volume
    // view ratio (its failure is answered).
    [[nodiscard]] uint32_t CutBeginStroke(int32_t x, int32_t y);
    [[nodiscard]] uint32_t CutTrackPoint(int32_t x, int32_t y);
    // After a good stroke the apply flag becomes 1 in cut mode 66, else 0; a
    // refused stroke leaves it, so no render applies a stroke the mask never
    // took. The stroke's status.
    [[nodiscard]] uint32_t CutEndStroke(int32_t x, int32_t y, const uint16_t* strokeMask);

    // ---- Cut along a plane (ECM_EXECUTE 0x140) ----
    // Erases the volume behind the mask along the axis of section plane
    // 70-72, then renders the 3D view through the mask. Every check comes
    // first and a refusal changes nothing: 1108 without cut mask, renderer,
    // images or mask; 1109 another plane; 1121 another data code; 1122 a
    // selector other than 60-62 for codes 51 and 52; 1114 while the mask
    // shows the original or when the plane's matrix was not built since the
    // hand-over; the view matrix's and the inputs' status. Then the fix-up
    // turns a copy of the mask (MaskFixUp.h), the cut walks the mapped
    // plane and the render's status is answered.
    // The caller's mask is never turned.
    [[nodiscard]] uint32_t RenderMaskedView(uint32_t flags, int16_t plane, int16_t selector);

    // ---- Observers ----
    [[nodiscard]] bool CutChanged() const { return cutChanged_; }
    [[nodiscard]] bool CutHold() const { return cutHold_; }
    [[nodiscard]] int32_t ApplyFlag() const { return applyFlag_; }
    [[nodiscard]] int32_t CutMode() const { return cutMode_; }
    [[nodiscard]] double CutAmount() const { return cutAmount_; }
    [[nodiscard]] uint16_t SourceGridFlag() const { return sourceGridFlag_; }
    [[nodiscard]] uint16_t SourceOrientation() const { return sourceOrientation_; }
    [[nodiscard]] const CutMask* Mask() const { return cutMask_.get(); }

private:
    // Plane 70 + index's matrix, built since the last hand-over or not.
    struct PlaneMatrix {
        ViewMatrix Matrix{};
        bool Built = false;
    };

    [[nodiscard]] uint32_t BuildPlaneMatrix(int32_t planeCode, bool build);
    [[nodiscard]] uint32_t MakeAxisRenderer();
    // The cut mask's shown copies of channels 1, 2 and 3 (3 null for data
    // code 50).
    struct CutImages {
        uint8_t* First = nullptr;
        uint8_t* Second = nullptr;
        uint8_t* Third = nullptr;
    };
    // The shown copies and the mask; writable unless the cut mask shows the
    // sources, which the renderer then only reads. 1108 before attach.
    [[nodiscard]] uint32_t TakeCutImages(CutImages& images, MaskView& mask);
    // The view matrix, the cut images of the data code and the render box
    // to the renderer.
    [[nodiscard]] uint32_t HandCutView(const CutImages& images);
    // 1122 for a selector other than 60-62 with data codes 51 and 52, 1121
    // for another data code.
    [[nodiscard]] uint32_t CheckSelector(int16_t selector) const;
    // The axis render of the data code and selector.
    [[nodiscard]] uint32_t RenderThroughMask(uint32_t flags, uint8_t cutFlag, MaskView mask,
                                             int32_t eraseFlag, int16_t selector);
    void KeepCutChangedOnlyWhenHeld();

    std::unique_ptr<CutMask> cutMask_;
    // Shares of box volumes 1 to 4 (grey, companion, colour, second colour).
    std::array<std::shared_ptr<BoxVolume>, 4> volumes_;
    uint16_t sourceGridFlag_ = 0;
    uint16_t sourceOrientation_ = 2;
    std::array<PlaneMatrix, 3> planes_{};
    bool cutChanged_ = false;
    bool cutHold_ = false;
    // Percent x 0.01.
    double cutAmount_ = 1.0;
    int32_t cutMode_ = 66;
    int32_t applyFlag_ = 1;
};

}  // namespace quadrel
