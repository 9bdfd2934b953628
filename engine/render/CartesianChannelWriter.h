#pragma once
// A per-point sampler of the Cartesian plane and box walks for the two-channel
// renderers: at each walked point it reads several channels of one site into
// their outputs, each channel by its own rule, and writes each channel's empty
// value where the point lies outside the volume.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/render/CartesianColorModeTraits.h"
#include "engine/render/CartesianSiteFinder.h"

namespace quadrel {

enum class ChannelRead : uint8_t {
    // The trilinear sample; 0 outside.
    Trilinear,
    // The trilinear sample when above the sample threshold, else 0; 0 outside.
    AboveThreshold,
    // The gate voxel at the cell's first corner, not interpolated; 0 outside.
    GateVoxel,
    // The trilinear signed sample; neutral (128) outside.
    SignedTrilinear,
    // Reads the gate (first volume) and the signed channel (second volume): the
    // signed sample where the gate holds and it lies farther than the threshold from
    // neutral, else neutral; neutral outside.
    GatedSigned,
};

// The volumes one channel reads: the sampled volume, and for GatedSigned the
// gate volume first.
struct ChannelSource {
    const uint8_t* volume = nullptr;
    const uint8_t* gate = nullptr;
};

template <ChannelRead... kReads>
class ChannelWriter {
public:
    static constexpr size_t kChannels = sizeof...(kReads);

    ChannelWriter(const CartesianSiteFinder& finder,
                  const std::array<ChannelSource, kChannels>& sources,
                  const std::array<uint8_t*, kChannels>& outputs, int32_t threshold)
        : finder_(finder), sources_(sources), outputs_(outputs), threshold_(threshold)
    {
    }

    void Inside(size_t index, const CartesianSite& site)
    {
        size_t channel = 0;
        ((outputs_[channel][index] = Read<kReads>(sources_[channel], site), ++channel), ...);
    }

    void Outside(size_t index)
    {
        size_t channel = 0;
        ((outputs_[channel][index] = OutsideValue(kReads), ++channel), ...);
    }

    static constexpr uint8_t OutsideValue(ChannelRead read)
    {
        return read == ChannelRead::SignedTrilinear || read == ChannelRead::GatedSigned
                   ? static_cast<uint8_t>(kNeutralSigned)
                   : 0;
    }

private:
    template <ChannelRead kRead>
    uint8_t Read(const ChannelSource& source, const CartesianSite& site) const
    {
        if constexpr (kRead == ChannelRead::GateVoxel) {
            return source.volume[site.base];
        } else if constexpr (kRead == ChannelRead::GatedSigned) {
            if (source.gate[site.base] <= kColorGateLimit) {
                return kNeutralSigned;
            }
            const int32_t s = finder_.Sample(source.volume, site);
            return static_cast<uint8_t>(std::abs(s - kNeutralSigned) > threshold_ ? s
                                                                                  : kNeutralSigned);
        } else {
            const int32_t sample = finder_.Sample(source.volume, site);
            if constexpr (kRead == ChannelRead::AboveThreshold) {
                return static_cast<uint8_t>(sample > threshold_ ? sample : 0);
            } else {
                return static_cast<uint8_t>(sample);
            }
        }
    }

    const CartesianSiteFinder& finder_;
    std::array<ChannelSource, kChannels> sources_;
    std::array<uint8_t*, kChannels> outputs_;
    int32_t threshold_;
};

}  // namespace quadrel
