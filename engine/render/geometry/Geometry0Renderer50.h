#pragma once
// The renderer of grey volumes stored in acquisition geometry 0: lines side by
// side along the model's X axis, frames fanned about it. Every sample goes
// through the geometry-0 mapping; the section planes, cut planes and box export
// through the shared sampling walks with the grey channel policy, the 3D view
// (grey modes 0-17) through the acquisition ray engine. The two-channel classes
// derive from this one and keep its grey 3D view.
//
// Images stay bottom-up as the base stores them: planes 70 and 71 put view
// coordinate c = height - 1 - r on buffer row r, plane 72 puts b = r there.

#include <cstdint>

#include "engine/render/CartesianBoxWalk.h"
#include "engine/render/VolumeRendererBase.h"
#include "engine/render/geometry/AcquisitionPlaneSampling.h"
#include "engine/render/geometry/Geometry0Mapping.h"

namespace quadrel {

class Geometry0Renderer50 : public VolumeRendererBase {
public:
    explicit Geometry0Renderer50(FrameBlendState& frameBlend);
    ~Geometry0Renderer50() override;

    // Grey modes 0-17. Sets the pass quality (1.0 when the flags' low 16 bits are
    // non-zero, else 0.96) before the mode is tested. 1; 1109 for another mode or
    // for low bits other than 0 and 1; 1111 for a box beyond the ray limits; 1108
    // for missing images, inputs or pass buffers (nothing written).
    [[nodiscard]] uint32_t RenderView(uint32_t flags) override;

    [[nodiscard]] uint32_t RenderPlaneC(uint32_t flags, float depth) override;
    [[nodiscard]] uint32_t RenderPlaneB(uint32_t flags, float depth) override;
    [[nodiscard]] uint32_t RenderPlaneA(uint32_t flags, float depth) override;

    // The cut images of the renderer's cut line. The renderer holds no cut line
    // yet: the pair is cleared and 1 returned (nothing written without cut images).
    [[nodiscard]] uint32_t RenderCutPlaneC(uint32_t flags) override;
    [[nodiscard]] uint32_t RenderCutPlaneB(uint32_t flags) override;
    [[nodiscard]] uint32_t RenderCutPlaneA(uint32_t flags) override;

    // Section plane 70, 71 or 72 at `depth` with the class's channels. 1; 1108
    // when the plane's images or the grey input are missing; 1109 for another id.
    [[nodiscard]] virtual uint32_t RenderPlane(int16_t planeId, float depth);

    // The cut plane of plane 70, 71 or 72 along `line` with the class's channels:
    // clears the cut pair over the plane's image size, writes one row per visited
    // point and records the size it wrote for the image hand-out. 1; 1 with
    // nothing written when the cut images are missing; 1109 for another plane id;
    // 1108 for a missing grey input.
    [[nodiscard]] virtual uint32_t RenderCutPlane(int16_t planeId, const CutLineView& line);

    // Buffers by data code: grey (50); grey and colour (51); grey, gate and signed
    // colour (52). 1; 1108 for a missing buffer or grey input (nothing written);
    // 1 with nothing written for an inverted box; 1111 for a bound beyond the box
    // limits or a box above the largest box volume.
    [[nodiscard]] uint32_t ExtractBoxToBuffers(uint8_t* first, uint8_t* second,
                                               uint8_t* third) override;

protected:
    // The flag bits that choose the quality (0 preview, 1 full) and the pass scale
    // of a preview.
    static constexpr uint32_t kQualityMask = 0xFFFFu;
    static constexpr double kPreviewScale = 0.96;

    // The mapping constants of the current geometry and lookups.
    [[nodiscard]] Geometry0Mapping Mapping() const;
    [[nodiscard]] VoxelInputs Voxels() const;
    // The grey pass of mode `mode` with the flags' quality; the caller has set the
    // pass quality.
    [[nodiscard]] uint32_t RenderGreyModes(uint32_t flags);

