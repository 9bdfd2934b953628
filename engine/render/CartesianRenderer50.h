#pragma once
// The renderer of a grey volume on a Cartesian grid (data code 50): its 3D view
// in the grey render modes 0-17, in preview and full quality, through the
// fixed-point ray caster; its three section planes; and the resampling of the
// render box into the box volumes or a caller's buffer. It adds no data to the
// base beyond the row-parallel switch; everything it reads is base state.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "engine/render/CartesianChannelWriter.h"
#include "engine/render/CartesianModeTraits.h"
#include "engine/render/CartesianRayCaster.h"
#include "engine/render/CartesianSiteFinder.h"
#include "engine/render/VolumeRendererBase.h"

namespace quadrel {

class CartesianRenderer50 : public VolumeRendererBase {
public:
    explicit CartesianRenderer50(FrameBlendState& frameBlend);
    ~CartesianRenderer50() override;

    // Slot 3. Preview (low 16 bits 0) sets RenderScale 0.96 and PreviewCode 50, any
    // other flags RenderScale 1.0 and PreviewCode 0, before the mode is looked at;
    // runs the mode's pass, then completes a preview with FillSkippedPixelsReverse.
    // 1; 1109 for a mode outside 0..17 or a low word other than 0 or 1 (images
    // untouched); the pass's failures as listed at RunPass.
    [[nodiscard]] uint32_t RenderView(uint32_t flags) override;

    // Slots 6, 5, 4: section plane A, B or C at `depth` (the flags are not read).
    // Every pixel of the plane's grey image gets the trilinear grey sample of its
    // position, or 0 outside the volume; the render box does not limit planes (see
    // CartesianPlaneWalk for the pixel positions). The plane invert flag and the
    // second-channel images are not touched. 1, also for an image of width or
    // height 0; 1108 without a grey volume; 1110 for a slice size below nx x ny;
    // 1111 as CartesianPlaneWalk::Prepare. Nothing is written on failure.
    [[nodiscard]] uint32_t RenderPlaneA(uint32_t flags, float depth) override;
    [[nodiscard]] uint32_t RenderPlaneB(uint32_t flags, float depth) override;
    [[nodiscard]] uint32_t RenderPlaneC(uint32_t flags, float depth) override;

    // Slot 13: replaces the first two box volumes with the render box resampled in
    // view orientation, grey volume into the first and extra volume into the second
    // (same sites): dx' x dy' x dz' bytes each, dx' = x1 - x0 + 3 and so on, x
    // fastest, view point (c, r, k) at (c - x0 + 1, r - y0 + 1, k - z0 + 1), the
    // one-voxel outer layer 0, samples outside the volume 0. The new volumes are
    // allocated before the old ones are freed. 1; 1108 without a grey volume or when
    // the new volumes cannot be allocated; 1110 for a box extent below 1 or a slice
    // size below nx x ny; 1111 for a box volume above CartesianBoxWalk::kMaxBoxBytes
    // or the other refusals of CartesianBoxWalk::Prepare. On failure the old box
    // volumes stay.
    [[nodiscard]] uint32_t ExtractBoxVolumes() override;

    // Slot 15: the render box resampled from the grey volume into `destination`,
    // (x1 - x0 + 1) x (y1 - y0 + 1) x (z1 - z0 + 1) bytes, x fastest, no border; the
    // caller sizes the buffer. The other two buffers are not used by this class.
    // 1108 for a null destination, before anything else; 1 without writing for a box
    // with an extent below 1; then 1108 without a grey volume, 1110 for a slice
    // size below nx x ny, 1111 as CartesianBoxWalk::Prepare (nothing written).
    [[nodiscard]] uint32_t ExtractBoxToBuffers(uint8_t* destination, uint8_t* second,
                                               uint8_t* third) override;

    // How the passes compute their trilinear samples (both paths give the same
    // images); the lane path by default.
    void SetKernelPath(CartesianKernelPath path) { kernelPath_ = path; }
    [[nodiscard]] CartesianKernelPath KernelPath() const { return kernelPath_; }

protected:
    // The twelve passes; each renders the primary and companion 3D images of its
    // modes (see CartesianModeTraits) with the low word of flags: 0 preview, 1 full
    // quality.
    [[nodiscard]] uint32_t PassComposite(uint32_t flags);
    [[nodiscard]] uint32_t PassMaximum(uint32_t flags);
    [[nodiscard]] uint32_t PassMinimum(uint32_t flags);
    [[nodiscard]] uint32_t PassSum(uint32_t flags);
    [[nodiscard]] uint32_t PassAttenuated(uint32_t flags);
    [[nodiscard]] uint32_t PassMaximumComposite(uint32_t flags);
    [[nodiscard]] uint32_t PassMaximumMinimum(uint32_t flags);
    [[nodiscard]] uint32_t PassMaximumSum(uint32_t flags);
    [[nodiscard]] uint32_t PassMinimumComposite(uint32_t flags);
    [[nodiscard]] uint32_t PassMinimumSum(uint32_t flags);
    [[nodiscard]] uint32_t PassSumComposite(uint32_t flags);
    [[nodiscard]] uint32_t PassCompositeAttenuated(uint32_t flags);

