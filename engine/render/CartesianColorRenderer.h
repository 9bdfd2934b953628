#pragma once
// What the two Cartesian two-channel renderers (data codes 51 and 52) share: the
// 3D view in the two-channel modes 20-22 and 25-29 through the colour ray caster,
// the preview fills of the four 3D images, the grey channel for colour selector
// 60 (the grey renderer's own RenderView on the same object), and the plane and
// box slots over the grey renderer's walks with a per-family channel writer.
// CartesianRenderer51 and CartesianRenderer52 say which family they are and which
// channels their planes and boxes carry.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "engine/core/GreyChannelRenderer.h"
#include "engine/render/CartesianBoxWalk.h"
#include "engine/render/CartesianChannelWriter.h"
#include "engine/render/CartesianColorModeTraits.h"
#include "engine/render/CartesianPlaneWalk.h"
#include "engine/render/CartesianRenderer50.h"
#include "engine/render/ray_accumulators.h"

namespace quadrel {

class CartesianColorRenderer : public CartesianRenderer50, public GreyChannelRenderer {
public:
    ~CartesianColorRenderer() override;

    // Slot 3. Sets RenderScale to 0.96 for a preview (low 16 bits 0), else 1.0, and
    // leaves PreviewCode alone; runs the mode's loop and completes a preview with
    // FillSkippedPixelsReverse on the images the mode wrote (colour pair first; the
    // signed images of the signed family with the neutral fill). 1; 1109 for a mode
    // outside 20..29, 23, 24, or a low word other than 0 or 1 (images untouched);
    // 1108 without the grey or a colour volume the family reads, without the 3D
    // images the mode writes, or when the depth table cannot be allocated; 1110 and
    // 1111 as the grey renderer's passes. Nothing is written on failure.
    [[nodiscard]] uint32_t RenderView(uint32_t flags) override;

    // Colour selector 60: the grey channel in the grey modes 0-17, as
    // CartesianRenderer50::RenderView.
    [[nodiscard]] uint32_t RenderGreyChannel(uint32_t flags) override;

    [[nodiscard]] ColorFamily Family() const { return family_; }

protected:
    CartesianColorRenderer(FrameBlendState& frameBlend, ColorFamily family);

    // The split tables of the signed family (empty for the other one).
    [[nodiscard]] virtual SignedSplit Split() const { return {}; }

    // Plane planeId (70-72) at `depth` into its grey and second-channel images, with
    // the channel rules kGrey and kSecond. 1, also for images never sized; 1108
    // without a volume a channel reads; 1110 and 1111 as CartesianRenderer50's
    // planes. Nothing is written on failure.
    template <ChannelRead kGrey, ChannelRead kSecond>
    [[nodiscard]] uint32_t RenderChannelPlane(int32_t planeId, float depth,
                                              const std::array<ChannelSource, 2>& sources);

    // Slot 13 with one box volume per channel: the render box plus a one-voxel
    // border on every side (each channel's empty value), x fastest. All volumes are
    // allocated before any old one is replaced. 1; 1108 without a volume a channel
    // reads or when memory runs out; 1110 for a box extent below 1 or a slice size
    // below nx x ny; 1111 as CartesianBoxWalk::Prepare. The old volumes stay on
    // failure.
    template <ChannelRead... kReads>
    [[nodiscard]] uint32_t ExtractChannelBoxes(
        const std::array<ChannelSource, sizeof...(kReads)>& sources);

    // Slot 15: the render box without border into the caller's buffers, one per
    // channel. 1108 for a null buffer, before anything else; 1 without writing for
    // an inverted box; then the refusals of ExtractChannelBoxes (no allocation).
    template <ChannelRead... kReads>
    [[nodiscard]] uint32_t ExtractChannelsToBuffers(
        const std::array<ChannelSource, sizeof...(kReads)>& sources,
        const std::array<uint8_t*, sizeof...(kReads)>& buffers);

private:
    [[nodiscard]] uint32_t RunColorPass(const CartesianColorModeTraits& traits, uint32_t flags);
    [[nodiscard]] uint32_t FillPreview(const CartesianColorModeTraits& traits);

    template <size_t N>
    [[nodiscard]] static bool AllPresent(const std::array<ChannelSource, N>& sources,
                                         std::initializer_list<ChannelRead> reads);

