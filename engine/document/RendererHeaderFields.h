#pragma once
// The volume-header fields the renderers read, by byte offset into the
// 16,384-byte scan information block (little-endian doubles), and the reader
// for them. One name per offset.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "engine/maths/CheckedConversion.h"
#include "quadrel/msg3d.h"

namespace quadrel {

// Offsets shared with the document are those of msg3d.h (INFO_GRID_FLAG,
// INFO_GEOMETRY_CODE, INFO_SAMPLING_KIND, INFO_DATA_CODE, INFO_EXTENT_Z,
// INFO_FRAME_COUNT, INFO_LINE_COUNT, INFO_SAMPLES_PER_LINE, INFO_SLICE_BYTES,
// INFO_VOXEL_COUNT); these are the renderers' own.
inline constexpr size_t kHeaderRadius0 = 11120;          // R0, first probe radius (voxels)
inline constexpr size_t kHeaderRadius1 = 11128;          // R1, second probe radius (voxels)
inline constexpr size_t kHeaderSliceOffset = 11136;      // acquisition slice offset (voxels)
inline constexpr size_t kHeaderAcquisitionCode = 11152;  // acquisition code word

// The sampling word of a volume whose renderers read precomputed sample maps.
inline constexpr double kSamplingMapped = SAMPLING_PRECOMPUTED;

// The double at `offset` of a header of SCAN_INFO_BLOCK_BYTES bytes, least
// significant byte first.
[[nodiscard]] inline double ReadHeaderDouble(const uint8_t* header, size_t offset)
{
    uint64_t bits = 0;
    for (size_t i = 0; i < sizeof(bits); ++i) {
        bits |= static_cast<uint64_t>(header[offset + i]) << (8 * i);
    }
    return std::bit_cast<double>(bits);
}

// The z range of an acquisition volume `depth` slices deep, as the renderers
// keep it: from the slice offset (+11136, held in single precision and
// truncated; 0 when it is no int32 number) minus one to that plus `depth`.
// Empty when either end leaves int32: the header rule refuses such a header,
// and the renderer's set-up forms the range through here alone.
[[nodiscard]] inline std::optional<std::array<int32_t, 2>> AcquisitionDepthRange(float sliceOffset,
                                                                                 int32_t depth)
{
    const int64_t first = int64_t{TruncToInt32(static_cast<double>(sliceOffset)).value_or(0)} - 1;
    const int64_t last = first + depth;
    if (first < std::numeric_limits<int32_t>::min() || last > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return std::array<int32_t, 2>{static_cast<int32_t>(first), static_cast<int32_t>(last)};
}

}  // namespace quadrel
