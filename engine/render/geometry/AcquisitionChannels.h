#pragma once
// The channel policies of the acquisition-grid renderers: what one mapped point
// gives in the grey channel and in the second channel, by data code. The section
// planes, cut planes and box export of every acquisition family sample through
// one of these.
//
//   data code  grey            second channel                       empty second
//   50         grey fetch      (none)                               -
//   51         grey fetch      colour fetch above the threshold     0
//   52         grey fetch      signed fetch, gated                  128
//
// The gate of code 52 is the colour byte at the cell's base voxel (not
// interpolated); it must exceed 2, and the signed value must lie farther than the
// threshold from 128, else the second channel is 128.

#include <cstddef>
#include <cstdint>

#include "engine/render/geometry/AcquisitionCell.h"

namespace quadrel {

// The voxel buffers a policy reads (borrowed) and the sample threshold.
struct VoxelInputs {
    const uint8_t* grey = nullptr;
    const uint8_t* color = nullptr;
    const uint8_t* signedColor = nullptr;
    int32_t lowThreshold = 2;
};

// What one inside point gives.
struct ChannelValues {
    int32_t grey = 0;
    int32_t second = 0;
    // The code-52 gate byte; 0 elsewhere.
    int32_t gate = 0;
};

// The second channel's values with the grey value of the same point added.
template <typename Mapping>
[[nodiscard]] ChannelValues WithGrey(ChannelValues values, const Mapping& mapping,
                                     const VoxelInputs& voxels, const MappedGroup4& group,
                                     size_t lane)
{
    values.grey = mapping.Fetch(voxels.grey, group, lane);
    return values;
}

// The fixed gate of the signed channel: the colour byte must exceed it.
inline constexpr int32_t kSignedGate = 2;
inline constexpr uint8_t kSignedNeutral = 128;

struct GreyChannels {
    static constexpr bool kHasSecond = false;
    static constexpr uint8_t kSecondEmpty = 0;
    // Caller buffers the box export needs.
    static constexpr int kBoxBuffers = 1;

    [[nodiscard]] static bool HasInputs(const VoxelInputs& voxels) { return voxels.grey != nullptr; }

    template <typename Mapping>
    [[nodiscard]] static ChannelValues Sample(const Mapping& mapping, const VoxelInputs& voxels,
                                              const MappedGroup4& group, size_t lane)
    {
        return {mapping.Fetch(voxels.grey, group, lane), 0, 0};
    }
};

struct ThresholdedColorChannels {
    static constexpr bool kHasSecond = true;
    static constexpr uint8_t kSecondEmpty = 0;
    static constexpr int kBoxBuffers = 2;

    [[nodiscard]] static bool HasInputs(const VoxelInputs& voxels)
    {
        return voxels.grey != nullptr && voxels.color != nullptr;
    }

    // The second channel alone (grey 0).
    template <typename Mapping>
    [[nodiscard]] static ChannelValues SampleSecond(const Mapping& mapping,
                                                    const VoxelInputs& voxels,
                                                    const MappedGroup4& group, size_t lane)
    {
        const int32_t color = mapping.Fetch(voxels.color, group, lane);
        return {0, color > voxels.lowThreshold ? color : 0, 0};
    }

    template <typename Mapping>
    [[nodiscard]] static ChannelValues Sample(const Mapping& mapping, const VoxelInputs& voxels,
                                              const MappedGroup4& group, size_t lane)
    {
        return WithGrey(SampleSecond(mapping, voxels, group, lane), mapping, voxels, group, lane);
    }
};

// The colour channel without the threshold (the cut images of geometries 1 and
// 4 show every colour value).
struct UnthresholdedColorChannels : ThresholdedColorChannels {
    template <typename Mapping>
    [[nodiscard]] static ChannelValues Sample(const Mapping& mapping, const VoxelInputs& voxels,
                                              const MappedGroup4& group, size_t lane)
    {
        return {mapping.Fetch(voxels.grey, group, lane), mapping.Fetch(voxels.color, group, lane),
                0};
    }
};

struct GatedSignedChannels {
    static constexpr bool kHasSecond = true;
    static constexpr uint8_t kSecondEmpty = kSignedNeutral;
    static constexpr int kBoxBuffers = 3;

    [[nodiscard]] static bool HasInputs(const VoxelInputs& voxels)
    {
        return voxels.grey != nullptr && voxels.color != nullptr && voxels.signedColor != nullptr;
    }

    // The second channel alone (grey 0); the signed value is fetched only where
    // the gate holds.
    template <typename Mapping>
    [[nodiscard]] static ChannelValues SampleSecond(const Mapping& mapping,
                                                    const VoxelInputs& voxels,
                                                    const MappedGroup4& group, size_t lane)
    {
        const int32_t gate = voxels.color[group.offset[lane]];
        if (gate <= kSignedGate) {
            return {0, kSignedNeutral, gate};
        }
        const int32_t value = mapping.Fetch(voxels.signedColor, group, lane);
        const int32_t distance = value > kSignedNeutral ? value - kSignedNeutral
                                                        : kSignedNeutral - value;
        return {0, distance > voxels.lowThreshold ? value : kSignedNeutral, gate};
    }

    template <typename Mapping>
    [[nodiscard]] static ChannelValues Sample(const Mapping& mapping, const VoxelInputs& voxels,
                                              const MappedGroup4& group, size_t lane)
    {
        return WithGrey(SampleSecond(mapping, voxels, group, lane), mapping, voxels, group, lane);
    }
};

}  // namespace quadrel
