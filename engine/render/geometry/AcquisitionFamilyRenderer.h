#pragma once
// The section planes and the box export of a scanner-geometry renderer family,
// over the family's mapping policy: the planes through the shared plane walk
// (with or without the family's grey inversion), the export through the shared
// box walk; for the families that have them, the cut planes along the base's
// cut line, the masked slices and the thick slabs (the shared slab walk). A family derives its grey class from this
// template and gives it the mapping of the current geometry and its 3D view
// (Geometry0Renderer50, or AcquisitionViewRenderer for geometries 1-4); its
// two-channel classes swap the channel policy through
// AcquisitionChannelRenderer.

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "engine/render/CartesianBoxWalk.h"
#include "engine/render/GreyChannelRenderer.h"
#include "engine/render/VolumeRendererBase.h"
#include "engine/render/geometry/AcquisitionBoxVolumes.h"
#include "engine/render/geometry/AcquisitionPlaneSampling.h"
#include "engine/render/geometry/AcquisitionSlabSampling.h"

namespace quadrel {

// Whether the planes of a family write 255 - value for an inside grey sample
// while the plane invert flag is set.
enum class PlaneInversion : uint8_t { Ignored, Applied };

template <typename Mapping>
class AcquisitionFamilyRenderer : public VolumeRendererBase {
public:
    AcquisitionFamilyRenderer(FrameBlendState& frameBlend, PlaneInversion inversion)
        : VolumeRendererBase(frameBlend), inversion_(inversion)
    {
    }

    [[nodiscard]] uint32_t RenderPlaneC(uint32_t, float depth) override
    {
        return RenderPlane(PLANE_C, depth);
    }
    [[nodiscard]] uint32_t RenderPlaneB(uint32_t, float depth) override
    {
        return RenderPlane(PLANE_B, depth);
    }
    [[nodiscard]] uint32_t RenderPlaneA(uint32_t, float depth) override
    {
        return RenderPlane(PLANE_A, depth);
    }

    // Buffers by data code: grey (50); grey and colour (51); grey, gate and signed
    // colour (52). 1; 1108 for a missing buffer or grey input (nothing written);
    // 1 with nothing written for an inverted box; 1111 for a bound beyond the box
    // limits or a box above the largest box volume.
    [[nodiscard]] uint32_t ExtractBoxToBuffers(uint8_t* first, uint8_t* second,
                                               uint8_t* third) override
    {
        return ExtractBoxWith<GreyChannels>({first, second, third});
    }

    // The render box into box volumes 1-2 (50), 1-3 (51) or 1-4 (52), bordered.
    // 1; 1110 for a box extent below 1 and 1111 for a bound beyond the box limits
    // or a box above the largest box volume (old volumes kept); 1108 for a missing
    // input or when memory runs out (old volumes kept).
    [[nodiscard]] uint32_t ExtractBoxVolumes() override
    {
        return ExtractBoxVolumesWith<GreyChannels>();
    }

    // Section plane 70, 71 or 72 at `depth` with the class's channels. 1; 1108
    // when the plane's images or the inputs are missing; 1109 for another id.
    [[nodiscard]] virtual uint32_t RenderPlane(int16_t planeId, float depth)
    {
        return RenderPlaneWith<GreyChannels>(planeId, depth);
    }

    // The mapping of the current geometry, lookups and counts.
    [[nodiscard]] virtual Mapping SamplingMapping() const = 0;

protected:
    [[nodiscard]] VoxelInputs Voxels() const
    {
        return {GreyVolume(), ColorVolume(), SecondColorVolume(), SampleThreshold()};
    }

    template <typename Channels>
    [[nodiscard]] uint32_t RenderPlaneWith(int16_t planeId, float depth)
    {
        static constexpr PlaneRoles kRoles[3] = {kPlaneRolesA, kPlaneRolesB, kPlaneRolesC};
        static constexpr ImageSlot kGrey[3] = {ImageSlot::PlaneAGrey, ImageSlot::PlaneBGrey,
                                               ImageSlot::PlaneCGrey};
        static constexpr ImageSlot kSecond[3] = {ImageSlot::PlaneASecond, ImageSlot::PlaneBSecond,
                                                 ImageSlot::PlaneCSecond};
        if (planeId < PLANE_A || planeId > PLANE_C) {
            return ERR_BAD_INDEX;
        }
        const auto index = static_cast<size_t>(planeId - PLANE_A);
        const ImagePair image{Image(kGrey[index]), Image(kSecond[index]), Plane(index).imageWidth,
                              Plane(index).imageHeight};
        if (image.width <= 0 || image.height <= 0) {
            return ERR_OK;
        }
        const VoxelInputs voxels = Voxels();
        if (!Channels::HasInputs(voxels) || image.grey == nullptr ||
            (Channels::kHasSecond && image.second == nullptr)) {
            return ERR_NULL_OBJECT;
        }
        const bool invert = inversion_ == PlaneInversion::Applied && PlaneInvert() != 0;
        SamplePlane<Channels>(SamplingMapping(), voxels, Transform(), kRoles[index], depth, invert,
                              image, Rows());
        return ERR_OK;
    }

