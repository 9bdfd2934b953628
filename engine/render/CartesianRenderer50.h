#pragma once
// The renderer of a grey volume on a Cartesian grid (data code 50): its 3D view
// in the grey render modes 0-17, in preview and full quality, through the
// fixed-point ray caster. It adds no data to the base beyond the row-parallel
// switch; everything it reads is base state.

#include <cstdint>

#include "engine/render/CartesianModeTraits.h"
#include "engine/render/CartesianRayCaster.h"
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

    // Row-parallel rendering: the pass's rows are shared out over this many threads
    // (1, the default, renders on the caller's thread). Results are identical for
    // every count. 1; 1111 outside 1..kMaxRenderThreads (kept).
    [[nodiscard]] uint32_t SetRenderThreads(int32_t count);
    [[nodiscard]] int32_t RenderThreads() const { return renderThreads_; }
    static constexpr int32_t kMaxRenderThreads = 64;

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

private:
    int32_t renderThreads_ = 1;
    CartesianKernelPath kernelPath_ = CartesianKernelPath::Lanes;
};

}  // namespace quadrel