    ColorFamily family_;
};

template <size_t N>
bool CartesianColorRenderer::AllPresent(const std::array<ChannelSource, N>& sources,
                                        std::initializer_list<ChannelRead> reads)
{
    size_t channel = 0;
    for (const ChannelRead read : reads) {
        const ChannelSource& source = sources[channel++];
        if (source.volume == nullptr || (read == ChannelRead::GatedSigned && source.gate == nullptr)) {
            return false;
        }
    }
    return true;
}

template <ChannelRead kGrey, ChannelRead kSecond>
uint32_t CartesianColorRenderer::RenderChannelPlane(int32_t planeId, float depth,
                                                    const std::array<ChannelSource, 2>& sources)
{
    CartesianGrid grid;
    const uint32_t sampled = SampledGrid(grid);
    if (sampled != ERR_OK) {
        return sampled;
    }
    if (!AllPresent(sources, {kGrey, kSecond})) {
        return ERR_NULL_OBJECT;
    }
    const auto index = static_cast<size_t>(planeId - PLANE_A);
    const PlaneGeometry& plane = Plane(index);
    CartesianPlaneWalk walk;
    const uint32_t prepared =
        walk.Prepare(planeId, Transform(), depth, plane.imageWidth, plane.imageHeight);
    if (prepared != ERR_OK) {
        return prepared;
    }
    constexpr ImageSlot kGreyImages[] = {ImageSlot::PlaneAGrey, ImageSlot::PlaneBGrey,
                                         ImageSlot::PlaneCGrey};
    constexpr ImageSlot kSecondImages[] = {ImageSlot::PlaneASecond, ImageSlot::PlaneBSecond,
                                           ImageSlot::PlaneCSecond};
    uint8_t* greyImage = Image(kGreyImages[index]);
    uint8_t* secondImage = Image(kSecondImages[index]);
    // Images never sized have no pixels to write.
    if (greyImage == nullptr || secondImage == nullptr) {
        return ERR_OK;
    }
    const CartesianSiteFinder finder(grid);
    ChannelWriter<kGrey, kSecond> writer(finder, sources, {greyImage, secondImage},
                                         SampleThreshold());
    walk.Run(finder, writer);
    return ERR_OK;
}

template <ChannelRead... kReads>
uint32_t CartesianColorRenderer::ExtractChannelBoxes(
    const std::array<ChannelSource, sizeof...(kReads)>& sources)
{
    constexpr size_t kChannels = sizeof...(kReads);
    CartesianGrid grid;
    const uint32_t sampled = SampledGrid(grid);
    if (sampled != ERR_OK) {
        return sampled;
    }
    if (!AllPresent(sources, {kReads...})) {
        return ERR_NULL_OBJECT;
    }
    CartesianBoxWalk walk;
    const uint32_t prepared = walk.Prepare(Transform(), GetRenderBox(), 1);
    if (prepared != ERR_OK) {
        return prepared;
    }
    const auto dx = static_cast<size_t>(walk.Columns()) + 2;
    const auto dy = static_cast<size_t>(walk.Rows()) + 2;
    const auto dz = static_cast<size_t>(walk.Steps()) + 2;
    std::array<std::unique_ptr<uint8_t[]>, kChannels> volumes;
    std::array<uint8_t*, kChannels> outputs{};
    try {
        for (size_t channel = 0; channel < kChannels; ++channel) {
            volumes[channel] = std::make_unique_for_overwrite<uint8_t[]>(dx * dy * dz);
            outputs[channel] = volumes[channel].get();
        }
    } catch (const std::bad_alloc&) {
        return ERR_NULL_OBJECT;
    }
    using Writer = ChannelWriter<kReads...>;
    size_t channel = 0;
    for (const ChannelRead read : {kReads...}) {
        CartesianBoxWalk::FillOuterLayer(outputs[channel++], dx, dy, dz,
                                         Writer::OutsideValue(read));
    }
    const CartesianSiteFinder finder(grid);
    Writer writer(finder, sources, outputs, SampleThreshold());
    walk.Run(finder, {1 + dx + dx * dy, dx, dx * dy}, writer);
    for (size_t i = 0; i < kChannels; ++i) {
        boxVolumes_[i] = std::move(volumes[i]);
    }
    return ERR_OK;
}

template <ChannelRead... kReads>
uint32_t CartesianColorRenderer::ExtractChannelsToBuffers(
    const std::array<ChannelSource, sizeof...(kReads)>& sources,
    const std::array<uint8_t*, sizeof...(kReads)>& buffers)
{
    for (uint8_t* buffer : buffers) {
        if (buffer == nullptr) {
            return ERR_NULL_OBJECT;
        }
    }
    const RenderBox& box = GetRenderBox();
    if (box.x1 < box.x0 || box.y1 < box.y0 || box.z1 < box.z0) {
        return ERR_OK;
    }
    CartesianGrid grid;
    const uint32_t sampled = SampledGrid(grid);
    if (sampled != ERR_OK) {
        return sampled;
    }
    if (!AllPresent(sources, {kReads...})) {
        return ERR_NULL_OBJECT;
    }
    CartesianBoxWalk walk;
    const uint32_t prepared = walk.Prepare(Transform(), box, 0);
    if (prepared != ERR_OK) {
        return prepared;
    }
    const auto width = static_cast<size_t>(walk.Columns());
    const auto height = static_cast<size_t>(walk.Rows());
    const CartesianSiteFinder finder(grid);
    ChannelWriter<kReads...> writer(finder, sources, buffers, SampleThreshold());
    walk.Run(finder, {0, width, width * height}, writer);
    return ERR_OK;
}

}  // namespace quadrel
