/*
 * Builds repeatable fixture bytes: a header written field by field as doubles into a zeroed block,
 * and volumes filled from a generator seeded anew in each call. Equal arguments therefore give
 * equal bytes, whatever was built before.
 */
#include "bench/FixtureBytes.h"

#include <algorithm>
#include <bit>
#include <random>

#include "quadrel/msg3d.h"

namespace quadrel::bench {

void PutDouble(std::vector<uint8_t>& block, size_t offset, double value)
{
    const auto bits = std::bit_cast<uint64_t>(value);
    for (size_t i = 0; i < sizeof(bits); ++i) {
        // Shifting puts the lowest byte first whatever the host's byte order. The block must
        // already hold eight bytes from offset, since the index is not checked.
        block[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
    }
}

std::vector<uint8_t> CartesianHeader(int32_t side, int32_t dataCode)
{
    std::vector<uint8_t> header(SCAN_INFO_BLOCK_BYTES, 0);
    PutDouble(header, INFO_GRID_FLAG, 0.0);
    PutDouble(header, INFO_SAMPLING_KIND, SAMPLING_MAPPED_EACH);
    PutDouble(header, INFO_DATA_CODE, dataCode);
    for (const size_t extent : {INFO_EXTENT_X, INFO_EXTENT_Y, INFO_EXTENT_Z}) {
        PutDouble(header, extent, side);
    }
    PutDouble(header, INFO_SLICE_BYTES, double(side) * side);
    // Widened to double before multiplying, because the voxel count no longer fits int32_t from a
    // side of 1291.
    PutDouble(header, INFO_VOXEL_COUNT, double(side) * side * side);
    return header;
}

std::vector<uint8_t> NoiseBytes(size_t count, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes) {
        byte = static_cast<uint8_t>(generator() >> 24);
    }
    return bytes;
}

std::vector<uint8_t> BlobVolume(int32_t side, std::initializer_list<Blob> blobs, uint32_t seed)
{
    std::mt19937 noise(seed);
    std::vector<uint8_t> volume(static_cast<size_t>(side) * side * side);
    size_t i = 0;
    for (int32_t z = 0; z < side; ++z) {
        for (int32_t y = 0; y < side; ++y) {
            for (int32_t x = 0; x < side; ++x) {
                double value = 0.0;
                for (const Blob& blob : blobs) {
                    const double dx = x - blob.x;
                    const double dy = y - blob.y;
                    const double dz = z - blob.z;
                    // t is 1 at the centre, 0 at the radius and negative beyond. Half-way out it
                    // is 1 - 0.25 = 0.75, so a height of 200 gives 150.
                    const double t =
                        1.0 - (dx * dx + dy * dy + dz * dz) / (blob.radius * blob.radius);
                    if (t > 0.0) {
                        value = std::max(value, blob.height * t);
                    }
                }
                // One draw per voxel, inside a blob or not, so the noise (0 to 31) does not shift
                // when the blobs change.
                value += static_cast<double>(noise() >> 27);
                volume[i++] = static_cast<uint8_t>(std::min(value, 255.0));
            }
        }
    }
    return volume;
}

}  // namespace quadrel::bench