    // Runs one pass: 1; 1109 for a low word other than 0 or 1; 1108 without a grey
    // volume or 3D images, or when the pass buffers cannot be allocated; 1110 for a
    // volume whose slice size is below nx x ny; 1111 for a transform entry whose
    // x1024 form is not finite or leaves int32, or a render box beyond the ray
    // caster's ranges. Nothing is written on failure. An image of width or height 0
    // writes nothing and gives 1.
    [[nodiscard]] uint32_t RunPass(CartesianPass pass, uint32_t flags);

    // The inputs every Cartesian pass reads from this object: volumes, grid, the
    // x1024 transform, box, 3D images and their size, opacity table, byte curves,
    // threshold, cap and preview code. 1 (with a width or height of 0 when the 3D
    // image has no pixels, the rest then unset); 1108 without a grey volume or 3D
    // images; 1110 for a slice size below nx x ny; 1111 for a transform entry whose
    // x1024 form is not finite or leaves int32.
    [[nodiscard]] uint32_t GatherCastInputs(bool preview, CartesianRayCastInputs& in) const;

    // The grid the section planes and box walks sample (the two-channel renderers'
    // walks too). 1; 1108 without a grey volume; 1110 for a slice size below nx x ny.
    [[nodiscard]] uint32_t SampledGrid(CartesianGrid& grid) const;

    // The section-plane and box slots of every Cartesian renderer, over the plane and
    // box walks with a channel writer: each channel reads its source by its rule.
    //
    // Plane planeId (70-72) at `depth`: channel 0 into the plane's grey image, channel
    // 1 (when given) into its second image; the render box does not limit planes. 1,
    // also for images never sized; 1108 without a volume a channel reads; 1110 for a
    // slice size below nx x ny; 1111 as CartesianPlaneWalk::Prepare. Nothing is
    // written on failure.
    template <ChannelRead... kReads>
    [[nodiscard]] uint32_t RenderChannelPlane(
        int32_t planeId, float depth, const std::array<ChannelSource, sizeof...(kReads)>& sources);

    // Slot 13 with one box volume per channel: the render box plus a one-voxel
    // border on every side (each channel's empty value), x fastest, view point (c, r,
    // k) at (c - x0 + 1, r - y0 + 1, k - z0 + 1). All volumes are allocated before
    // any old one is replaced. 1; 1108 without a volume a channel reads or when
    // memory runs out; 1110 for a box extent below 1 or a slice size below nx x ny;
    // 1111 for a box volume above CartesianBoxWalk::kMaxBoxBytes or the other
    // refusals of CartesianBoxWalk::Prepare. The old volumes stay on failure.
    template <ChannelRead... kReads>
    [[nodiscard]] uint32_t ExtractChannelBoxes(
        const std::array<ChannelSource, sizeof...(kReads)>& sources);

    // Slot 15: the render box without border into the caller's buffers, one per
    // channel, (x1 - x0 + 1) x (y1 - y0 + 1) x (z1 - z0 + 1) bytes each, x fastest.
    // 1108 for a null buffer, before anything else; 1 without writing for a box with
    // an extent below 1; then 1108 without a volume a channel reads, 1110 for a slice
    // size below nx x ny, 1111 as CartesianBoxWalk::Prepare (nothing written).
    template <ChannelRead... kReads>
    [[nodiscard]] uint32_t ExtractChannelsToBuffers(
        const std::array<ChannelSource, sizeof...(kReads)>& sources,
        const std::array<uint8_t*, sizeof...(kReads)>& buffers);

private:
    [[nodiscard]] uint32_t RenderPlane(int32_t planeId, float depth);

    template <size_t N>
    [[nodiscard]] static bool AllPresent(const std::array<ChannelSource, N>& sources,
                                         std::initializer_list<ChannelRead> reads);

    CartesianKernelPath kernelPath_ = CartesianKernelPath::Lanes;
};

}  // namespace quadrel
