#pragma once
// A per-point sampler of the Cartesian plane and box walks for the two-channel
// renderers: at each walked point it reads several channels of one site into
// their outputs, each channel by its own rule, and writes each channel's empty
// value where the point lies outside the volume.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/render/CartesianAxisLine.h"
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

    void Inside(size_t index, const CartesianSite& site) const
    {
        const auto sample = [&](const uint8_t* volume) { return finder_.Sample(volume, site); };
        const auto voxel = [&](const uint8_t* volume) { return volume[site.base]; };
        size_t channel = 0;
        ((outputs_[channel][index] = Read<kReads>(sources_[channel], sample, voxel), ++channel),
         ...);
    }
    void Outside(size_t index) const
    {
        size_t channel = 0;
        ((outputs_[channel][index] = OutsideValue(kReads), ++channel), ...);
    }
    // The inside columns first..end-1 of an axis-aligned line whose column c is at
    // pixel + c: the same values as Inside at each column's site. `tables` is the
    // caller's scratch, kept from line to line.
    void InsideLine(const CartesianAxisLine& line, size_t pixel, int32_t first, int32_t end,
                    std::vector<int32_t>& tables) const
    {
        const size_t size = line.TableSize();
        tables.resize(kChannels * size);
        size_t channel = 0;
        ((WriteLine<kReads>(sources_[channel], outputs_[channel] + pixel, line, first, end,
                            tables.data() + channel * size),
          ++channel),
         ...);
    }
    static constexpr uint8_t OutsideValue(ChannelRead read)
    {
        return read == ChannelRead::SignedTrilinear || read == ChannelRead::GatedSigned
                   ? static_cast<uint8_t>(kNeutralSigned)
                   : 0;
    }

private:
    template <ChannelRead kRead>
    void WriteLine(const ChannelSource& source, uint8_t* out, const CartesianAxisLine& line,
                   int32_t first, int32_t end, int32_t* table) const
    {
        if constexpr (kRead == ChannelRead::GateVoxel) {
            for (int32_t c = first; c < end; ++c) {
                out[c] = line.Voxel(source.volume, c);
            }
        } else {
            line.Samples(source.volume, table, [&, out](int32_t c, int32_t value) {
                const auto sample = [value](const uint8_t*) { return value; };
                const auto voxel = [&](const uint8_t* volume) { return line.Voxel(volume, c); };
                out[c] = Read<kRead>(source, sample, voxel);
            });
        }
    }

    // One channel's value from the sample of a volume at the point and the voxel
    // at its cell's first corner.
    template <ChannelRead kRead, typename SampleOf, typename VoxelOf>
    uint8_t Read(const ChannelSource& source, const SampleOf& sample, const VoxelOf& voxel) const
    {
        if constexpr (kRead == ChannelRead::GateVoxel) {
            return voxel(source.volume);
        } else if constexpr (kRead == ChannelRead::GatedSigned) {
            if (voxel(source.gate) <= kColorGateLimit) {
                return kNeutralSigned;
            }
            const int32_t s = sample(source.volume);
            return static_cast<uint8_t>(std::abs(s - kNeutralSigned) > threshold_ ? s
                                                                                  : kNeutralSigned);
        } else {
            const int32_t value = sample(source.volume);
            if constexpr (kRead == ChannelRead::AboveThreshold) {
                return static_cast<uint8_t>(value > threshold_ ? value : 0);
            } else {
                return static_cast<uint8_t>(value);
            }
        }
    }

    const CartesianSiteFinder& finder_;
    std::array<ChannelSource, kChannels> sources_;
    std::array<uint8_t*, kChannels> outputs_;
    int32_t threshold_;
};

}  // namespace quadrel
