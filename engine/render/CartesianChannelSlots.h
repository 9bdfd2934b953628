/*
 * Resamples one or more channels of the volume onto a plane image, into bordered box volumes or
 * into the caller's buffers. The three entry points share one sequence: get the sampled grid,
 * check the sources, prepare a walk, then run it with a site finder and a ChannelWriter that
 * stores each channel by its own read rule. Each stage returns its error before any output is
 * written, and the walk spreads its lines over Rows().
 */
#pragma once
// The bodies of CartesianRenderer50's channel-slot templates, for the translation
// units of the Cartesian renderers that instantiate them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>

#include "engine/render/CartesianBoxWalk.h"
#include "engine/render/CartesianChannelWriter.h"
#include "engine/render/CartesianPlaneWalk.h"
#include "engine/render/CartesianRenderer50.h"

namespace quadrel {

// Pairs reads with sources by position, so the list may hold at most N entries. A gate is demanded
// for GatedSigned alone; GateVoxel reads its gate through the volume pointer.
template <size_t N>
bool CartesianRenderer50::AllPresent(const std::array<ChannelSource, N>& sources,
                                     std::initializer_list<ChannelRead> reads)
{
    size_t channel = 0;
    for (const ChannelRead read : reads) {
        const ChannelSource& source = sources[channel++];
        if (source.volume == nullptr ||
            (read == ChannelRead::GatedSigned && source.gate == nullptr)) {
            return false;
        }
    }
    return true;
}

template <ChannelRead... kReads>
uint32_t CartesianRenderer50::RenderChannelPlane(
    int32_t planeId, float depth, const std::array<ChannelSource, sizeof...(kReads)>& sources)
{
    static_assert(sizeof...(kReads) == 1 || sizeof...(kReads) == 2);
    CartesianGrid grid;
    const uint32_t sampled = SampledGrid(grid);
    if (sampled != ERR_OK) {
        return sampled;
    }
    if (!AllPresent(sources, {kReads...})) {
        return ERR_NULL_OBJECT;
    }
    // planeId must be one of three consecutive ids starting at PLANE_A, since the difference picks
    // the column of kImages below.
    const auto index = static_cast<size_t>(planeId - PLANE_A);
    const PlaneGeometry& plane = Plane(index);
    CartesianPlaneWalk walk;
    const uint32_t prepared =
        walk.Prepare(planeId, Transform(), depth, plane.imageWidth, plane.imageHeight);
    if (prepared != ERR_OK) {
        return prepared;
    }
    // Rows are channels and columns are planes: channel 1 at index 2 writes PlaneCSecond.
    constexpr ImageSlot kImages[2][3] = {
        {ImageSlot::PlaneAGrey, ImageSlot::PlaneBGrey, ImageSlot::PlaneCGrey},
        {ImageSlot::PlaneASecond, ImageSlot::PlaneBSecond, ImageSlot::PlaneCSecond}};
    std::array<uint8_t*, sizeof...(kReads)> images{};
    for (size_t channel = 0; channel < images.size(); ++channel) {
        images[channel] = Image(kImages[channel][index]);
        // An image never sized is null and has no pixels to write.
        if (images[channel] == nullptr) {
            return ERR_OK;
        }
    }
    const CartesianSiteFinder finder(grid);
    // The writer keeps a reference to the finder, so the finder has to be declared first and
    // outlive the walk.
    ChannelWriter<kReads...> writer(finder, sources, images, SampleThreshold());
    walk.Run(finder, writer, Rows());
    return ERR_OK;
}

// Builds one volume per channel with a one-voxel border and replaces the stored ones only at the
// end, so a failure on the way leaves boxVolumes_ as it was. An empty render box is an error here,
// reported by Prepare.
template <ChannelRead... kReads>
uint32_t CartesianRenderer50::ExtractChannelBoxes(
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
    // The border adds one voxel on both sides, so a box 10 columns wide gives dx = 12.
    const auto dx = static_cast<size_t>(walk.Columns()) + 2;
    const auto dy = static_cast<size_t>(walk.Rows()) + 2;
    const auto dz = static_cast<size_t>(walk.Steps()) + 2;
    std::array<std::shared_ptr<BoxVolume>, kChannels> volumes;
    std::array<uint8_t*, kChannels> outputs{};
    const std::array<int32_t, 3> extents{static_cast<int32_t>(dx), static_cast<int32_t>(dy),
                                         static_cast<int32_t>(dz)};
    for (size_t channel = 0; channel < kChannels; ++channel) {
        volumes[channel] = BoxVolume::Allocate(BoxVolume::Source::Box, extents);
        if (!volumes[channel]) {
            return ERR_NULL_OBJECT;
        }
        outputs[channel] = volumes[channel]->Data();
    }
    using Writer = ChannelWriter<kReads...>;
    size_t channel = 0;
    for (const ChannelRead read : {kReads...}) {
        // The walk writes only the interior, so the border gets its value here: neutral 128 for
        // the signed reads, 0 for the others.
        CartesianBoxWalk::FillOuterLayer(outputs[channel++], dx, dy, dz,
                                         Writer::OutsideValue(read));
    }
    const CartesianSiteFinder finder(grid);
    Writer writer(finder, sources, outputs, SampleThreshold());
    // The origin is voxel (1, 1, 1), just inside the border: with dx = dy = 12 it is 1 + 12 + 144
    // = 157.
    walk.Run(finder, {1 + dx + dx * dy, dx, dx * dy}, writer, Rows());
    for (size_t i = 0; i < kChannels; ++i) {
        boxVolumes_[i] = std::move(volumes[i]);
    }
    return ERR_OK;
}

// Each buffer must hold columns x rows x steps bytes of the render box, without a border. A null
// buffer is an error even when the box is empty.
template <ChannelRead... kReads>
uint32_t CartesianRenderer50::ExtractChannelsToBuffers(
    const std::array<ChannelSource, sizeof...(kReads)>& sources,
    const std::array<uint8_t*, sizeof...(kReads)>& buffers)
{
    for (uint8_t* buffer : buffers) {
        if (buffer == nullptr) {
            return ERR_NULL_OBJECT;
        }
    }
    const RenderBox& box = GetRenderBox();
    // An empty box, such as x0 = 5 with x1 = 4, succeeds with nothing written; Prepare would
    // answer it with ERR_BAD_SIZE.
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
    // Tightly packed, x fastest: in a box 4 wide and 3 high, the point at offset (1, 2, 1) lands
    // at 1 + 2 x 4 + 1 x 12 = 21.
    walk.Run(finder, {0, width, width * height}, writer, Rows());
    return ERR_OK;
}

}  // namespace quadrel