    // The thick slab of plane 70, 71 or 72 at `depth` with the family's weights:
    // the grey image only, whatever the data code, each accepted sample inverted
    // while the plane invert flag is set; the spacing goes by the plane's own
    // width. 1; nothing written without the plane's grey image or the grey input;
    // 1109 for another id.
    [[nodiscard]] uint32_t RenderSlabWith(int16_t planeId, float depth, SlabFamily family)
    {
        static constexpr PlaneRoles kRoles[3] = {kPlaneRolesA, kPlaneRolesB, kPlaneRolesC};
        static constexpr ImageSlot kGrey[3] = {ImageSlot::PlaneAGrey, ImageSlot::PlaneBGrey,
                                               ImageSlot::PlaneCGrey};
        if (planeId < PLANE_A || planeId > PLANE_C) {
            return ERR_BAD_INDEX;
        }
        const auto index = static_cast<size_t>(planeId - PLANE_A);
        const PlaneGeometry& plane = Plane(index);
        uint8_t* image = Image(kGrey[index]);
        if (image == nullptr || GreyVolume() == nullptr) {
            return ERR_OK;
        }
        const SlabWeights weights = SlabWeightsFor(family, SlabSubMode(), planeId == PLANE_C);
        SampleSlabPlane(SamplingMapping(), GreyVolume(), Transform(), kRoles[index], depth,
                        SlabSpacingFor(SlabSpacing(), plane.imageWidth), weights,
                        PlaneInvert() != 0, image, plane.imageWidth, plane.imageHeight, Rows());
        return ERR_OK;
    }

    template <typename Channels>
    [[nodiscard]] uint32_t ExtractBoxWith(const BoxBuffers& buffers)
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
        if (!BoxWithinLimits(box, 1)) {
            return ERR_OUT_OF_RANGE;
        }
        SampleBox<Channels>(SamplingMapping(), voxels, Transform(), box.x0, box.y0, box.z0, box.x1,
                            box.y1, box.z1, buffers, Rows());
        return ERR_OK;
    }

    template <typename Channels>
    [[nodiscard]] uint32_t ExtractBoxVolumesWith()
    {
        constexpr size_t kCount = kBoxVolumeCount<Channels>;
        const RenderBox& box = GetRenderBox();
        if (box.x1 < box.x0 || box.y1 < box.y0 || box.z1 < box.z0) {
            return ERR_BAD_SIZE;
        }
        if (!BoxWithinLimits(box, 3)) {
            return ERR_OUT_OF_RANGE;
        }
        const VoxelInputs voxels = Voxels();
        if (!Channels::HasInputs(voxels)) {
            return ERR_NULL_OBJECT;
        }
        const std::array<int32_t, 3> extents{box.x1 - box.x0 + 3, box.y1 - box.y0 + 3,
                                             box.z1 - box.z0 + 3};
        return ReplaceBoxVolumes<kCount>(BoxVolume::Source::Box, extents, [&](const std::array<uint8_t*, 4>& targets) {
            SampleBoxVolumes<Channels>(SamplingMapping(), voxels, ExtraVolume(), Transform(), box,
                                       targets, Rows());
        });
    }

    // The cut plane of plane 70, 71 or 72 along `line` with the channel policy
    // Channels: clears the cut pair over the plane's image size, writes one row
    // per visited point and records the size it wrote for the image hand-out. 1;
    // 1 with nothing written when the cut images are missing; 1109 for another
    // plane id; 1108 for a missing input.
    template <typename Channels>
    [[nodiscard]] uint32_t RenderCutPlaneWith(int16_t planeId, const CutLineView& line,
                                              CutSmoothing smoothing)
    {
        static constexpr CutRoles kRoles[3] = {kCutRolesA, kCutRolesB, kCutRolesC};
        if (planeId < PLANE_A || planeId > PLANE_C) {
            return ERR_BAD_INDEX;
        }
        const auto index = static_cast<size_t>(planeId - PLANE_A);
        const ImagePair image{CutImage(0), CutImage(1), Plane(index).imageWidth,
                              Plane(index).imageHeight};
        if (image.grey == nullptr || (Channels::kHasSecond && image.second == nullptr)) {
            return ERR_OK;
        }
        const VoxelInputs voxels = Voxels();
        if (!Channels::HasInputs(voxels)) {
            return ERR_NULL_OBJECT;
        }
        RecordCutPlane(planeId);
        SampleCutPlane<Channels>(SamplingMapping(), voxels, Transform(), kRoles[index], line,
                                 PlaneInvert() != 0, image, smoothing);
        return ERR_OK;
    }

    // The points of the base's cut line once it is finished; none while it is
    // drawn, so a render then only clears the cut images.
    [[nodiscard]] std::vector<CutLinePoint> FinishedCutPoints() const
    {
        const CutLine& cut = Cut();
        std::vector<CutLinePoint> points;
        if (cut.ReadyFlag() == 1) {
            points.reserve(cut.Points().size());
            for (const CutPoint& point : cut.Points()) {
                points.push_back({point.X, point.Y, point.Continuation});
            }
        }
        return points;
    }

