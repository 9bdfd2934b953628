#pragma once
// The renderer of a volume with precomputed sample maps (sampling word 41), on
// the grey class of its family: everything of GreyBase (direct planes, slabs,
// cut planes, boxes, the direct 3D view), the section planes filled from the
// plane sample maps, the 3D view rendered through the volume sample map in the
// grey modes 0-17, and the grey 3D view of GreyBase for the engine's grey
// channel (colour selector 60), whatever the data code. The two families differ
// only in how the composite of mode 0 finds its start.
//
// A map is read only for what it was built for: a plane map for the image size
// of its last build, the volume map for the render box of its last build, which
// must lie inside the 3D image.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "engine/maths/CheckedConversion.h"
#include "engine/render/GreyChannelRenderer.h"
#include "engine/render/MappedSamplingRenderer.h"
#include "engine/render/geometry/MappedSampling.h"
#include "engine/render/geometry/MappedViewCaster.h"
#include "engine/render/geometry/MappedViewModes.h"

namespace quadrel {

template <typename GreyBase, MappedCompositeStart kCompositeStart>
class SampleMapRenderer : public GreyBase,
                          public MappedSamplingRenderer,
                          public GreyChannelRenderer {
public:
    explicit SampleMapRenderer(FrameBlendState& frameBlend) : GreyBase(frameBlend) {}

    // The grey image of the plane from its map. 1 (nothing written for a plane
    // height or width below 1); 1108 without the plane's map, grey image or grey
    // input; 1114 when the map was built for another image size or never built.
    [[nodiscard]] uint32_t RenderMappedPlaneA() override { return RenderMappedPlane(0); }
    [[nodiscard]] uint32_t RenderMappedPlaneB() override { return RenderMappedPlane(1); }
    [[nodiscard]] uint32_t RenderMappedPlaneC() override { return RenderMappedPlane(2); }

    // The 3D view through the volume map in the current render mode, full
    // quality; sets the preview scale to 1.0 first. 1; 1109 for a mode outside
    // 0-17; 1108 without the map, 3D images or grey input, or when the pass
    // buffers cannot be allocated; 1114 when the render box differs from the
    // map's or the map's box does not lie inside the 3D image. Nothing is written
    // on a refusal.
    [[nodiscard]] uint32_t RenderMappedView(uint32_t) override
    {
        this->SetPassQuality(1.0, this->PreviewCode());
        const std::optional<MappedViewMode> mode = FindMappedViewMode(this->GetRenderMode());
        if (!mode) {
            return ERR_BAD_INDEX;
        }
        const PlaneGeometry& view = this->Plane(this->kPlaneIndex3D);
        MappedViewInputs in;
        in.entries = this->VolumeSampleMap().Entries();
        in.grey = this->GreyVolume();
        in.extra = this->ExtraVolume();
        in.primary = this->Image(ImageSlot::ViewPrimary);
        in.companion = this->Image(ImageSlot::ViewCompanion);
        if (in.entries == nullptr || in.grey == nullptr || in.primary == nullptr ||
            in.companion == nullptr) {
            return ERR_NULL_OBJECT;
        }
        const RenderBox& box = this->MappedBox();
        if (!(this->GetRenderBox() == box) || box.x0 < 0 || box.y0 < 0 ||
            box.x1 >= view.imageWidth || box.y1 >= view.imageHeight) {
            return ERR_ALREADY_EXISTS;
        }
        in.samplesPerLine = this->SamplesPerLine();
        in.frameStride = this->FrameStride();
        in.box = box;
        in.width = view.imageWidth;
        in.height = view.imageHeight;
        in.opacity = this->GetOpacityTable().data();
        in.primaryCurve = this->FirstByteCurve().data();
        in.companionCurve = this->SecondByteCurve().data();
        in.startTransmittance = TruncToInt32(this->RenderScale() * 1024.0).value_or(1024);
        return RenderMappedRays(in, *mode, kCompositeStart, this->Rows());
    }

    // The grey 3D view of the family's grey class.
    [[nodiscard]] uint32_t RenderGreyChannel(uint32_t flags) override
    {
        return GreyBase::RenderView(flags);
    }

protected:
    using ImageSlot = typename VolumeRendererBase::ImageSlot;

private:
    [[nodiscard]] uint32_t RenderMappedPlane(size_t index)
    {
        static constexpr ImageSlot kGrey[3] = {ImageSlot::PlaneAGrey, ImageSlot::PlaneBGrey,
                                               ImageSlot::PlaneCGrey};
        const SampleMapEntry* map = this->PlaneSampleMap(index);
        if (map == nullptr) {
            return ERR_NULL_OBJECT;
        }
        const PlaneGeometry& plane = this->Plane(index);
        if (plane.imageWidth < 1 || plane.imageHeight < 1) {
            return ERR_OK;
        }
        if (!(this->MappedPlane(index) == MappedPlaneSize{plane.imageWidth, plane.imageHeight})) {
            return ERR_ALREADY_EXISTS;
        }
        uint8_t* image = this->Image(kGrey[index]);
        if (image == nullptr || this->GreyVolume() == nullptr) {
            return ERR_NULL_OBJECT;
        }
        FillMappedPlane(map, this->GreyVolume(), this->SamplesPerLine(), this->FrameStride(), image,
                        plane.imageWidth, plane.imageHeight, this->Rows());
        return ERR_OK;
    }
};

}  // namespace quadrel