    template <typename Channels>
    [[nodiscard]] uint32_t RenderPlaneWith(int16_t planeId, float depth);
    template <typename Channels>
    [[nodiscard]] uint32_t RenderCutPlaneWith(int16_t planeId, const CutLineView& line);
    template <typename Channels>
    [[nodiscard]] uint32_t ExtractBoxWith(const BoxBuffers& buffers);

private:
    // The grey and second image slots of plane index 0-2.
    [[nodiscard]] ImagePair PlaneImages(size_t index) const;
};

template <typename Channels>
uint32_t Geometry0Renderer50::RenderPlaneWith(int16_t planeId, float depth)
{
    static constexpr PlaneRoles kRoles[3] = {kPlaneRolesA, kPlaneRolesB, kPlaneRolesC};
    if (planeId < PLANE_A || planeId > PLANE_C) {
        return ERR_BAD_INDEX;
    }
    const auto index = static_cast<size_t>(planeId - PLANE_A);
    const VoxelInputs voxels = Voxels();
    const ImagePair image = PlaneImages(index);
    if (image.width <= 0 || image.height <= 0) {
        return ERR_OK;
    }
    if (!Channels::HasInputs(voxels) || image.grey == nullptr ||
        (Channels::kHasSecond && image.second == nullptr)) {
        return ERR_NULL_OBJECT;
    }
    SamplePlane<Channels>(Mapping(), voxels, Transform(), kRoles[index], depth,
                          PlaneInvert() != 0, image);
    return ERR_OK;
}

template <typename Channels>
uint32_t Geometry0Renderer50::RenderCutPlaneWith(int16_t planeId, const CutLineView& line)
{
    static constexpr CutRoles kRoles[3] = {kCutRolesA, kCutRolesB, kCutRolesC};
    if (planeId < PLANE_A || planeId > PLANE_C) {
        return ERR_BAD_INDEX;
    }
    const auto index = static_cast<size_t>(planeId - PLANE_A);
    ImagePair image{CutImage(0), CutImage(1), Plane(index).imageWidth, Plane(index).imageHeight};
    if (image.grey == nullptr || (Channels::kHasSecond && image.second == nullptr)) {
        return ERR_OK;
    }
    const VoxelInputs voxels = Voxels();
    if (!Channels::HasInputs(voxels)) {
        return ERR_NULL_OBJECT;
    }
    RecordCutPlane(planeId);
    SampleCutPlane<Channels>(Mapping(), voxels, Transform(), kRoles[index], line,
                             PlaneInvert() != 0, image);
    return ERR_OK;
}

template <typename Channels>
uint32_t Geometry0Renderer50::ExtractBoxWith(const BoxBuffers& buffers)
{
    const uint8_t* needed[3] = {buffers.first, buffers.second, buffers.third};
    for (int i = 0; i < Channels::kBoxBuffers; ++i) {
        if (needed[i] == nullptr) {
            return ERR_NULL_OBJECT;
        }
    }
    const VoxelInputs voxels = Voxels();
    if (!Channels::HasInputs(voxels)) {
        return ERR_NULL_OBJECT;
    }
    const RenderBox& box = GetRenderBox();
    if (box.x1 < box.x0 || box.y1 < box.y0 || box.z1 < box.z0) {
        return ERR_OK;
    }
    for (const int32_t bound : {box.x0, box.y0, box.z0, box.x1, box.y1, box.z1}) {
        if (bound < -CartesianBoxWalk::kMaxBoxCoordinate ||
            bound > CartesianBoxWalk::kMaxBoxCoordinate) {
            return ERR_OUT_OF_RANGE;
        }
    }
    const int64_t bytes = (int64_t{box.x1} - box.x0 + 1) * (int64_t{box.y1} - box.y0 + 1) *
                          (int64_t{box.z1} - box.z0 + 1);
    if (bytes > CartesianBoxWalk::kMaxBoxBytes) {
        return ERR_OUT_OF_RANGE;
    }
    SampleBox<Channels>(Mapping(), voxels, Transform(), box.x0, box.y0, box.z0, box.x1, box.y1,
                        box.z1, buffers);
    return ERR_OK;
}

}  // namespace quadrel