    // The base's cut line over `points` (from FinishedCutPoints), one point a step.
    [[nodiscard]] CutLineView CutLineOver(const std::vector<CutLinePoint>& points) const
    {
        const CutLine& cut = Cut();
        return {points.data(), points.size(), cut.FirstRow(), 1, cut.OffsetX(), cut.OffsetY()};
    }

    // `count` plane-A slices from depth `first` into box volumes 1-2 (50), 1-3
    // (51) or 1-4 (52) of count x W x H bytes, sampled where the mask (read only
    // inside its maskBytes) is not 0. 1; 1111 for a negative count; 1110 for
    // volumes above the largest box volume; 1108 for a missing input or when
    // memory runs out. Refusals keep the old volumes.
    template <typename Channels>
    [[nodiscard]] uint32_t ExtractMaskedSlicesWith(const uint8_t* mask, size_t maskBytes,
                                                   int16_t first, int16_t count)
    {
        constexpr size_t kCount = kBoxVolumeCount<Channels>;
        if (count < 0) {
            return ERR_OUT_OF_RANGE;
        }
        const PlaneGeometry& plane = Plane(0);
        const int32_t width = plane.imageWidth > 0 ? plane.imageWidth : 0;
        const int32_t height = plane.imageHeight > 0 ? plane.imageHeight : 0;
        const size_t bytes =
            static_cast<size_t>(count) * static_cast<size_t>(width) * static_cast<size_t>(height);
        if (bytes > static_cast<size_t>(CartesianBoxWalk::kMaxBoxBytes)) {
            return ERR_BAD_SIZE;
        }
        const VoxelInputs voxels = Voxels();
        if (!Channels::HasInputs(voxels)) {
            return ERR_NULL_OBJECT;
        }
        return ReplaceBoxVolumes<kCount>(BoxVolume::Source::MaskedSlices, {width, height, count},
                                         [&](const std::array<uint8_t*, 4>& targets) {
            SampleMaskedSlices<Channels>(SamplingMapping(), voxels, ExtraVolume(), Transform(),
                                         mask, maskBytes, first, static_cast<size_t>(count), width,
                                         height, targets, Rows());
        });
    }

    // Allocates box volumes 1 to kCount of `extents` each, lets `fill` write them
    // and then replaces the renderer's shares. 1; 1108 with the old volumes kept
    // when memory runs out.
    template <size_t kCount, typename Fill>
    [[nodiscard]] uint32_t ReplaceBoxVolumes(BoxVolume::Source source,
                                             const std::array<int32_t, 3>& extents,
                                             const Fill& fill)
    {
        std::array<std::shared_ptr<BoxVolume>, kCount> fresh;
        std::array<uint8_t*, 4> targets{};
        for (size_t v = 0; v < kCount; ++v) {
            fresh[v] = BoxVolume::Allocate(source, extents);
            if (!fresh[v]) {
                return ERR_NULL_OBJECT;
            }
            targets[v] = fresh[v]->Data();
        }
        fill(targets);
        for (size_t v = 0; v < kCount; ++v) {
            boxVolumes_[v] = std::move(fresh[v]);
        }
        return ERR_OK;
    }

    // Every bound within the box coordinate limit and the box, grown by `grow`
    // voxels on each side, no larger than the largest box volume.
    [[nodiscard]] static bool BoxWithinLimits(const RenderBox& box, int64_t grow)
    {
        for (const int32_t bound : {box.x0, box.y0, box.z0, box.x1, box.y1, box.z1}) {
            if (bound < -CartesianBoxWalk::kMaxBoxCoordinate ||
                bound > CartesianBoxWalk::kMaxBoxCoordinate) {
                return false;
            }
        }
        const int64_t bytes = (int64_t{box.x1} - box.x0 + grow) *
                              (int64_t{box.y1} - box.y0 + grow) * (int64_t{box.z1} - box.z0 + grow);
        return bytes <= CartesianBoxWalk::kMaxBoxBytes;
    }

private:
    PlaneInversion inversion_;
};

// A two-channel class of a family: the grey class Base with the channel policy
// Channels for planes and export. Its grey 3D view is the grey class's, reached
// by a qualified call (the engine's grey-channel render); the family's colour
// view class above it gives the two-channel 3D modes.
template <typename Base, typename Channels>
class AcquisitionChannelRenderer : public Base, public GreyChannelRenderer {
public:
    using Base::Base;

    [[nodiscard]] uint32_t RenderGreyChannel(uint32_t flags) override
    {
        return Base::RenderView(flags);
    }

    [[nodiscard]] uint32_t ExtractBoxVolumes() override
    {
        return this->template ExtractBoxVolumesWith<Channels>();
    }

    [[nodiscard]] uint32_t RenderPlane(int16_t planeId, float depth) override
    {
        return this->template RenderPlaneWith<Channels>(planeId, depth);
    }

    [[nodiscard]] uint32_t ExtractBoxToBuffers(uint8_t* first, uint8_t* second,
                                               uint8_t* third) override
    {
        return this->template ExtractBoxWith<Channels>({first, second, third});
    }
};

}  // namespace quadrel
