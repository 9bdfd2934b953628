#pragma once
// The engine's 3D smoothing filters for 8-bit volumes, and the level table of the
// engine's filter message. Created by the engine's Init and owned through a
// unique_ptr, it holds only the engine's row runner, which shares the slices out
// (borrowed; the calling thread only by default); the filters are virtual so that
// a test can put a recording filter in the engine.
//
// Every filter reads the D x H x W volume that the header describes (see
// FilterGrid) from `source` and writes exactly D x H x W bytes at the start of
// `destination`; bytes beyond are left alone. The spans carry the sizes of the
// buffers as the caller has them, and the header is the 16,384-byte scan
// information block. Results:
//   1     done; also when the volume is below the filter's minimum size, in which
//         case the destination is a copy of the source;
//   1108  null source or destination, a short header, or a working buffer that
//         cannot be allocated (destination untouched);
//   1110  dimensions or voxel count not usable, or a buffer shorter than the
//         volume (FilterGrid::Read; destination untouched);
//   1115  source and destination overlap (destination untouched).

#include <cstdint>
#include <span>

#include "engine/document/ParallelRows.h"

namespace quadrel {

// The volume the renderers read after a filter level.
enum class FilterLevelGrey : uint8_t {
    Source,
    Work1,
    Work2,
};

// The volumes of one filter level, each span covering its whole buffer.
struct FilterLevelVolumes {
    std::span<const uint8_t> source;
    std::span<uint8_t> work1;
    std::span<uint8_t> work2;
};

class VolumeFilter {
public:
    explicit VolumeFilter(const ParallelRows& rows = ParallelRows::CallingThreadOnly());
    virtual ~VolumeFilter();
    VolumeFilter(const VolumeFilter&) = delete;
    VolumeFilter& operator=(const VolumeFilter&) = delete;

    // floor(2 x 2 x 2 sum / 8); last slice, row and column keep the source. Any size.
    [[nodiscard]] virtual uint32_t Mean8(std::span<const uint8_t> source,
                                         std::span<uint8_t> destination,
                                         std::span<const uint8_t> header) const;
    // In-plane 3 x 3 mean, then a 3-tap mean across slices (only with 3 slices or
    // more). Any size.
    [[nodiscard]] virtual uint32_t Mean3x3x3(std::span<const uint8_t> source,
                                             std::span<uint8_t> destination,
                                             std::span<const uint8_t> header) const;
    // Separable 5-tap box over 128, ends renormalised. Minimum 4 along every axis.
    [[nodiscard]] virtual uint32_t Mean5x5x5(std::span<const uint8_t> source,
                                             std::span<uint8_t> destination,
                                             std::span<const uint8_t> header) const;
    // Mean8's values; last slice, row and column repeat the previous one. Minimum
    // W = 8, H = D = 2; any W from 8 on.
    [[nodiscard]] virtual uint32_t PackedSmoothA(std::span<const uint8_t> source,
                                                 std::span<uint8_t> destination,
                                                 std::span<const uint8_t> header) const;
    // 5 x 5 x 5 sum over 125 through a multiply-high; the two outer slices and rows
    // repeat the nearest computed one, the two outer columns are 0. Minimum W = 8,
    // H = D = 5; any W from 8 on.
    [[nodiscard]] virtual uint32_t PackedSmoothB(std::span<const uint8_t> source,
                                                 std::span<uint8_t> destination,
                                                 std::span<const uint8_t> header) const;

    // The grey pair of the engine's smoothing: PackedSmoothA and PackedSmoothB when
    // the header's row length (+480, truncated) is a multiple of 4, else Mean8 and
    // Mean5x5x5. Results as the filter that runs.
    [[nodiscard]] uint32_t GreyPairFirst(std::span<const uint8_t> source,
                                         std::span<uint8_t> destination,
                                         std::span<const uint8_t> header) const;
    [[nodiscard]] uint32_t GreyPairSecond(std::span<const uint8_t> source,
                                          std::span<uint8_t> destination,
                                          std::span<const uint8_t> header) const;

    // The level table of the filter message, every routine reading the source:
    //   16   Mean3x3x3 into work 1                              grey: source
    //   32   PackedSmoothB into work 1                          grey: source
    //   48   PackedSmoothA into work 2, Mean3x3x3 into work 1   grey: work 2
    //   64   GreyPairFirst into work 2, GreyPairSecond into work 1   grey: work 2
    //   80   Mean3x3x3 into work 2, PackedSmoothB into work 1   grey: work 2
    //   112  PackedSmoothA into work 1                          grey: work 1
    //   128  Mean3x3x3 into work 1                              grey: work 1
    //   144  as 64
    //   any other level: nothing runs                           grey: source
    // 1 with `grey` set; 1108 when the source or either work volume is null (nothing
    // runs); otherwise the first failing routine's result, with `grey` set to the
    // source. The sampling-kind test of the filter message is the engine's.
    [[nodiscard]] uint32_t ApplyLevel(int32_t level, const FilterLevelVolumes& volumes,
                                      std::span<const uint8_t> header, FilterLevelGrey& grey) const;
    // Whether level `level` of the table above writes work volume 1.
    [[nodiscard]] static bool LevelWritesWork1(int32_t level);

private:
    const ParallelRows* rows_;
};

}  // namespace quadrel
